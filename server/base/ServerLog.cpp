/*
 * Formats each line on the caller's stack, then hands it to a replaceable sink or standard error,
 * one line at a time under a mutex.
 */
#include "server/base/ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace quorvin::server {
namespace {

std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

ServerLogSink& logSink() {
  static ServerLogSink sink;
  return sink;
}

}  // namespace

void serverLog(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::lock_guard lock(logMutex());
  if (logSink()) {
    // Runs with the mutex held, so a sink must not call serverLog itself.
    logSink()(buffer);
  } else {
    std::fprintf(stderr, "%s\n", buffer);
  }
}

void setServerLogSink(ServerLogSink sink) {
  std::lock_guard lock(logMutex());
  logSink() = std::move(sink);
}

}  // namespace quorvin::server
