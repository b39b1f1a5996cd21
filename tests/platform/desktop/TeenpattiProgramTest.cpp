#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "ServerProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// The program against the real server, driven by a script as a person would play: a guest login,
// the Teen Patti sub-lobby (its pack downloaded), the classic card, the find-a-table dialog, the
// loading screen, and the table with the server's bots. Frames of exactly 1/60 s, so that the drag
// scrolls the same way every run; the waits for the server's answers are long in session time.
TEST(TeenpattiProgramTest, AScriptReachesATeenPattiTableWithBots) {
  engine::testing::TemporaryDirectory dir;
  ServerProcess server((dir.path() / "server").string());
  ASSERT_GT(server.port(), 0);
  std::ofstream(dir.path() / "session.txt") << "wait-node 10 welcome_guest\n"
                                               "tap 512 55           # Login as Guest\n"
                                               "wait-node 10 card_game_slots\n"
                                               "wait-node 5 daily_wheel_close\n"
                                               "tap 982 726          # the day's first visit: close the daily wheel\n"
                                               "wait 1.5\n"
                                               "drag 1000 300 200 300 1\n"
                                               "wait 2\n"
                                               "tap 125 380          # TEEN PATTI, 7 variants\n"
                                               "wait-node 60 lobby_teenpatti\n"
                                               "wait-node 60 card_filter_game_teenpatti\n"
                                               "wait 2               # the cards fade in\n"
                                               "tap 130 508          # CLASSIC\n"
                                               "wait 1\n"
                                               "tap 512 258          # TAKE SEAT\n"
                                               "wait-node 60 loading_continue\n"
                                               "tap 512 384          # CLICK ANYWHERE TO CONTINUE\n"
                                               "wait-node 60 teenpatti_table\n"
                                               "expect-node teenpatti_bar\n";
  const ProgramRun run = runProgram("--headless --fast --data-dir " + (dir.path() / "data").string() + " --api-host " +
                                    server.url() + " --asset-host " + server.url() + " --script " +
                                    (dir.path() / "session.txt").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("FIND_TABLE"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("TPNetworkLayer::onOpen"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("secret="), std::string::npos) << "the secret is never logged";
}

}  // namespace
