#pragma once

#include "server/core/ServerConfig.h"

#include <optional>
#include <string>

namespace quorvin::server {

// The flags of quorvin-server. parse() gives the configuration, or the text to print and the exit
// status when the program should not run (--help, a bad flag).
struct CommandLine {
  struct Exit {
    int status = 0;
    std::string message;
  };
  struct Result {
    std::optional<ServerConfig> config;
    Exit exit;
  };

  static Result parse(int argc, const char* const* argv, const std::string& defaultAssets,
                      const std::string& defaultPacks, const char* socialKeyFromEnvironment, const char* dataHome,
                      const char* home);
  static std::string usage();
};

}  // namespace quorvin::server
