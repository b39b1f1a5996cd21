/*
 * Turns the command line into a ServerConfig in layers: the caller's defaults, then the
 * environment values it passes in, then the flags, which override both. Every flag but help takes
 * one value, and when a flag is repeated its last value wins. The first bad flag ends parsing with
 * status 2 and the usage text. Nothing is printed here and the environment is not read, so acting
 * on the result is left to the caller.
 */
#include "server/core/CommandLine.h"

#include <charconv>
#include <string_view>

namespace quorvin::server {
namespace {

// The whole text must be the number: from_chars stops at the "x" of "80x", so end falls short and
// the text is refused. On failure out keeps its value.
bool parseNumber(std::string_view text, int64_t low, int64_t high, int64_t& out) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

bool parseDecimal(std::string_view text, double low, double high, double& out) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The range test is negated so that "nan", which from_chars accepts, is refused: it fails both
  // comparisons.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high)) {
    return false;
  }
  out = value;
  return true;
}

}  // namespace

std::string CommandLine::usage() {
  return "usage: quorvin-server [options]\n"
         "  The API host and the asset host of Quorvin on one address.\n"
         "  The first line on standard output is the port it listens on.\n"
         "\n"
         "  --address ADDR     address to listen on (default 127.0.0.1)\n"
         "  --port N           port to listen on; 0 picks a free one (default 0)\n"
         "  --data-dir DIR     folder of the database (default $XDG_DATA_HOME/quorvin-server)\n"
         "  --assets DIR       encoded lobby layouts and chat phrase book (default: the build's)\n"
         "  --packs DIR        asset packs, served as /<version>/<pack>.zip (default: the build's packs)\n"
         "  --social-key KEY   key of the sandbox social tokens (default $QUORVIN_SOCIAL_KEY, else the sandbox key,\n"
         "                     which is only accepted on a loopback address)\n"
         "  --threads N        threads serving requests (default 1)\n"
         "  --bot-think-scale F\n"
         "                     multiplies the think times of the tables' bots, 0.01 to 10 (default 1; 0.1\n"
         "                     plays rounds against bots ten times faster); a player's turn time stays\n"
         "  --help             this text\n";
}

CommandLine::Result CommandLine::parse(int argc, const char* const* argv, const std::string& defaultAssets,
                                       const std::string& defaultPacks, const char* socialKeyFromEnvironment,
                                       const char* dataHome, const char* home) {
  ServerConfig config;
  config.assetsDir = defaultAssets;
  config.packsDir = defaultPacks;
  // An empty variable counts as unset, while an empty --social-key is an error.
  if (socialKeyFromEnvironment && *socialKeyFromEnvironment) config.socialKey = socialKeyFromEnvironment;
  // Takes the first non-empty choice, ending with a folder relative to the working directory: with
  // dataHome unset and home "/home/u", it is "/home/u/.local/share/quorvin-server".
  if (dataHome && *dataHome) {
    config.dataDir = std::string(dataHome) + "/quorvin-server";
  } else if (home && *home) {
    config.dataDir = std::string(home) + "/.local/share/quorvin-server";
  } else {
    config.dataDir = "quorvin-server-data";
  }

  auto fail = [](std::string message) { return Result{std::nullopt, {2, message + "\n" + usage()}}; };
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") return {std::nullopt, {0, usage()}};
    // Runs before the flag is looked up, so a trailing unknown flag and a trailing known one
    // without its value share this message.
    if (i + 1 >= argc) return fail("quorvin-server: " + std::string(flag) + " needs a value or is unknown");
    // The next argument is consumed whatever it looks like: in "--port --help" the port is
    // "--help" and is refused.
    std::string_view value = argv[++i];
    int64_t number = 0;
    if (flag == "--address") {
      config.address = value;
    } else if (flag == "--port") {
      if (!parseNumber(value, 0, 65535, number)) return fail("quorvin-server: --port takes 0 to 65535");
      config.port = static_cast<uint16_t>(number);
    } else if (flag == "--data-dir") {
      config.dataDir = value;
    } else if (flag == "--assets") {
      config.assetsDir = value;
    } else if (flag == "--packs") {
      config.packsDir = value;
    } else if (flag == "--social-key") {
      if (value.empty()) return fail("quorvin-server: --social-key must not be empty");
      config.socialKey = value;
    } else if (flag == "--threads") {
      if (!parseNumber(value, 1, 256, number)) return fail("quorvin-server: --threads takes 1 to 256");
      config.threads = static_cast<int>(number);
    } else if (flag == "--bot-think-scale") {
      using tables::TableSettings;
      // Writes straight into config, which parseDecimal leaves alone on failure. The message
      // spells the range out, so it must follow the constants.
      if (!parseDecimal(value, TableSettings::kMinBotThinkScale, TableSettings::kMaxBotThinkScale,
                        config.tables.botThinkScale)) {
        return fail("quorvin-server: --bot-think-scale takes 0.01 to 10");
      }
    } else {
      return fail("quorvin-server: unknown option " + std::string(flag));
    }
  }
  return {std::move(config), {}};
}

}  // namespace quorvin::server
