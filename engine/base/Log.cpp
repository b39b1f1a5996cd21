/*
 * Formats each message into a string first, then hands it to the installed sink or to standard
 * error. Both log overloads go through emit, and one mutex covers the sink and the writing, so
 * lines from different threads do not mix.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {
namespace {

// Function-local statics are built on first use, so logging already works while other files'
// globals are being constructed.
std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void emit(LogLevel level, const char* format, va_list arguments) {
  va_list measuring;
  // vsnprintf uses up the argument list, so the measuring pass gets a copy and the writing pass
  // keeps the original.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length < 0) return;
  std::string line(static_cast<size_t>(length), '\0');
  // The extra byte is for the terminator, which lands on the string's own closing null.
  std::vsnprintf(line.data(), line.size() + 1, format, arguments);

  // The mutex is not recursive and stays held during the sink call, so a sink must not call log or
  // setLogSink.
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(level, line);
  } else {
    std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
  }
}

}  // namespace

void log(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  emit(LogLevel::Info, format, arguments);
  va_end(arguments);
}

void log(LogLevel level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  emit(level, format, arguments);
  va_end(arguments);
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  // Swapping under the lock means that once this returns, the previous sink gets no further lines.
  currentSink() = std::move(sink);
}

}  // namespace engine
