#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "ServerProcess.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// The RGB of a picture's pixel, x from the left and y from the top.
std::array<int, 3> pixel(const std::filesystem::path& picture, int x, int y) {
  engine::Image image;
  if (!image.initWithImageFile(picture.string(), *engine::FileUtils::getInstance())) return {-1, -1, -1};
  const size_t at = (static_cast<size_t>(y) * image.getWidth() + x) * 4;
  const auto& data = image.getData();
  return {data[at], data[at + 1], data[at + 2]};
}

// Frames of exactly 1/60 s, so that drags scroll the same way every run; the script waits for what
// the server's answers bring.
std::string gameFlags(const engine::testing::TemporaryDirectory& dir, const ServerProcess& server) {
  return "--headless --fast --data-dir " + (dir.path() / "data").string() + " --api-host " + server.url() +
         " --asset-host " + server.url();
}

// Three slow drags bring the video poker cards of the main lobby on screen.
constexpr const char* kToVideoPoker =
    "drag 1000 300 200 300 1\nwait 2\n"
    "drag 1000 300 200 300 1\nwait 2\n"
    "drag 1000 300 200 300 1\nwait 2\n";

// The whole program against the real server: the welcome screen, a guest login, the lobby from the
// server's message, the video poker sub-lobby and back, a video poker card through the launch flow
// to a hand dealt, held, drawn and paid; then a second run with the stored account goes straight to the lobby.
TEST(GameEndToEndTest, GuestLoginReachesTheLobbyItsSubLobbyAndTheLaunchFlow) {
  engine::testing::TemporaryDirectory dir;
  ServerProcess server((dir.path() / "server").string());
  ASSERT_GT(server.port(), 0);
  const auto welcome = dir.path() / "welcome.png";
  const auto lobby = dir.path() / "lobby.png";
  const auto poker = dir.path() / "poker.png";
  write(dir.path() / "session.txt", "wait-node 10 welcome_guest\n"
                                    "shot " + welcome.string() + "\n"
                                    "tap 512 55          # Login as Guest\n"
                                    "wait-node 10 card_game_slots\n"
                                    "wait-node 5 daily_wheel_close\n"
                                    "tap 982 726         # the day's first visit: close the daily wheel\n"
                                    "expect-node lobby_slots\n"
                                    "wait 1.5            # the cards fade in\n"
                                    "shot " + lobby.string() + "\n" +
                                    kToVideoPoker +
                                    "expect-node card_drill_videopoker\n"
                                    "tap 630 400         # VIDEO POKER: its sub-lobby, after its pack\n"
                                    "wait-node 20 card_game_videopoker\n"
                                    "expect-node lobby_videopoker\n"
                                    "tap 57 715          # back\n"
                                    "wait-node 10 card_game_slots\n"
                                    "expect-node lobby_slots\n" +
                                    kToVideoPoker +
                                    "tap 890 260         # DEUCES WILD\n"
                                    "wait 0.2\n"
                                    "expect-node loading\n"
                                    "wait-node 20 loading_continue\n"
                                    "tap 512 384         # CLICK ANYWHERE TO CONTINUE\n"
                                    "wait-node 10 videopoker_title\n"
                                    "tap 919 60          # DEAL\n"
                                    "wait 1.2\n"
                                    "expect-node videopoker_draw\n"
                                    "tap 187 265         # hold the first card\n"
                                    "tap 919 60          # DRAW\n"
                                    "wait 1.2\n"
                                    "expect-node videopoker_deal\n"
                                    "expect-node card_held\n"
                                    "shot " + poker.string() + "\n");
  const ProgramRun run = runProgram(gameFlags(dir, server) + " --script " + (dir.path() / "session.txt").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("guest clicked"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("MainMenuLayer::load videopoker"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Success Now Uncompressing videopoker"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("the videopoker screen is not built yet"), std::string::npos) << run.output;

  // The welcome screen's night-blue backdrop; the lobby's leather strip in the same spot.
  const auto sky = pixel(welcome, 200, 100);
  const auto leather = pixel(lobby, 200, 100);
  EXPECT_GT(sky[2], sky[0]) << sky[0] << "," << sky[1] << "," << sky[2];
  EXPECT_GT(leather[0], leather[2]) << leather[0] << "," << leather[1] << "," << leather[2];
  // A hand played to the end: the first card lies face up (white, where its back is blue).
  const auto face = pixel(poker, 187, 768 - 265);
  EXPECT_GT(face[0] + face[1] + face[2], 600) << face[0] << "," << face[1] << "," << face[2];

  write(dir.path() / "again.txt", "wait-node 10 card_game_slots\nexpect-node lobby_slots\n");
  const ProgramRun again = runProgram(gameFlags(dir, server) + " --script " + (dir.path() / "again.txt").string());
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.output.find("guest clicked"), std::string::npos) << again.output;
}

}  // namespace
