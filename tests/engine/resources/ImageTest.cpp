/*
 * Follows picture data from encoded bytes to cached textures. Image decodes PNG or JPEG into four
 * bytes per pixel under size limits, Texture2D holds the pixels with a version number, and
 * TextureCache ties textures to keys. Test pictures are encoded on the spot, and damaged ones are
 * derived from good ones. The cache tests also depend on the autorelease pool: a texture counts as
 * used while the pool still holds it, so the order of clearing the pool and purging the cache
 * matters.
 */
#include "engine/resources/Image.h"

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace engine {
namespace {

using testing::encodeJpeg;
using testing::encodePng;
using testing::LogCapture;
using testing::solidPng;
using testing::TempDir;

// Borrows the string's storage without copying, so the string must outlive the pointer.
const uint8_t* bytes(const std::string& data) {
  return reinterpret_cast<const uint8_t*>(data.data());
}

// A PNG whose header claims another size (the IHDR fields follow the 8-byte signature and the
// chunk's length and type).
std::string withHeaderSize(std::string png, uint32_t width, uint32_t height) {
  // PNG stores sizes with the highest byte first, so 5000 (0x1388) becomes 00 00 13 88. The width
  // starts at byte 16 and the height at byte 20. The chunk's checksum is not updated.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return png;
}

TEST(ImageTest, DecodesPngToRgbaAndPremultipliesOnce) {
  // Left column opaque red, right column half-transparent white.
  const std::string png = encodePng(2, 3, [](int x, int) { return x == 0 ? 0xff0000ffu : 0xffffff80u; });
  // The callback's colours read as 0xRRGGBBAA, which matches the byte order of the decoded data.
  Image image;
  ASSERT_TRUE(image.initWithImageData(bytes(png), png.size()));
  EXPECT_EQ(image.getFormat(), Image::Format::Png);
  EXPECT_EQ(image.getWidth(), 2);
  EXPECT_EQ(image.getHeight(), 3);
  EXPECT_TRUE(image.hasAlpha());
  ASSERT_EQ(image.getData().size(), 2u * 3u * 4u);
  // Bytes 4 to 7 are the second pixel of the first row. Its red is still 0xff beside an alpha of
  // 0x80, so decoding alone has not premultiplied.
  EXPECT_EQ(image.getData()[4], 0xff);
  EXPECT_EQ(image.getData()[7], 0x80);

  // The second call must change nothing. The first turns 255 at alpha 128 into 128; applying it
  // again would give about 64 and darken the picture.
  image.premultiplyAlpha();
  image.premultiplyAlpha();
  const std::vector<uint8_t>& pixels = image.getData();
  EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8)),
            (std::vector<uint8_t>{0xff, 0, 0, 0xff, 0x80, 0x80, 0x80, 0x80}));
}

TEST(ImageTest, DecodesJpeg) {
  const std::string jpeg = encodeJpeg(16, 8, [](int, int) { return 0x3060c0ffu; });
  Image image;
  ASSERT_TRUE(image.initWithImageData(bytes(jpeg), jpeg.size()));
  EXPECT_EQ(image.getFormat(), Image::Format::Jpeg);
  EXPECT_EQ(image.getWidth(), 16);
  EXPECT_EQ(image.getHeight(), 8);
  EXPECT_FALSE(image.hasAlpha());
  // JPEG is lossy, so the blue value is compared with a tolerance. Alpha is not stored in the file
  // and is filled in as opaque.
  EXPECT_NEAR(image.getData()[2], 0xc0, 4);
  EXPECT_EQ(image.getData()[3], 0xff);
}

TEST(ImageTest, RefusesWhatIsTooLargeCorruptOrNotPngOrJpeg) {
  const std::string png = solidPng(4, 4);
  const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  const std::string bmp = std::string("BM") + std::string(60, '\0');
  Image::Limits small;
  // One less than the 4x4 = 16 pixels of the test picture, to check the exact edge of the limit.
  // The byte limit below is one short in the same way.
  small.maxPixels = 15;
  Image::Limits fewBytes;
  fewBytes.maxBytes = png.size() - 1;
  // The expected log text is specific where the refusal comes from a known check. For damaged data
  // it is just "Image", so these cases do not depend on a decoder's wording.
  struct Case {
    const char* name;
    std::string data;
    Image::Limits limits;
    const char* logged;
  };
  const Case cases[] = {
      {"empty", "", {}, "neither PNG nor JPEG"},
      {"gif", gif, {}, "neither PNG nor JPEG"},
      {"bmp", bmp, {}, "neither PNG nor JPEG"},
      {"too many pixels", png, small, "more than the 15 pixels"},
      {"too many bytes", png, fewBytes, "more than the"},
      // A header that claims a huge picture is refused before anything is allocated for it.
      {"lying header", withHeaderSize(png, 5000, 5000), {}, "pixels allowed"},
      {"zero width", withHeaderSize(png, 0, 4), {}, "Image"},
      {"truncated", png.substr(0, png.size() / 2), {}, "Image"},
      {"signature only", png.substr(0, 8), {}, "Image"},
      {"bad jpeg", "\xff\xd8\xff\xe0 this is not a jpeg", {}, "Image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Image image;
    EXPECT_FALSE(image.initWithImageData(bytes(c.data), c.data.size(), c.limits));
    // A failed load leaves the image empty rather than partly filled.
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_TRUE(image.getData().empty());
    // The message guards against an empty log, where taking the first line would be out of range.
    EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "no log" : log.lines()[0]);
  }
}

// The pool is declared first and so is destroyed last, after the cache. The cache receives the
// file utilities, so those must be declared before it.
class TextureCacheTest : public ::testing::Test {
 protected:
  TextureCacheTest() : cache_(files_) { files_.setDefaultResourceRootPath(root_.path()); }

  AutoreleasePool pool_;  // drained by each test where a frame would end
  TempDir root_;
  FileUtils files_;
  TextureCache cache_;
};

TEST_F(TextureCacheTest, KeysByFullPathAndKeepsPixelsForTheRenderer) {
  root_.write("menu/items.png", solidPng(8, 4, 0x00ff0080));
  Texture2D* texture = cache_.addImage("menu/items.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 8);
  EXPECT_EQ(texture->getPixelsHigh(), 4);
  EXPECT_TRUE(texture->hasPremultipliedAlpha());
  // The cache premultiplies on loading: 255 * 128 / 255 = 128, which is 0x80.
  EXPECT_EQ(texture->getPixels()[1], 0x80);  // green 255 at alpha 128
  // Relative and absolute names lead to the same full path, so the file is decoded once and
  // shared.
  EXPECT_EQ(cache_.addImage(root_.path() + "menu/items.png"), texture);
  EXPECT_EQ(cache_.getTextureForKey("menu/items.png"), texture);
  EXPECT_EQ(cache_.getKeyForTexture(texture), root_.path() + "menu/items.png");
  EXPECT_EQ(cache_.getTextureCount(), 1u);
}

TEST(Texture2DTest, PixelsMustMatchTheSizeAndEveryUpdateBumpsTheVersion) {
  AutoreleasePool pool;
  LogCapture log;
  // A 2x2 texture needs 2 * 2 * 4 = 16 bytes, so 15 are refused. The next call has a matching byte
  // count of 0, but a size of zero is refused in itself.
  EXPECT_EQ(Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(15), true), nullptr);
  EXPECT_EQ(Texture2D::createWithPixels(0, 2, std::vector<uint8_t>(), true), nullptr);
  Texture2D* texture = Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(16), false);
  ASSERT_NE(texture, nullptr);
  const uint64_t version = texture->getPixelsVersion();
  // 4x4 needs 64 bytes. The refused update must leave both size and version as they were, or a
  // reader of the version would take the pixels as changed.
  EXPECT_FALSE(texture->updatePixels(4, 4, std::vector<uint8_t>(16), false));
  EXPECT_EQ(texture->getPixelsVersion(), version);
  EXPECT_EQ(texture->getPixelsWide(), 2);
  EXPECT_TRUE(texture->updatePixels(4, 4, std::vector<uint8_t>(64), true));  // a glyph atlas that grew
  EXPECT_GT(texture->getPixelsVersion(), version);
  EXPECT_EQ(texture->getPixelsWide(), 4);
  EXPECT_TRUE(texture->hasPremultipliedAlpha());
  // Two refused creations and one refused update, each logged once.
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(TextureCacheTest, FailuresAreLoggedAndNotRemembered) {
  LogCapture log;
  EXPECT_EQ(cache_.addImage("avatars/a.png"), nullptr);
  root_.write("broken.png", "\x89PNG\r\n\x1a\n garbage");
  EXPECT_EQ(cache_.addImage("broken.png"), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);
  root_.write("avatars/a.png", solidPng(2, 2));
  // The earlier failure under this name left no entry, so the file is found as soon as it exists.
  EXPECT_NE(cache_.addImage("avatars/a.png"), nullptr);
}

TEST_F(TextureCacheTest, DownloadedBytesDecodeUnderTheirKeyWithLinearFiltering) {
  const std::string jpeg = encodeJpeg(10, 10, [](int, int) { return 0x808080ffu; });
  // The key is any caller-chosen text here, not a path, and it is used unchanged.
  Texture2D* texture = cache_.addImageData(bytes(jpeg), jpeg.size(), "avatar:42");
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->isLinearFilter());
  EXPECT_EQ(cache_.getTextureForKey("avatar:42"), texture);
  Image::Limits tight;
  // Far below the size of any JPEG, so the data is refused by length and no entry appears under
  // the key.
  tight.maxBytes = 16;
  LogCapture log;
  EXPECT_EQ(cache_.addImageData(bytes(jpeg), jpeg.size(), "avatar:43", tight), nullptr);
  EXPECT_EQ(cache_.getTextureForKey("avatar:43"), nullptr);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsOnlyWhatSomethingElseRetains) {
  root_.write("a.png", solidPng(1, 1));
  root_.write("b.png", solidPng(1, 1));
  // The RefPtr adds a reference of its own, while the second texture is left to the cache and the
  // pool.
  RefPtr<Texture2D> kept = cache_.addImage("a.png");
  cache_.addImage("b.png");
  cache_.removeUnusedTextures();  // the frame's pool still holds both
  EXPECT_EQ(cache_.getTextureCount(), 2u);
  pool_.clear();
  cache_.removeUnusedTextures();
  EXPECT_EQ(cache_.getTextureCount(), 1u);
  EXPECT_EQ(cache_.getTextureForKey("a.png"), kept.get());
  EXPECT_EQ(cache_.getTextureForKey("b.png"), nullptr);
  // With the last outside reference gone, the next purge drops this texture as well.
  kept.reset();
  cache_.removeUnusedTextures();
  EXPECT_EQ(cache_.getTextureCount(), 0u);
}

}  // namespace
}  // namespace engine
