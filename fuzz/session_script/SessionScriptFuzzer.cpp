// Session scripts are files the user names: any bytes must parse or be refused with a line, and
// what parses must hold only finite coordinates, times of 0 or more, texts within one line, and
// block jumps that land inside the script (only a while's end goes back).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop/SessionScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = SessionScript::parse(input, error);
  if (!script) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const SessionScript::Command& command : script->commands) {
    if (!std::isfinite(command.from.x) || !std::isfinite(command.from.y) || !std::isfinite(command.to.x) ||
        !std::isfinite(command.to.y) || !(command.seconds >= 0) || command.line <= 0) {
      std::abort();
    }
    if (command.text.find_first_of("\n#") != std::string::npos) std::abort();
  }
  using Kind = SessionScript::Command::Kind;
  const size_t count = script->commands.size();
  for (size_t i = 0; i < count; ++i) {
    const SessionScript::Command& command = script->commands[i];
    const bool block = command.kind == Kind::If || command.kind == Kind::While || command.kind == Kind::Else ||
                       command.kind == Kind::End;
    if (!block) continue;
    if (command.jump > count) std::abort();
    const bool back =
        command.kind == Kind::End && command.jump < count && script->commands[command.jump].kind == Kind::While;
    if (command.jump <= i && !back) std::abort();
  }
  return 0;
}
