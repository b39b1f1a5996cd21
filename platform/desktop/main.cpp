/*
 * Turns the arguments and environment into options and runs one session with them. The exit code
 * is 2 for bad options, 0 after the help text, otherwise whatever the session returns.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/DesktopOptions.h"
#include "platform/desktop/DesktopSession.h"

int main(int argc, char** argv) {
  std::string error;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::optional<DesktopOptions> options = DesktopOptions::parse(
      arguments, [](const char* name) { return std::getenv(name); }, error);
  if (!options) {
    std::fprintf(stderr, "quorvin: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(DesktopOptions::usage().c_str(), stdout);
    return 0;
  }
  return DesktopSession(std::move(*options)).run();
}
