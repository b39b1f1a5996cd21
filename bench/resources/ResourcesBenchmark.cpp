// Text layout, sprite-sheet loading and frame lookup, on inputs made in each benchmark's setup.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/SystemFont.h"
#include "engine/resources/TextLayout.h"
#include "engine/resources/TextureCache.h"

namespace {

using namespace engine;

// Printable ASCII with advances between 8 and 21 and a few hundred kerning pairs, as the
// generated fonts have them.
std::string bitmapFontDescription() {
  std::string fnt = "info face=\"DejaVu Sans\" size=32\ncommon lineHeight=38 base=30 scaleW=512 scaleH=512 pages=1\n";
  fnt += "page id=0 file=\"din_32.png\"\nchars count=95\n";
  for (int c = 32; c < 127; ++c) {
    // The remainder is 0 for even codes and 7 for odd ones, so the advance is 8 or 15: A, code 65,
    // gets 15 and B gets 8.
    const int advance = 8 + (c * 7) % 14;
    // Cells are 30 × 40, sixteen to a row: A has index 33 and lands at x 30, y 80. The space has
    // no width or height and only moves the pen, by 8.
    fnt += "char id=" + std::to_string(c) + " x=" + std::to_string((c - 32) % 16 * 30) +
           " y=" + std::to_string((c - 32) / 16 * 40) + " width=" + std::to_string(c == 32 ? 0 : advance) +
           " height=" + std::to_string(c == 32 ? 0 : 30) + " xoffset=0 yoffset=4 xadvance=" + std::to_string(advance) +
           " page=0 chnl=15\n";
  }
  // The pairs are gathered apart from the rest because their count must be written ahead of them.
  // 26 capitals, each with the nine letters a, d, g up to y, make 234.
  std::string kernings;
  int count = 0;
  for (int first = 'A'; first <= 'Z'; ++first) {
    for (int second = 'a'; second <= 'z'; second += 3) {
      kernings += "kerning first=" + std::to_string(first) + " second=" + std::to_string(second) + " amount=-1\n";
      ++count;
    }
  }
  return fnt + "kernings count=" + std::to_string(count) + "\n" + kernings;
}

// Whole copies are appended until there is enough, then the text is cut to the exact length,
// possibly inside a word. The phrase has 73 characters, so a length of 200 takes three copies,
// 219, and drops the last 19. A length of 0 gives an empty string.
std::string sentence(size_t length) {
  const std::string words = "Guest has requested a Side Show with the Teen Patti table at Royal Flush ";
  std::string text;
  while (text.size() < length) text += words;
  text.resize(length);
  return text;
}

void BM_LayoutWrappedBitmapLabel(benchmark::State& state) {
  AutoreleasePool pool;
  RefPtr<BitmapFont> font = BitmapFont::createWithDescription(bitmapFontDescription());
  const std::string text = sentence(200);
  TextLayoutOptions options;
  options.width = 300;
  options.alignment = TextHAlignment::Center;
  options.additionalKerning = -2;
  // One result object serves all iterations, so building and destroying it is not timed, and the
  // line count reported after the loop comes from the last layout.
  TextLayoutResult result;
  for (auto _ : state) {
    TextLayout::layout(*font, text, options, result);
    benchmark::DoNotOptimize(result.contentSize);
  }
  state.counters["lines"] = static_cast<double>(result.lines.size());
}
BENCHMARK(BM_LayoutWrappedBitmapLabel);

void BM_LayoutSystemFontLabel(benchmark::State& state) {
  AutoreleasePool pool;
  // The font is made once, before the loop, so this figure leaves out the cost of opening a face.
  RefPtr<SystemFont> font = SystemFont::create("Helvetica-Bold", 32);
  const std::string text = "Guest has requested a Side Show";
  TextLayoutResult result;
  for (auto _ : state) {
    TextLayout::layout(*font, text, TextLayoutOptions(), result);
    benchmark::DoNotOptimize(result.contentSize);
  }
}
BENCHMARK(BM_LayoutSystemFontLabel);

// A new font face each time: what the first label of a style costs.
void BM_LayoutSystemFontLabelCold(benchmark::State& state) {
  const std::string text = "Guest has requested a Side Show";
  for (auto _ : state) {
    // The pool is inside the loop so that each font is let go before the next is created. The raw
    // font pointer is good only until this pool closes.
    AutoreleasePool pool;
    SystemFont* font = SystemFont::create("Helvetica-Bold", 32);
    benchmark::DoNotOptimize(TextLayout::layout(*font, text).contentSize);
  }
}
BENCHMARK(BM_LayoutSystemFontLabelCold)->Unit(benchmark::kMicrosecond);

// A 2048 × 2048 atlas holding 400 frames of 96 × 96 (every fifth one rotated), drawn as flat
// shapes on transparency, as the generated sheets are.
class LargeSheet {
 public:
  static constexpr int kSide = 2048;
  static constexpr int kColumns = 20;
  static constexpr int kFrames = 400;

  LargeSheet() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-bench-XXXXXX").string();
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4, 0);
    std::string frames;
    for (int i = 0; i < kFrames; ++i) {
      // Cells have a pitch of 100 and a margin of 2: frame 21 starts at 102,102. The last frame,
      // 399, starts at 1902,1902 and ends at 1998, inside the 2048 side.
      const int x = i % kColumns * 100 + 2;
      const int y = i / kColumns * 100 + 2;
      // Only the inner 80 × 80 is painted. The 8 pixels around it keep the zero alpha of the
      // cleared buffer, so each frame has a transparent border.
      for (int py = y + 8; py < y + 88; ++py) {
        for (int px = x + 8; px < x + 88; ++px) {
          uint8_t* p = &pixels[(static_cast<size_t>(py) * kSide + px) * 4];
          // The red value wraps at 256, so frame 7 gets 259 - 256 = 3, and frames next to each
          // other differ in colour. Green rises from 8 to 87 down the shape.
          p[0] = static_cast<uint8_t>(i * 37), p[1] = static_cast<uint8_t>(py - y), p[2] = 200, p[3] = 255;
        }
      }
      // Frames 0, 5, 10 and so on are marked as rotated. Since frames are square, a rotated one
      // covers the same area of the atlas, and the grid needs no special case.
      frames += "<key>frame_" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" + std::to_string(x) +
                "," + std::to_string(y) + "},{96,96}}</string><key>offset</key><string>{0,0}" +
                "</string><key>rotated</key>" + (i % 5 == 0 ? "<true/>" : "<false/>") +
                "<key>sourceColorRect</key><string>{{0,0},{96,96}}</string><key>sourceSize</key><string>{96,96}" +
                "</string></dict>";
    }
    stbi_write_png((root_ + "large.png").c_str(), kSide, kSide, 4, pixels.data(), kSide * 4);
    std::ofstream(root_ + "large.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" << frames
        << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
        << "<string>large.png</string><key>size</key><string>{2048,2048}</string></dict></dict></plist>\n";
    // The sheet has a FileUtils of its own, so this root does not change the one the shared
    // instance uses.
    files_.setDefaultResourceRootPath(root_);
  }
  ~LargeSheet() {
    // With an error code the removal reports failure instead of throwing, and an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  FileUtils& files() { return files_; }

 private:
  std::string root_;
  FileUtils files_;
};

// The sheet is built at the first call and shared by the benchmarks that use it. Each calls this
// ahead of its loop, so filling 16 MiB of pixels and encoding them is never timed.
LargeSheet& largeSheet() {
  static LargeSheet sheet;  // removed with its folder at exit
  return sheet;
}

void BM_LoadLargeSheet(benchmark::State& state) {
  FileUtils& files = largeSheet().files();
  for (auto _ : state) {
    AutoreleasePool pool;
    // New caches in each iteration mean the image is read and decoded every time. They are
    // destroyed in reverse order: the frame cache before the texture cache it refers to, and the
    // pool last.
    TextureCache textures(files);
    SpriteFrameCache frames(files, textures);
    if (!frames.addSpriteFramesWithFile("large.plist")) state.SkipWithError("the sheet does not load");
    benchmark::DoNotOptimize(frames.getSpriteFrameCount());
  }
}
BENCHMARK(BM_LoadLargeSheet)->Unit(benchmark::kMillisecond);

// Decoding the atlas alone, and premultiplying it.
void BM_DecodeLargeAtlas(benchmark::State& state) {
  FileUtils& files = largeSheet().files();
  // The file is read once up front, so disk access stays out of the decoding time.
  const std::vector<uint8_t> png = files.getDataFromFile("large.png");
  for (auto _ : state) {
    Image image;
    image.initWithImageData(png.data(), png.size());
    // The benchmark is registered with 0 and 1, and the difference between the two results is the
    // cost of premultiplying.
    if (state.range(0)) image.premultiplyAlpha();
    benchmark::DoNotOptimize(image.getData().data());
  }
}
BENCHMARK(BM_DecodeLargeAtlas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same with its texture already cached: the property list and the frames alone.
void BM_LoadLargeSheetFramesOnly(benchmark::State& state) {
  FileUtils& files = largeSheet().files();
  AutoreleasePool pool;
  TextureCache textures(files);
  // Loading the image under the name the property list uses lets the loop find it in the cache
  // instead of decoding it.
  textures.addImage("large.png");
  for (auto _ : state) {
    // Each iteration drains its own pool, so frames from discarded caches do not gather in the
    // outer one.
    AutoreleasePool inner;
    SpriteFrameCache frames(files, textures);
    frames.addSpriteFramesWithFile("large.plist");
    benchmark::DoNotOptimize(frames.getSpriteFrameCount());
  }
}
BENCHMARK(BM_LoadLargeSheetFramesOnly)->Unit(benchmark::kMicrosecond);

// The three sheets start-up loads, from the generated package ($QUORVIN_RESOURCES, or the
// build's Resources folder); skipped when the content has not been generated.
void BM_LoadStartupSheets(benchmark::State& state) {
  FileUtils files;
  if (const char* root = std::getenv("QUORVIN_RESOURCES")) files.setDefaultResourceRootPath(root);
  const char* const sheets[] = {"menu/items.plist", "avatars/avatars.plist", "onboarding/items.plist"};
  // All the sheets are checked before timing, so a partly generated package is skipped rather than
  // measured with less work.
  for (const char* sheet : sheets) {
    if (!files.isFileExist(sheet)) {
      state.SkipWithError("no generated content: set QUORVIN_RESOURCES");
      return;
    }
  }
  for (auto _ : state) {
    AutoreleasePool pool;
    TextureCache textures(files);
    SpriteFrameCache frames(files, textures);
    for (const char* sheet : sheets) frames.addSpriteFramesWithFile(sheet);
    benchmark::DoNotOptimize(frames.getSpriteFrameCount());
  }
}
BENCHMARK(BM_LoadStartupSheets)->Unit(benchmark::kMillisecond);

void BM_FrameLookup(benchmark::State& state) {
  FileUtils& files = largeSheet().files();
  AutoreleasePool pool;
  TextureCache textures(files);
  SpriteFrameCache frames(files, textures);
  frames.addSpriteFramesWithFile("large.plist");
  std::vector<std::string> names;
  // Every seventh frame from 0 to 399 gives 58 names, and the absent one makes 59, so one lookup
  // in 59 is a miss. The strings are built here to keep that out of the timing.
  for (int i = 0; i < LargeSheet::kFrames; i += 7) names.push_back("frame_" + std::to_string(i) + ".png");
  names.push_back("not_there.png");
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frames.getSpriteFrameByName(names[next]));
    // Wraps to the first name after the last, from 58 back to 0, with a comparison instead of a
    // division inside the timed loop.
    next = next + 1 == names.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_FrameLookup);

}  // namespace
