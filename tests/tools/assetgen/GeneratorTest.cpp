/*
 * Runs the asset generator on small manifests inside a scratch folder and checks what reaches the
 * disk. Each test turns manifest text into a Group, hands it to a Generator with an assets folder
 * to read from and a build folder to write to, then inspects the output. Loose files land under
 * Resources, while a group with a pack line ends up in a versioned zip. The stamp file records a
 * finished run, so a failed run must not leave one.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/services/ZipArchive.h"
#include "tools/assetgen/Files.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// The process id in the root path keeps parallel runs apart, but tests within one process share
// the path, so each test has to start from an empty folder.
class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("assetgen-generator-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "assets" / "effects");
    std::ofstream(root_ / "assets" / "effects" / "spark.plist") << "<plist version=\"1.0\"><dict/></plist>\n";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Uses EXPECT because ASSERT macros return without a value and so need a void function. After a
  // failed parse the test is marked failed but still goes on with whatever the group holds.
  Group parse(const std::string& text, const std::string& name) {
    Group group;
    std::string error;
    EXPECT_TRUE(Manifest::parse(text, name, group, error)) << error;
    return group;
  }

  fs::path root_;
};

TEST_F(GeneratorTest, WritesPackageFilesAndLeavesUnchangedOnesAlone) {
  const Group group = parse(
      "sheet menu/items.plist\n"
      "frame patch.png 16 16 patch\n"
      "frame coin.png 40 40 coin\n"
      "picture menu/bg.jpg 64 32 felt\n"
      "file effects/spark.plist\n"
      "file effects/missing.json optional\n",
      "menu");
  Generator generator(root_ / "assets", root_ / "build");
  ASSERT_TRUE(generator.generate(group));
  const fs::path resources = root_ / "build" / "Resources";
  for (const char* file : {"menu/items.plist", "menu/items.png", "menu/bg.jpg", "effects/spark.plist"}) {
    EXPECT_TRUE(fs::exists(resources / file)) << file;
  }
  EXPECT_FALSE(fs::exists(resources / "effects/missing.json"));
  std::string stamp;
  ASSERT_TRUE(readFile(generator.stampPath(group), stamp));
  // The stamp lists paths in sorted order, not manifest order: effects comes first though the
  // sheet was declared first. The sheet adds two entries, its plist and its png, and the absent
  // optional file adds none.
  EXPECT_EQ(stamp, "effects/spark.plist\nmenu/bg.jpg\nmenu/items.plist\nmenu/items.png\n");

  // The same inputs give the same bytes, so a second run leaves every file's time stamp as it was.
  const fs::file_time_type before = fs::last_write_time(resources / "menu/items.png");
  // Moving the time back an hour makes a rewrite visible even where file times are coarse.
  fs::last_write_time(resources / "menu/items.png", before - std::chrono::hours(1));
  ASSERT_TRUE(generator.generate(group));
  EXPECT_EQ(fs::last_write_time(resources / "menu/items.png"), before - std::chrono::hours(1));
}

TEST_F(GeneratorTest, PacksEveryFileBelowThePackFolder) {
  const Group group = parse(
      "pack rummy 2\n"
      "sheet rummy/sprites.plist\n"
      "frame glow.png 20 20 glow\n"
      "sound rummy/tick.mp3 tick\n",
      "rummy");
  Generator generator(root_ / "assets", root_ / "build");
  ASSERT_TRUE(generator.generate(group));
  EXPECT_FALSE(fs::exists(root_ / "build" / "Resources" / "rummy"));
  auto archive = engine::ZipArchive::open((root_ / "build" / "packs" / "2" / "rummy.zip").string());
  ASSERT_TRUE(archive);
  std::vector<std::string> names;
  // The loop stops at the first step that is not an Entry, so an archive that breaks off early
  // shows up as a short name list below.
  for (auto step = archive->goToFirstEntry(); step == engine::ZipStep::Entry; step = archive->goToNextEntry()) {
    engine::ZipEntryInfo info;
    ASSERT_TRUE(archive->readEntryInfo(info));
    names.push_back(info.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"rummy/sprites.plist", "rummy/sprites.png", "rummy/tick.mp3"}));
}

TEST_F(GeneratorTest, FailsOnWhatItCannotDrawAndWritesNoStamp) {
  // Each manifest must parse, since parse() expects success, and fail only in generate(). In the
  // last case each frame is within the parser's 2048 limit, but one 2048 atlas cannot hold both.
  const std::pair<const char*, const char*> cases[] = {
      {"sheet a/b.plist\nframe x.png 10 10 no_such_look\n", "unknown look"},
      {"picture a/b.png 10 10 no_such_look\n", "unknown look"},
      {"sound a/b.mp3 no_such_recipe\n", "unknown recipe"},
      {"font a/b.fnt face=NoSuchFace size=20\n", "no typeface"},
      {"file a/absent.txt\n", "missing copy"},
      {"sheet a/b.plist\nframe x.png 2048 2048 patch\nframe y.png 2048 2048 patch\n", "too many for one atlas"},
  };
  for (const auto& [text, why] : cases) {
    const Group group = parse(text, "broken");
    Generator generator(root_ / "assets", root_ / "build");
    EXPECT_FALSE(generator.generate(group)) << why;
    EXPECT_FALSE(fs::exists(generator.stampPath(group))) << why;
  }
}

}  // namespace
}  // namespace assetgen
