/*
 * Checks how sprite sheets on disk become named frames, and when frames and textures leave their
 * caches again. Each test writes PNG files and plists into a temporary resource root, with sheet()
 * turning FrameSpec entries into the XML. It then loads a plist by its name relative to that root
 * and inspects both the frame cache and the texture cache beneath it. The two caches share one
 * FileUtils, and a frame keeps its texture in use, so removal has to start with the frames.
 */
#include "engine/resources/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempDir;

// The constructor's defaults let a test spell out just what it is about: a name and a rectangle
// give an unrotated frame with no offset and no sourceSize key.
struct FrameSpec {
  FrameSpec(std::string name, std::string frame, bool rotated = false, std::string offset = "{0,0}",
            std::string sourceSize = "")
      : name(std::move(name)),
        frame(std::move(frame)),
        rotated(rotated),
        offset(std::move(offset)),
        sourceSize(std::move(sourceSize)) {}

  std::string name;
  std::string frame;
  bool rotated;
  std::string offset;
  std::string sourceSize;  // "" leaves the key out
};

// Names and values go into the XML unescaped, so they must not contain markup characters. `size`
// only fills the metadata; the test writes the PNG itself and has to keep the two in step.
std::string sheet(const std::vector<FrameSpec>& frames, const std::string& textureFileName, int size = 64) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
  for (const FrameSpec& f : frames) {
    xml += "<key>" + f.name + "</key><dict><key>frame</key><string>" + f.frame + "</string><key>offset</key><string>" +
           f.offset + "</string><key>rotated</key>" + (f.rotated ? "<true/>" : "<false/>") +
           "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string>";
    if (!f.sourceSize.empty()) xml += "<key>sourceSize</key><string>" + f.sourceSize + "</string>";
    xml += "</dict>";
  }
  xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>";
  // An empty name drops the key altogether, which is how a test reaches the search for a texture
  // beside the plist.
  if (!textureFileName.empty()) xml += "<key>textureFileName</key><string>" + textureFileName + "</string>";
  xml += "<key>size</key><string>{" + std::to_string(size) + "," + std::to_string(size) + "}</string></dict>";
  return xml + "</dict></plist>\n";
}

// The order of the members matters. Each cache is built from members declared above it, and
// destruction runs backwards: frames, textures, file access, the folder, and last the pool that
// was there before any of them.
class SpriteFrameCacheTest : public ::testing::Test {
 protected:
  SpriteFrameCacheTest() : textures_(files_), frames_(files_, textures_) {
    files_.setDefaultResourceRootPath(root_.path());
  }

  AutoreleasePool pool_;
  TempDir root_;
  FileUtils files_;
  TextureCache textures_;
  SpriteFrameCache frames_;
};

TEST_F(SpriteFrameCacheTest, ReadsEveryFieldOfEachFrame) {
  root_.write("table/atlas.png", solidPng(64, 64));
  root_.write("table/items.plist", sheet({{"card_heart.png", "{{2,3},{40,60}}", false, "{1.5,-2}", "{44,62}"},
                                          {"chip.png", "{{44,3},{10,20}}", true, "{0,0}", ""}},
                                         "atlas.png"));
  // The metadata says just "atlas.png", which is taken relative to the plist's folder. That is why
  // the texture is found below under the key "table/atlas.png".
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("table/items.plist"));
  EXPECT_EQ(frames_.getSpriteFrameCount(), 2u);

  const SpriteFrame* card = frames_.getSpriteFrameByName("card_heart.png");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->getRect(), Rect(2, 3, 40, 60));
  EXPECT_FALSE(card->isRotated());
  EXPECT_EQ(card->getOffset(), Vec2(1.5f, -2));
  EXPECT_EQ(card->getOriginalSize(), Size(44, 62));
  EXPECT_EQ(card->getTexture(), textures_.getTextureForKey("table/atlas.png"));

  // Rotated: 10 × 20 stored as 20 wide and 10 high; without a sourceSize it is untrimmed.
  const SpriteFrame* chip = frames_.getSpriteFrameByName("chip.png");
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(chip->isRotated());
  // The rect keeps the upright size although the atlas area is turned. That area runs from x 44 to
  // 44 + 20 = 64, exactly the right edge of the atlas, so a bounds check that is off by one would
  // drop this frame.
  EXPECT_EQ(chip->getRect(), Rect(44, 3, 10, 20));
  EXPECT_EQ(chip->getOriginalSize(), Size(10, 20));

  EXPECT_EQ(frames_.getSpriteFrameByName("card_spade.png"), nullptr);
  EXPECT_EQ(frames_.getSpriteFrameByName(""), nullptr);
}

TEST_F(SpriteFrameCacheTest, FindsTheTextureBesideThePlistWhenTheMetadataNamesNone) {
  root_.write("menu/items.png", solidPng(16, 16));
  root_.write("menu/items.plist", sheet({{"button.png", "{{0,0},{16,16}}"}}, ""));
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu/items.plist"));
  // With no name in the metadata, the plist's own path with the extension .png is used.
  EXPECT_EQ(frames_.getSpriteFrameByName("button.png")->getTexture(), textures_.getTextureForKey("menu/items.png"));
}

TEST_F(SpriteFrameCacheTest, LoadingTwiceIsHarmless) {
  root_.write("menu/items.png", solidPng(16, 16));
  root_.write("menu/items.plist", sheet({{"button.png", "{{0,0},{16,16}}"}}, "items.png"));
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu/items.plist"));
  SpriteFrame* first = frames_.getSpriteFrameByName("button.png");
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu/items.plist"));
  EXPECT_TRUE(frames_.isSpriteFramesWithFileLoaded("menu/items.plist"));
  // The same pointer shows that the second load left the cached frame in place instead of building
  // an equal one, so sprites already holding it stay in step with the cache.
  EXPECT_EQ(frames_.getSpriteFrameByName("button.png"), first);
  EXPECT_EQ(frames_.getSpriteFrameCount(), 1u);
  EXPECT_EQ(textures_.getTextureCount(), 1u);
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsAddNothingAndSayWhy) {
  root_.write("ok.png", solidPng(16, 16));
  root_.write("missing-texture.plist", sheet({{"a.png", "{{0,0},{4,4}}"}}, "nowhere.png"));
  root_.write("escaping.plist", sheet({{"a.png", "{{0,0},{4,4}}"}}, "../ok.png"));
  // This path leads to a picture that does exist, so the refusal must come from the path being
  // absolute and not from a missing file.
  root_.write("absolute.plist", sheet({{"a.png", "{{0,0},{4,4}}"}}, root_.path() + "ok.png"));
  root_.write("not-a-plist.plist", "frames = {}");
  root_.write("no-frames.plist", sheet({}, "ok.png"));
  // The file is found but its content does not decode, which keeps this case apart from the
  // missing texture above.
  root_.write("not-png.png", "GIF89a");
  root_.write("bad-texture.plist", sheet({{"a.png", "{{0,0},{4,4}}"}}, "not-png.png"));
  const std::pair<const char*, const char*> cases[] = {
      {"missing-texture.plist", "nowhere.png"},  {"escaping.plist", "outside its folder"},
      {"absolute.plist", "outside its folder"},  {"not-a-plist.plist", "not XML"},
      {"no-frames.plist", "not a sprite sheet"}, {"bad-texture.plist", "does not load"},
      {"does-not-exist.plist", "is not found"},
  };
  for (const auto& [plist, reason] : cases) {
    SCOPED_TRACE(plist);
    // A new capture for each case, so a reason logged by an earlier sheet cannot satisfy this one.
    LogCapture log;
    EXPECT_FALSE(frames_.addSpriteFramesWithFile(plist));
    EXPECT_FALSE(frames_.isSpriteFramesWithFileLoaded(plist));
    EXPECT_TRUE(log.contains(reason));
  }
  // Counted once after all the cases: a sheet that failed halfway and left "a.png" behind would
  // show here.
  EXPECT_EQ(frames_.getSpriteFrameCount(), 0u);
}

// One bad frame costs only itself, not the sheet. On the 32 × 32 texture "outside.png" ends at 20
// + 16 = 36 and is dropped, while "good.png" fills the texture to its edges and stays. Rotated
// frames are measured with width and height swapped, and a rectangle with too few or too many
// numbers is refused rather than patched up.
TEST_F(SpriteFrameCacheTest, SkipsFramesThatLieAboutTheirPlace) {
  root_.write("s.png", solidPng(32, 32));
  root_.write("s.plist", sheet({{"good.png", "{{0,0},{32,32}}"},
                                {"outside.png", "{{20,0},{16,8}}"},
                                {"rotated-fits.png", "{{0,20},{8,16}}", true},      // covers 16 × 8 at y 20: fits
                                {"rotated-too-tall.png", "{{0,20},{16,8}}", true},  // covers 8 × 16: ends at 36
                                {"negative.png", "{{-1,0},{4,4}}"},
                                {"empty.png", "{{0,0},{0,4}}"},
                                {"garbage.png", "{{a,b},{c,d}}"},
                                {"short.png", "{{0,0},{4}}"},
                                {"long.png", "{{0,0},{4,4,4}}"}},
                               "s.png", 32));
  LogCapture log;
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("s.plist"));
  EXPECT_NE(frames_.getSpriteFrameByName("good.png"), nullptr);
  EXPECT_NE(frames_.getSpriteFrameByName("rotated-fits.png"), nullptr);
  EXPECT_EQ(frames_.getSpriteFrameCount(), 2u);
  // Nine frames less the two kept leaves seven, one logged line for each skipped frame. Any
  // further warning during the load would break this count.
  EXPECT_EQ(log.lines().size(), 7u);
}

TEST_F(SpriteFrameCacheTest, RemovesOnlyUnusedFramesAndThenTheirTextures) {
  root_.write("menu.png", solidPng(16, 16));
  root_.write("menu.plist", sheet({{"a.png", "{{0,0},{8,8}}"}, {"b.png", "{{8,0},{8,8}}"}}, "menu.png"));
  root_.write("game.png", solidPng(16, 16));
  root_.write("game.plist", sheet({{"c.png", "{{0,0},{8,8}}"}}, "game.png"));
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu.plist"));
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("game.plist"));
  // References still waiting in the pool could make every frame look used, so it is emptied before
  // anything is removed.
  pool_.clear();  // the frame ends

  RefPtr<SpriteFrame> shown = frames_.getSpriteFrameByName("a.png");  // as a sprite would hold it
  // Frames go before textures, because a texture counts as used for as long as a cached frame
  // holds it. Here "b.png" and "c.png" go; "c.png" was the last user of game.png, so that texture
  // can follow.
  frames_.removeUnusedSpriteFrames();
  textures_.removeUnusedTextures();
  EXPECT_EQ(frames_.getSpriteFrameCount(), 1u);
  EXPECT_EQ(frames_.getSpriteFrameByName("a.png"), shown.get());
  EXPECT_EQ(frames_.getSpriteFrameByName("c.png"), nullptr);
  EXPECT_EQ(textures_.getTextureCount(), 1u);  // the shown frame keeps its texture
  EXPECT_NE(textures_.getTextureForKey("menu.png"), nullptr);

  // A sheet that lost frames loads again in full.
  EXPECT_FALSE(frames_.isSpriteFramesWithFileLoaded("menu.plist"));
  // "a.png" is still cached, yet the sheet no longer counts as loaded, since otherwise this call
  // could return early and "b.png" would stay lost.
  ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu.plist"));
  EXPECT_NE(frames_.getSpriteFrameByName("b.png"), nullptr);
  EXPECT_EQ(textures_.getTextureCount(), 1u);  // the same texture, from the cache

  // With the last outside reference dropped and the pool emptied, the same two calls now clear
  // both caches completely.
  shown.reset();
  pool_.clear();
  frames_.removeUnusedSpriteFrames();
  textures_.removeUnusedTextures();
  EXPECT_EQ(frames_.getSpriteFrameCount(), 0u);
  EXPECT_EQ(textures_.getTextureCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, FramesFromTexturesAndDirectAdds) {
  root_.write("edge.png", solidPng(20, 10));
  Texture2D* texture = textures_.addImage("edge.png");
  // A frame made directly from a texture counts as untrimmed: its original size is that of the
  // rectangle and its offset is zero.
  SpriteFrame* strip = SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 2));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->getOriginalSize(), Size(20, 2));
  EXPECT_EQ(strip->getOffset(), Vec2::ZERO);
  frames_.addSpriteFrame(strip, "strip");
  EXPECT_EQ(frames_.getSpriteFrameByName("strip"), strip);
  frames_.removeSpriteFrameByName("strip");
  EXPECT_EQ(frames_.getSpriteFrameByName("strip"), nullptr);
  // Capturing starts only here, so the line found below must come from the call with the null
  // texture.
  LogCapture log;
  EXPECT_EQ(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1)), nullptr);
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace engine
