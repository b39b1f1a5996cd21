#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct ProgramRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs the program with no display, whatever the machine has.
inline ProgramRun runProgram(const std::string& arguments) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " QUORVIN_PROGRAM " " + arguments + " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
