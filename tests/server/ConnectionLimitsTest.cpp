#include "ServerTestSupport.h"

#include "server/core/HttpSession.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvin::server::test {
namespace {

namespace asio = boost::asio;
using std::chrono::steady_clock;

asio::ip::tcp::socket connectTo(asio::io_context& io, uint16_t port) {
  asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
  return socket;
}

class ConnectionLimitsTest : public ServerFixture {};

// A closing connection is drained for a bounded time in all, not for a fresh 5 s after each byte.
TEST_F(ConnectionLimitsTest, ADrainedConnectionClosesAtItsDeadlineHoweverItTrickles) {
  asio::io_context io;
  auto socket = connectTo(io, server_->port());
  asio::write(socket, asio::buffer(std::string("NOT HTTP AT ALL\r\n\r\n")));
  std::array<char, 512> answer{};
  ASSERT_GT(socket.read_some(asio::buffer(answer)), 0u);  // the 400, then the server stops sending
  auto answered = steady_clock::now();
  // The server has shut down its side; once it closes the socket too, a write is reset.
  boost::system::error_code error;
  bool closed = false;
  while (!closed && steady_clock::now() - answered < HttpSession::kDrainTimeout + std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    asio::write(socket, asio::buffer("x", 1), error);
    closed = static_cast<bool>(error);
  }
  EXPECT_TRUE(closed) << "still open " << (steady_clock::now() - answered).count() / 1'000'000
                      << " ms after the answer";
}

TEST_F(ConnectionLimitsTest, OneAddressHoldsNoMoreThanItsShareOfConnections) {
  config_.maxConnectionsPerAddress = 3;
  startServer();
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> held;
  for (int i = 0; i < 3; ++i) held.push_back(connectTo(io, server_->port()));
  EXPECT_EQ(get("/chat/version").status, 0);  // the fourth is closed unanswered
  held.pop_back();
  // Served once the server has seen the close; each refused attempt is closed again at once.
  int status = 0;
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    status = get("/chat/version").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200);
  auto log = logLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "refused a connection: 3 already open from that address"), 1);
}

// A server with few descriptors, in a child process of its own, is flooded with connections: it
// must neither spin nor flood its log, and must serve again once they close.
TEST(ConnectionLimitsProcessTest, RunningOutOfDescriptorsBacksOffAndLogsOncePerInterval) {
  struct Case {
    size_t maxConnections;  // 0: from the descriptor limit
    const char* logged;
  };
  for (const Case& c :
       {Case{0, "connections at the limit of 32"}, Case{100000, "accept failed: Too many open files"}}) {
    TempDir dir;
    const auto logPath = dir.path() / "stderr";
    int portPipe[2];
    ASSERT_EQ(pipe(portPipe), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit limit{64, 64};
      setrlimit(RLIMIT_NOFILE, &limit);
      FILE* log = std::fopen(logPath.c_str(), "w");
      dup2(fileno(log), STDERR_FILENO);
      ServerConfig config;
      config.dataDir = (dir.path() / "data").string();
      config.assetsDir = QUORVIN_TEST_SERVER_ASSETS;
      config.packsDir = (dir.path() / "packs").string();
      config.maxConnections = c.maxConnections;
      config.maxConnectionsPerAddress = 1000;
      auto server = Server::create(config);
      if (!server || !server->start()) _exit(1);
      uint16_t port = server->port();
      if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(2);
      for (;;) pause();
    }
    close(portPipe[1]);
    uint16_t port = 0;
    ASSERT_EQ(read(portPipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    close(portPipe[0]);

    asio::io_context io;
    std::vector<asio::ip::tcp::socket> flood;
    for (int i = 0; i < 100; ++i) flood.push_back(connectTo(io, port));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    flood.clear();
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
      status = httpRequest(port, "GET", "/chat/version").status;
      if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 200) << c.logged;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    std::ifstream logFile(logPath);
    std::vector<std::string> troubles;
    for (std::string line; std::getline(logFile, line);) {
      if (line.find("accept") != std::string::npos || line.find("connections") != std::string::npos) {
        troubles.push_back(line);
      }
    }
    ASSERT_EQ(troubles.size(), 1u) << c.logged << ": " << (troubles.empty() ? "" : troubles.back());
    EXPECT_EQ(troubles[0], c.logged);
  }
}

}  // namespace
}  // namespace quorvin::server::test
