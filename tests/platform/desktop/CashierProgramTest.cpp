#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "ServerProcess.h"
#include "com/quorvinlabs/leaderboard.pb.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace http = boost::beast::http;

// The "slots_mc" board as the server answers it: every account with coins, by coins.
com::quorvinlabs::LeaderboardPacket coinsBoard(int port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::resolver resolver(io);
  boost::beast::tcp_stream stream(io);
  stream.connect(resolver.resolve("127.0.0.1", std::to_string(port)));
  http::request<http::empty_body> request(http::verb::get, "/leaderboard/top?name=slots_mc&userid=0", 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(stream, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  com::quorvinlabs::LeaderboardPacket board;
  if (response.result() == http::status::ok) board.ParseFromString(response.body());
  return board;
}

// The program against the real server with the sandbox store, as a player would buy: a guest login,
// the day's wheel closed, the lobby's BUY COINS, the cashier's BUY on the pack it selects (the
// fourth from the top: 2,000,000 chips), the balance in the lobby; then the 30-second sync, after
// which the server's account holds the chips too.
TEST(CashierProgramTest, APackBoughtInTheCashierReachesTheServersAccountAfterTheSync) {
  engine::testing::TemporaryDirectory dir;
  ServerProcess server((dir.path() / "server").string());
  ASSERT_GT(server.port(), 0);
  std::ofstream(dir.path() / "session.txt") << "wait-node 10 welcome_guest\n"
                                               "tap 512 55           # Login as Guest\n"
                                               "wait-node 10 card_game_slots\n"
                                               "wait-node 5 daily_wheel_close\n"
                                               "tap 982 726          # close the daily wheel\n"
                                               "wait 1\n"
                                               "tap 467 61           # BUY COINS\n"
                                               "wait-node 5 cashier_list\n"
                                               "wait 2.5             # the catalogue\n"
                                               "expect-node cashier_buy\n"
                                               "tap 894 42           # Buy Chips\n"
                                               "wait 1\n"
                                               "wait 31              # the wallet's sync\n"
                                               "wait 3\n";
  const ProgramRun run = runProgram("--headless --fast --data-dir " + (dir.path() / "data").string() + " --api-host " +
                                    server.url() + " --asset-host " + server.url() + " --store-key sandbox-key" +
                                    " --script " + (dir.path() / "session.txt").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("sandbox store: payment for zkslots.2m_coins: sandbox purchase complete"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Will deliver 2000000 coins"), std::string::npos) << run.output;

  com::quorvinlabs::LeaderboardPacket board = coinsBoard(server.port());
  ASSERT_EQ(board.entry_size(), 1) << run.output;
  EXPECT_EQ(board.entry(0).score(), 10'000u + 2'000'000u) << "the guest's starting chips and the pack";
}

}  // namespace
