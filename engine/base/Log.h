#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// printf-style diagnostics, never shown to the player. Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where log lines go (standard error by default); tests install a sink to read them. An empty
// function restores the default. The sink is called under a lock, one line at a time.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void setLogSink(LogSink sink);

}  // namespace engine
