#pragma once

#include <functional>
#include <string_view>

namespace quorvin::server {

// printf-style diagnostics of the server, one line each, safe from any thread. Never given secrets,
// tokens or query strings.
void serverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the lines go (standard error by default); an empty function restores the default.
using ServerLogSink = std::function<void(std::string_view)>;
void setServerLogSink(ServerLogSink sink);

}  // namespace quorvin::server
