/*
 * Starts the server as a child process with its stdout on a pipe and blocks until the first line,
 * which is read as the port. If the start fails, the port stays 0, so callers check it before
 * using the address.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The real quorvin-server on an ephemeral loopback port with its own data folder, for as long as
// the object lives.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& dataDir) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl(QUORVIN_SERVER_PROGRAM, QUORVIN_SERVER_PROGRAM, "--port", "0", "--data-dir", dataDir.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // With this copy left open, a child that died without a word would never bring end of file,
    // and `fgets` would block.
    close(out[1]);
    if (pid_ < 0) {
      close(out[0]);
      return;
    }
    stream_ = fdopen(out[0], "r");
    char line[32] = {};
    if (stream_ && std::fgets(line, sizeof line, stream_)) port_ = std::atoi(line);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      // Waits for the exit, so the data folder can be removed afterwards.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (stream_) std::fclose(stream_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  FILE* stream_ = nullptr;
  int port_ = 0;
};
