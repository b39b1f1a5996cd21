// quorvin-server: reads the command line, serves until SIGINT or SIGTERM, then shuts down cleanly.
#include "server/core/CommandLine.h"
#include "server/core/Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  using namespace quorvin::server;
  auto parsed =
      CommandLine::parse(argc, argv, QUORVIN_DEFAULT_ASSETS, QUORVIN_DEFAULT_PACKS, std::getenv("QUORVIN_SOCIAL_KEY"),
                         std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!parsed.config) {
    std::fputs(parsed.exit.message.c_str(), parsed.exit.status == 0 ? stdout : stderr);
    return parsed.exit.status;
  }

  // The signals are taken synchronously by this thread; the serving threads inherit the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto server = Server::create(std::move(*parsed.config));
  if (!server || !server->start()) return 1;
  std::printf("%u\n", server->port());
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  server->stop();
  return 0;
}
