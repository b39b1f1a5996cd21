#pragma once

#include <string>

// The crash-dump entry point: installs the engine's crash handler, which writes minidumps into the
// directory the platform layer chose, and beside each dump a "<dump>.extra" file with the wall-clock
// seconds at the crash ("extra=") and the seconds since installation ("uptime=").
class CrashReporter {
 public:
  CrashReporter() = delete;

  // False when the handler cannot be installed; calling it again replaces the directory.
  static bool install(const std::string& dumpDirectory);
  static void uninstall();
  static bool isInstalled();

  // The handler's callback. It runs inside the signal handler, so it only makes system calls.
  // Returns the handler's own success flag.
  static bool dumpWritten(const char* dumpPath, void* context, bool succeeded);
};
