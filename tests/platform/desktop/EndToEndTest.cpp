/*
 * Runs the desktop program with scripts and flags and judges it by its exit status, its output and
 * the pictures it writes. One test follows a session through the gallery; the other goes through a
 * table of runs, most of which must fail with a given sentence. Scripts, settings and pictures
 * live in a temporary folder made for each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// The stream is closed when the statement ends, so the text is on disk before a program run reads
// it.
void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

TEST(EndToEndTest, AScriptedHeadlessSessionTapsThroughTheGalleryAndTakesPictures) {
  engine::testing::TemporaryDirectory dir;
  // This picture is taken by the script's shot command in the middle of the session, the next one
  // by the --screenshot flag.
  const auto shot = dir.path() / "menus.png";
  const auto final = dir.path() / "final.png";
  // From the index to the menus screen, a button pressed, then back to the index.
  write(dir.path() / "session.txt",
        "expect-node menu\n"
        "tap 382 418        # the index's \"menus\" button\n"
        "wait 0.1\n"
        "expect-node button1\n"
        "tap 512 380        # BUTTON 1\n"
        "wait 0.1\n"
        "shot " +
            shot.string() +
            "\n"
            "tap 130 734        # back\n"
            "wait 0.1\n"
            "expect-node sprites\n");
  // The script taps at fixed positions, so moving a button in the gallery's layout means changing
  // the numbers above. The expect-node after each move makes a tap that missed end the run with a
  // failure.
  const ProgramRun run =
      runProgram("--headless --fast --gallery index --data-dir " + (dir.path() / "data").string() + " --script " +
                 (dir.path() / "session.txt").string() + " --screenshot " + final.string() + " --after 1");
  EXPECT_EQ(run.status, 0) << run.output;
  // Reading each file back proves that a picture which can be decoded was written, at the default
  // size of 1024 by 768.
  for (const auto& picture : {shot, final}) {
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(picture.string(), *engine::FileUtils::getInstance())) << picture;
    EXPECT_EQ(image.getWidth(), 1024);
    EXPECT_EQ(image.getHeight(), 768);
  }
}

TEST(EndToEndTest, FailuresEndTheRunWithAStatusAndASentence) {
  engine::testing::TemporaryDirectory dir;
  write(dir.path() / "missing.txt", "expect-node no_such_node\n");
  // One argument where tap wants two, so this script has a malformed line, while the one above is
  // well formed and fails on what it looks for.
  write(dir.path() / "broken.txt", "tap here\n");
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // Status 1 stands for a run that could not do its work and 2 for a flag the program does not
  // know; the last row is a run that ends well with 0. Script errors name their line, counted from
  // 1.
  const Case cases[] = {
      {"--headless --fast --gallery index --script " + (dir.path() / "missing.txt").string(), 1,
       "line 1: no visible node named \"no_such_node\""},
      {"--headless --script " + (dir.path() / "broken.txt").string(), 1, "line 1: tap takes 2 arguments"},
      {"--headless --script " + (dir.path() / "absent.txt").string(), 1, "cannot read the script"},
      {"--headless --fast --gallery nowhere --quit-after 1", 1, "the first screen does not start"},
      {"--frobnicate", 2, "unknown flag --frobnicate"},
      {"--headless --fast --screenshot /nonexistent-dir/x.png", 1, "cannot write the screenshot"},
      {"--size 640x480", 1, "--headless runs without one"},  // no display here
      {"--headless --fast --gallery labels --quit-after 0.5", 0, ""},
  };
  // Each run keeps its settings in the temporary folder, never in the user's data folder.
  const std::string data = " --data-dir " + (dir.path() / "data").string();
  for (const Case& c : cases) {
    const ProgramRun run = runProgram(c.arguments + data);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    // The sentence may stand anywhere in the output, so other lines printed around it do not
    // matter.
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

}  // namespace
