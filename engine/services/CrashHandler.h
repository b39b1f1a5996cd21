#pragma once

#include <signal.h>

#include <memory>
#include <string>

namespace engine {

class MinidumpWriter;

// Writes a minidump into a directory when the process crashes (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP), on an alternate signal stack so that a stack overflow is caught too, then
// calls the callback with the dump's path and whether it was written whole. The callback runs in
// the signal handler: it may only do async-signal-safe things (open, write, close). When it
// returns true the crash counts as handled and the process ends by the signal's default action;
// false hands the signal on to the handler installed before ours. One handler can be installed
// per process; the alternate stack covers the installing thread.
class CrashHandler {
 public:
  using DumpCallback = bool (*)(const char* dumpPath, void* context, bool succeeded);

  CrashHandler(std::string dumpDirectory, DumpCallback callback, void* context);
  ~CrashHandler();
  CrashHandler(const CrashHandler&) = delete;
  CrashHandler& operator=(const CrashHandler&) = delete;

  bool install();
  void uninstall();
  bool isInstalled() const { return installed_; }
  const std::string& dumpDirectory() const { return dumpDirectory_; }

 private:
  static void handleSignal(int signalNumber, siginfo_t* info, void* context);
  bool writeDump(int signalNumber, const siginfo_t& info, const void* context);
  void restoreHandlers();
  void nameDump();

  std::string dumpDirectory_;
  DumpCallback callback_;
  void* context_;
  std::unique_ptr<MinidumpWriter> writer_;
  std::unique_ptr<char[]> dumpPath_;
  size_t dumpPathCapacity_ = 0;
  void* alternateStack_ = nullptr;
  size_t alternateStackSize_ = 0;
  stack_t previousStack_{};
  struct sigaction previousActions_[6]{};
  bool installed_ = false;
};

}  // namespace engine
