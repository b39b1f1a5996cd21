// Reads what the build generated, through the engine's own readers, and checks it against the
// manifest and the sizes the layouts depend on.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/ParticleConfig.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/services/ZipArchive.h"
#include "engine/services/ZipExtractor.h"
#include "tests/tools/assetgen/Mp3Frames.h"
#include "tools/assetgen/Files.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

const fs::path kBuild = QUORVIN_BUILD_DIR;
const fs::path kAssets = QUORVIN_ASSETS_DIR;

// Everything generated, as the game sees it: the package as the resource root and every pack
// unpacked with the engine's extractor below a "Remote/" search path.
class Content : public ::testing::Test {
 protected:
  // Runs once before the first test and leaves its results in the static members, which the tests
  // share. The groups come first because they name the packs, and the packs are unpacked before
  // files_ gets their folder as a search path.
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(Manifest::load((kAssets / "manifest").string(), groups_, error)) << error;
    // The process id keeps two runs at the same time apart; the removal clears what an earlier
    // process with the same id left behind.
    remote_ = fs::temp_directory_path() / ("assetgen-content-" + std::to_string(::getpid()));
    fs::remove_all(remote_);
    for (const Group& group : groups_) {
      if (!group.isPack()) continue;
      // Packs are laid out by version: rummy at version 2 is packs/2/rummy.zip under the build
      // folder.
      const fs::path zip = kBuild / "packs" / std::to_string(group.packVersion) / (group.packName + ".zip");
      engine::ZipExtractOptions options;
      options.requiredFirstComponent = group.packName;
      // The result is only stored here, so that a failed extraction is reported by the test about
      // packs, under the pack's name.
      unpacked_[group.packName] =
          engine::ZipExtractor::extract(zip.string(), (remote_ / "Remote").string() + "/", options);
    }
    files_ = new engine::FileUtils();
    files_->setDefaultResourceRootPath((kBuild / "Resources").string());
    files_->addSearchPath((remote_ / "Remote").string() + "/");
  }
  // By now the last fixture object is gone, and with it the caches that were built on *files_.
  static void TearDownTestSuite() {
    delete files_;
    fs::remove_all(remote_);
  }

  // The pointers go into groups_, which no test changes after the set-up. Only a group's own
  // assets are searched; the frames inside its sheets are not.
  static std::vector<const Asset*> assetsOfKind(Asset::Kind kind) {
    std::vector<const Asset*> out;
    for (const Group& group : groups_) {
      for (const Asset& asset : group.assets) {
        if (asset.kind == kind) out.push_back(&asset);
      }
    }
    return out;
  }

  // Every sheet loaded into one cache; frames shared by name (the tutorials' tut_card_*) keep
  // the last sheet's picture, as they would in the game.
  engine::SpriteFrameCache& loadAllSheets() {
    for (const Group& group : groups_) {
      for (const Sheet& sheet : group.sheets) {
        // A sheet drawn from a source list is left out while that list does not exist in the
        // assets folder; a sheet without a source has to load.
        if (sheet.source.empty() || fs::exists(kAssets / sheet.source)) {
          EXPECT_TRUE(frames_.addSpriteFramesWithFile(sheet.path)) << sheet.path;
        }
      }
    }
    return frames_;
  }

  // Looks in frames_, which is new for each test, so loadAllSheets() has to come first. A frame
  // that is not found gives a default Size, not an error.
  engine::Size frameSize(const std::string& name) {
    engine::SpriteFrame* frame = frames_.getSpriteFrameByName(name);
    return frame ? frame->getOriginalSize() : engine::Size{};
  }

  static std::vector<Group> groups_;
  static std::map<std::string, engine::ZipExtractResult> unpacked_;
  static fs::path remote_;
  static engine::FileUtils* files_;

  // Members are built in this order and destroyed in reverse: textures_ needs the files_ made in
  // the set-up, frames_ needs textures_, and pool_ outlives both.
  engine::AutoreleasePool pool_;
  engine::TextureCache textures_{*files_};
  engine::SpriteFrameCache frames_{*files_, textures_};
};

std::vector<Group> Content::groups_;
std::map<std::string, engine::ZipExtractResult> Content::unpacked_;
fs::path Content::remote_;
engine::FileUtils* Content::files_ = nullptr;

// Compares each pack's version with the table below, then its stored extraction result with the
// zip's own entry list. The set comparison at the end catches a pack that has vanished from the
// manifest, which the loop cannot notice.
TEST_F(Content, EveryPackUnpacksBelowItsOwnFolderAndIsNotInThePackage) {
  const std::map<std::string, int> versions = {
      {"teenpatti", 5}, {"rummy", 2}, {"roulette", 4}, {"videopoker", 3}, {"more", 1}};
  std::set<std::string> packs;
  for (const Group& group : groups_) {
    if (!group.isPack()) continue;
    packs.insert(group.packName);
    SCOPED_TRACE(group.packName);
    EXPECT_EQ(group.packVersion, versions.at(group.packName));
    const engine::ZipExtractResult& result = unpacked_.at(group.packName);
    EXPECT_TRUE(result.ok()) << result.describe();
    EXPECT_GT(result.filesWritten, 0u);

    const fs::path zip = kBuild / "packs" / std::to_string(group.packVersion) / (group.packName + ".zip");
    auto archive = engine::ZipArchive::open(zip.string());
    ASSERT_TRUE(archive);
    size_t entries = 0;
    // Any step other than Entry ends the walk; a walk cut short shows as a count below
    // filesWritten.
    for (engine::ZipStep step = archive->goToFirstEntry(); step == engine::ZipStep::Entry;
         step = archive->goToNextEntry()) {
      engine::ZipEntryInfo info;
      ASSERT_TRUE(archive->readEntryInfo(info));
      // rfind with position 0 tests only the start of the name: "rummy/a.png" gives 0, "a.png"
      // gives npos.
      EXPECT_EQ(info.name.rfind(group.packName + "/", 0), 0u) << info.name;
      ++entries;
    }
    EXPECT_EQ(entries, result.filesWritten);
    // Packaged files would shadow the unpacked ones.
    EXPECT_FALSE(fs::exists(kBuild / "Resources" / group.packName)) << group.packName << " is in the package";
  }
  EXPECT_EQ(packs, (std::set<std::string>{"teenpatti", "rummy", "roulette", "videopoker", "more"}));
  EXPECT_TRUE(fs::exists(kBuild / "Resources" / "slots" / "ui.plist"));  // slots ship in the package
}

TEST_F(Content, EverySheetLoadsWithEveryFrameAtItsManifestSize) {
  size_t checked = 0;
  for (const Group& group : groups_) {
    for (const Sheet& sheet : group.sheets) {
      if (!sheet.source.empty()) continue;  // drawn from another engineer's list: see LobbyCards
      SCOPED_TRACE(sheet.path);
      // Each sheet gets a cache of its own, so that the count covers this sheet alone and a frame
      // of the same name in another sheet cannot stand in.
      engine::SpriteFrameCache frames(*files_, textures_);
      ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet.path));
      EXPECT_EQ(frames.getSpriteFrameCount(), sheet.frames.size());
      for (const Asset& frame : sheet.frames) {
        engine::SpriteFrame* found = frames.getSpriteFrameByName(frame.path);
        ASSERT_NE(found, nullptr) << frame.path;
        EXPECT_EQ(found->getOriginalSize().width, frame.width) << frame.path;
        EXPECT_EQ(found->getOriginalSize().height, frame.height) << frame.path;
        EXPECT_LE(found->getTexture()->getPixelsWide(), 2048);
        EXPECT_LE(found->getTexture()->getPixelsHigh(), 2048);
        ++checked;
      }
    }
  }
  // A manifest without frames would pass the checks above, so the test also demands that more than
  // 400 frames were really compared.
  EXPECT_GT(checked, 400u);
}

// Measures frames by name across the loaded sheets. The table holds sizes that must match exactly;
// the checks after it allow a tolerance or set a lower or upper limit.
TEST_F(Content, FramesHaveTheSizesTheLayoutsNeed) {
  loadAllSheets();
  struct Exact {
    const char* pattern;  // "%s" takes each of `variants`
    std::vector<std::string> variants;
    float width, height;
  };
  const std::vector<std::string> faces = {"heart", "spade", "club", "diamond", "joker", "back"};
  const std::vector<std::string> lines = {"green",    "blue",      "yellow",    "red",     "purple", "orange",  "pink",
                                          "darkblue", "darkbrown", "lawngreen", "skyblue", "brown",  "lavender"};
  const std::vector<Exact> exact = {
      {"small_card_%s.png", faces, 40, 60},
      {"card_%s.png", faces, 85, 125},
      {"big_card_%s.png", faces, 122, 180},
      {"circle_142.png", {""}, 142, 142},
      {"btn_%s.png",
       {"blue_normal", "blue_clicked", "orange_normal", "orange_clicked", "green_normal", "green_clicked", "red_normal",
        "red_clicked"},
       131,
       71},
      {"btn2_%s.png", {"green_normal", "green_clicked", "red_normal", "red_clicked"}, 142, 80},
      {"f_%s_line.png", lines, 98, 9},
  };
  for (const Exact& e : exact) {
    for (const std::string& variant : e.variants) {
      // "btn_%s.png" with "blue_normal" becomes "btn_blue_normal.png", expected at 131 by 71. A
      // pattern without "%s" stays as it is, and its single empty variant makes the loop run once.
      std::string name = e.pattern;
      if (const size_t at = name.find("%s"); at != std::string::npos) name.replace(at, 2, variant);
      const engine::Size size = frameSize(name);
      EXPECT_EQ(size.width, e.width) << name;
      EXPECT_EQ(size.height, e.height) << name;
    }
  }
  for (int p = 0; p < 5; ++p) EXPECT_NEAR(frameSize("pers_card_front_" + std::to_string(p) + ".png").height, 109, 3);
  EXPECT_NEAR(frameSize("progress_bar_border.png").width, 160, 10);
  EXPECT_NEAR(frameSize("vp_card_back.png").width, 142.8, 1);
  EXPECT_LE(frameSize("vp_card_back.png").height, 230);
  for (int i = 0; i < 4; ++i) EXPECT_LE(frameSize("chip_" + std::to_string(i) + ".png").width, 75);
  for (int i = 0; i < 5; ++i) {
    const engine::Size star = frameSize("star_" + std::to_string(i) + ".png");
    EXPECT_LE(star.width, 150);
    EXPECT_LE(star.height, 110);
  }
  EXPECT_GT(frameSize("slot_frame.png").width, 40);
  EXPECT_GE(frameSize("sidebar_bg.png").width, 378);
  const engine::Size bubble = frameSize("chat_bubble_left.png");
  EXPECT_GE(bubble.width, 106);
  EXPECT_GE(bubble.height, 90);
  EXPECT_GE(frameSize("guy_1.jpg").width, 171);
}

// Frames that only work in one sheet: the sheet must be loaded on every screen that uses them.
TEST_F(Content, FramesSitInTheSheetsTheirScreensLoad) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> forced = {
      {"menu/items.plist", {"logo_slots.png",       "logo_more.png",      "logo_casino.png", "panel_base_bg.png",
                            "panel_inset.png",      "patch.png",          "line.png",        "red_cross_normal.png",
                            "blue_menu_normal.png", "circle_142.png",     "border_142.png",  "progress_bar_border.png",
                            "progress_bar.png",     "add_friend_btn.png", "message_bg.png",  "amount_bg_inside.png",
                            "connectivity_1.png",   "icon_help.png",      "sidebar_bg.png",  "new_leather_strip.png"}},
      {"avatars/avatars.plist", {"guy_1.jpg", "guy_3.jpg"}},
      {"onboarding/items.plist", {"wheel_stopper.png", "wheel_spin.png", "wheel_icon.png", "calender_icon.png"}},
      {"table/items.plist",
       {"big_card_heart.png", "big_card_back.png", "wood.jpg", "bottom_inset.png", "joker_text.png",
        "pers_label_4_Z.png", "chat_bubble_right.png"}},
      {"rummy/tutorial.plist", {"tut_logo.png", "tut_card_2.png", "tut_rule_3.png"}},
      {"roulette/items.plist", {"light_wheel.png", "ball.png", "chip_3.png", "rr_done_clicked.png"}},
      {"videopoker/cards.plist", {"logo_jacks_or_better.png", "logo_aces_faces.png"}},
      {"slots/bonus.plist", {"bonus_bag.png", "bonus_ticket.png", "bonus_wheel.png", "spin-me.png", "star_4.png"}},
      {"slots/ui.plist", {"f_lavender_line.png", "topbg_bar.png", "empty_pattern.png", "spin_disabled.png"}},
  };
  for (const auto& [sheet, names] : forced) {
    SCOPED_TRACE(sheet);
    engine::SpriteFrameCache frames(*files_, textures_);
    ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet));
    for (const std::string& name : names) EXPECT_NE(frames.getSpriteFrameByName(name), nullptr) << name;
  }
}

TEST_F(Content, NineSlicePicturesHoldTheirCapInsets) {
  size_t checked = 0;
  for (const Group& group : groups_) {
    for (const Sheet& sheet : group.sheets) {
      for (const Asset& frame : sheet.frames) {
        for (const char* key : {"insets", "insets2"}) {
          const std::vector<float> insets = frame.params.numbers(key);
          if (insets.empty()) continue;
          ASSERT_EQ(insets.size(), 4u) << frame.path;
          // The first and third insets take up width, the second and fourth height. Insets of 20,
          // 10, 20, 10 need a picture at least 40 wide and 20 high, or the caps would overlap.
          EXPECT_GE(frame.width, insets[0] + insets[2]) << frame.path;
          EXPECT_GE(frame.height, insets[1] + insets[3]) << frame.path;
          ++checked;
        }
      }
    }
  }
  EXPECT_GE(checked, 20u);
}

TEST_F(Content, RulesOverlaysFitTheScreenHeight) {
  engine::SpriteFrameCache teenpatti(*files_, textures_);
  ASSERT_TRUE(teenpatti.addSpriteFramesWithFile("teenpatti/tutorial.plist"));
  auto height = [](engine::SpriteFrameCache& cache, const std::string& name) {
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
    // A missing frame counts as a million high, so the upper limits below fail; a height of zero
    // would let them pass.
    return frame ? frame->getOriginalSize().height : 1e6f;
  };
  float rows = 0;
  for (int i = 0; i < 6; ++i) rows = std::max(rows, height(teenpatti, "tut_card_" + std::to_string(i) + ".png"));
  // The tallest row stands for all six. The fixed parts come to 33 + 26 + 12 + 65 = 136, which
  // leaves 632 for the logo, the highest_lowest picture and the rows.
  EXPECT_LE(
      33 + height(teenpatti, "logo_classic.png") + 26 + height(teenpatti, "highest_lowest.png") + 12 + 6 * rows + 65,
      768);

  // A second cache, because both tutorials name frames tut_card_0.png and so on, and in one cache
  // the later sheet would replace the earlier one's pictures.
  engine::SpriteFrameCache rummy(*files_, textures_);
  ASSERT_TRUE(rummy.addSpriteFramesWithFile("rummy/tutorial.plist"));
  float left = 0, right = 0;
  for (int i = 0; i < 3; ++i) left = std::max(left, height(rummy, "tut_card_" + std::to_string(i) + ".png"));
  for (int i = 0; i < 4; ++i) right = std::max(right, height(rummy, "tut_rule_" + std::to_string(i) + ".png"));
  // 80 and 110 are fixed, so three rows share 578: 192 each fits, while 193 each makes 579 and
  // does not.
  EXPECT_LE(80 + 3 * left + 110, 768);
  EXPECT_LE(148 + 4 * right + 225, 768);
}

TEST_F(Content, EveryPictureDecodesAtItsSize) {
  for (const Asset* picture : assetsOfKind(Asset::Kind::Picture)) {
    SCOPED_TRACE(picture->path);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(picture->path, *files_));
    EXPECT_EQ(image.getWidth(), picture->width);
    EXPECT_EQ(image.getHeight(), picture->height);
    // The suffix sets the expected format, so a picture decoded as PNG under a .jpg name fails;
    // any other suffix expects PNG.
    const bool jpeg = picture->path.ends_with(".jpg");
    EXPECT_EQ(image.getFormat(), jpeg ? engine::Image::Format::Jpeg : engine::Image::Format::Png);
  }
  engine::Image background;
  ASSERT_TRUE(background.initWithImageFile("table/blue.jpg", *files_));
  EXPECT_GE(background.getWidth(), 1024);
  ASSERT_TRUE(background.initWithImageFile("roulette/roulette_bg.jpg", *files_));
  EXPECT_GE(background.getWidth(), 1700);
  ASSERT_TRUE(background.initWithImageFile("onboarding/cards_texture.jpg", *files_));
  EXPECT_GE(background.getWidth(), 1664);
}

// The mean colour of the page's inked pixels.
struct Ink {
  double r = 0, g = 0, b = 0;
};
// Pixels are four bytes with alpha last. A page without solid pixels stays at zero, which is
// black, so both the white and the red check on it fail and nothing is divided by zero.
Ink inkOf(const engine::Texture2D& page) {
  const std::vector<uint8_t>& px = page.getPixels();
  Ink ink;
  double weight = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    if (px[i + 3] < 250) continue;  // solid pixels only: premultiplied edges are darker
    ink.r += px[i], ink.g += px[i + 1], ink.b += px[i + 2];
    weight += 1;
  }
  if (weight > 0) ink = {ink.r / weight, ink.g / weight, ink.b / weight};
  return ink;
}

// Every font needs the printable ASCII characters, 32 to 126, and its first page is then sampled
// for colour. The fonts in cardRanks must be red; the others must be white unless the manifest
// gives them a colour, in which case their colour is not checked.
TEST_F(Content, EveryFontHasEveryGlyphInItsColour) {
  const std::set<std::string> cardRanks = {"table/conduit_bold_30.fnt", "table/conduit_bold_52.fnt",
                                           "videopoker/fonts/din_condensed.fnt"};
  for (const Asset* font : assetsOfKind(Asset::Kind::Font)) {
    SCOPED_TRACE(font->path);
    engine::RefPtr<engine::BitmapFont> parsed(
        engine::BitmapFont::createWithFile(files_->fullPathForFilename(font->path), *files_, textures_));
    ASSERT_TRUE(parsed);
    for (uint32_t c = 32; c < 127; ++c) EXPECT_NE(parsed->findChar(c), nullptr) << "char " << c;
    const Ink ink = inkOf(*parsed->getPageTexture(0));
    if (cardRanks.count(font->path)) {
      EXPECT_GT(ink.r, 150);
      EXPECT_LT(ink.g, 80);
    } else if (!font->params.has("color")) {
      EXPECT_GT(std::min({ink.r, ink.g, ink.b}), 245) << "tinted fonts are white";
    }
  }
  engine::RefPtr<engine::BitmapFont> din80(
      engine::BitmapFont::createWithFile(files_->fullPathForFilename("fonts/din_80.fnt"), *files_, textures_));
  ASSERT_TRUE(din80);
  // Rupee, euro and pound lie outside the range checked above, so they are looked up by code
  // point.
  for (uint32_t sign : {0x20b9u, 0x20acu, 0xa3u, uint32_t('$')}) EXPECT_NE(din80->findChar(sign), nullptr) << sign;
  engine::RefPtr<engine::BitmapFont> lcd(
      engine::BitmapFont::createWithFile(files_->fullPathForFilename("roulette/lcddot_60.fnt"), *files_, textures_));
  ASSERT_TRUE(lcd);
  EXPECT_LE(lcd->getLineHeight(), 40);
}

TEST_F(Content, TintedArtIsWhiteAndRankArtRed) {
  loadAllSheets();
  // Takes the same average as inkOf, but confined to the frame's rectangle, because a sheet's page
  // holds other frames with other colours.
  auto inkOfFrame = [&](const std::string& name) {
    engine::SpriteFrame* frame = frames_.getSpriteFrameByName(name);
    EXPECT_NE(frame, nullptr) << name;
    if (!frame) return Ink{};
    const engine::Texture2D& texture = *frame->getTexture();
    const engine::Rect& r = frame->getRect();
    const std::vector<uint8_t>& px = texture.getPixels();
    Ink ink;
    double weight = 0;
    for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); ++y) {
      for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); ++x) {
        // Rows follow one another, four bytes a pixel: on a page 2048 wide, x 3 and y 2 start at
        // byte (2 * 2048 + 3) * 4 = 16396.
        const size_t i = (size_t(y) * texture.getPixelsWide() + x) * 4;
        if (px[i + 3] < 250) continue;
        ink.r += px[i], ink.g += px[i + 1], ink.b += px[i + 2];
        weight += 1;
      }
    }
    EXPECT_GT(weight, 0) << name;
    return weight > 0 ? Ink{ink.r / weight, ink.g / weight, ink.b / weight} : ink;
  };
  for (const char* name :
       {"icon_volume.png", "icon_music_off.png", "icon_back.png", "icon_help.png", "connectivity_3.png"}) {
    const Ink ink = inkOfFrame(name);
    // A tint multiplies the picture's colour, so only white art comes out in the tint's own
    // colour. If the smallest channel is above 245, all three are.
    EXPECT_GT(std::min({ink.r, ink.g, ink.b}), 245) << name;
  }
  for (const char* name : {"pers_label_0_A.png", "pers_label_4_T.png", "pers_label_2_K.png"}) {
    const Ink ink = inkOfFrame(name);
    EXPECT_GT(ink.r, 150) << name;
    EXPECT_LT(ink.g, 80) << name;
  }
}

// Each sound must be valid and have at least four frames. The limits on length depend on its look:
// more than 10 seconds for music, less than one for the four short effects, none for other looks.
TEST_F(Content, EverySoundIsAValidMp3) {
  for (const Asset* sound : assetsOfKind(Asset::Kind::Sound)) {
    SCOPED_TRACE(sound->path);
    std::string bytes;
    ASSERT_TRUE(readFile(files_->fullPathForFilename(sound->path), bytes));
    const Mp3Summary mp3 = summariseMp3(bytes);
    EXPECT_TRUE(mp3.valid) << mp3.problem;
    EXPECT_GT(mp3.frames, 3u);
    if (sound->look == "music") {
      EXPECT_GT(mp3.seconds, 10);
    }
    if (sound->look == "click" || sound->look == "tick" || sound->look == "chips" || sound->look == "card") {
      EXPECT_LT(mp3.seconds, 1.0) << "short effects stay under a second";
    }
  }
}

TEST_F(Content, ParticleSystemsReadWithTheirTextures) {
  engine::ParticleConfig coins;
  ASSERT_TRUE(engine::ParticleConfig::readFromFile("effects/coins.plist", *files_, coins));
  EXPECT_EQ(coins.emitterType, engine::ParticleConfig::EmitterType::Gravity);
  EXPECT_NEAR(coins.angle, 90, 1e-3);  // thrown upwards...
  EXPECT_LT(coins.gravityy, 0);        // ...and falling back
  // The texture is looked up in the plist's own folder, hence the prefix; winning.plist below is
  // handled the same way with table/.
  EXPECT_TRUE(files_->isFileExist("effects/" + coins.textureFileName));

  engine::ParticleConfig sparkle;
  ASSERT_TRUE(engine::ParticleConfig::readFromFile("table/winning.plist", *files_, sparkle));
  EXPECT_EQ(sparkle.duration, -1);  // continuous
  EXPECT_GT(sparkle.maxParticles, 0);
  EXPECT_TRUE(files_->isFileExist("table/" + sparkle.textureFileName));

  // The shader is searched as text, not compiled, so the declarations have to be spelled exactly
  // like this, spaces included.
  const std::string fragment = files_->getStringFromFile("shaders/spot.frag");
  for (const char* needle : {"#version 330 core", "uniform vec2 position", "uniform float lightSize"}) {
    EXPECT_NE(fragment.find(needle), std::string::npos) << needle;
  }
  EXPECT_TRUE(files_->isFileExist("shaders/spot.vert"));
}

// Samples one pixel in every pocket of both wheel pictures and compares its colour with the one
// belonging to the number at that position. A wheel turned by one pocket fails, because red and
// black alternate between the greens.
TEST_F(Content, RouletteWheelsFollowThePocketOrder) {
  const std::vector<int> european = {0, 32, 15, 19, 4, 21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8, 23, 10,
                                     5, 24, 16, 33, 1, 20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3, 26};
  // 37 takes the place of the double zero: position 19 of 38, half a turn from 0, and green like
  // it.
  const std::vector<int> american = {0,  28, 9,  26, 30, 11, 7, 20, 32, 17, 5, 22, 34, 15, 3, 24, 36, 13, 1,
                                     37, 27, 10, 25, 29, 12, 8, 19, 31, 18, 6, 21, 33, 16, 4, 23, 35, 14, 2};
  const std::set<int> reds = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (const auto& [file, order] : {std::pair{"roulette/roulette_wheel_european.png", european},
                                    std::pair{"roulette/roulette_wheel_american.png", american}}) {
    SCOPED_TRACE(file);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(file, *files_));
    const float cx = image.getWidth() / 2.0f, cy = image.getHeight() / 2.0f;
    for (size_t p = 0; p < order.size(); ++p) {
      // Clockwise on screen from 3 o'clock, inside the pocket below its number.
      const float angle = float(p) * 2 * std::numbers::pi_v<float> / float(order.size());
      // Image rows count downwards, so a growing angle runs clockwise. Position 1 on the European
      // wheel is 360 / 37 = 9.7 degrees on, about 124 pixels right of the centre and 21 below it,
      // where the red 32 is expected.
      const int x = int(cx + 126 * std::cos(angle)), y = int(cy + 126 * std::sin(angle));
      const uint8_t* px = &image.getData()[(size_t(y) * image.getWidth() + x) * 4];
      const int n = order[p];
      const char* expected = n == 0 || n == 37 ? "green" : reds.count(n) ? "red" : "black";
      // Green is tried first, by its lead over red; red and black then both need a low green
      // value. Red 200 with green 30 reads as red, 20 with 20 as black, and a light pixel at 200
      // with 200 as "other", which matches no pocket.
      const char* seen = px[1] > px[0] + 40          ? "green"
                         : px[0] > 120 && px[1] < 60 ? "red"
                         : px[0] < 60 && px[1] < 60  ? "black"
                                                     : "other";
      EXPECT_STREQ(seen, expected) << "position " << p << " pocket " << n;
    }
  }
}

TEST_F(Content, ClassicMachineHasItsSymbolsInItsSheet) {
  std::vector<std::string> symbols;
  // If several groups define the machine, the last one wins; with none the list stays empty and
  // the size check below stops the test.
  for (const Group& group : groups_) {
    if (group.machines.count("classic")) symbols = group.machines.at("classic");
  }
  ASSERT_GE(symbols.size(), 8u);
  EXPECT_NE(std::find(symbols.begin(), symbols.end(), "wild"), symbols.end());
  EXPECT_NE(std::find(symbols.begin(), symbols.end(), "scatter"), symbols.end());
  EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(), [](const std::string& s) {
    return s == "bonus_bag" || s == "bonus_ticket" || s == "bonus_wheel";
  }));
  engine::SpriteFrameCache frames(*files_, textures_);
  ASSERT_TRUE(frames.addSpriteFramesWithFile("slots/classic/symbols.plist"));
  // With the lookups below, the equal count means the sheet holds the machine's symbols and
  // nothing more.
  EXPECT_EQ(frames.getSpriteFrameCount(), symbols.size());
  for (const std::string& symbol : symbols) EXPECT_NE(frames.getSpriteFrameByName(symbol + ".png"), nullptr) << symbol;
  engine::Image background;
  EXPECT_TRUE(background.initWithImageFile("slots/classic/bg.jpg", *files_));
}

TEST_F(Content, LobbyCardsFollowTheirFrameList) {
  const fs::path list = kAssets / "lobby" / "images.txt";
  if (!fs::exists(list)) GTEST_SKIP() << "no assets/lobby/images.txt yet";
  engine::SpriteFrameCache frames(*files_, textures_);
  ASSERT_TRUE(frames.addSpriteFramesWithFile("lobby/cards.plist"));
  std::ifstream in(list);
  size_t listed = 0;
  for (std::string name; in >> name;) {
    int width = 0, height = 0;
    in >> width >> height;
    std::string description;
    std::getline(in, description);
    if (name[0] == '#') continue;
    ++listed;
    engine::SpriteFrame* frame = frames.getSpriteFrameByName(name);
    ASSERT_NE(frame, nullptr) << name;
    EXPECT_EQ(frame->getOriginalSize().width, width) << name;
    EXPECT_EQ(frame->getOriginalSize().height, height) << name;
  }
  // The lookups show that each frame read from the list is there; the equal count shows that the
  // sheet has no others.
  EXPECT_EQ(frames.getSpriteFrameCount(), listed);
}

}  // namespace
}  // namespace assetgen
