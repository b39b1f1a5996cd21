// The drawable nodes' hot paths: laying out labels, and stepping and visiting a scene of sprites.

#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/NullRenderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/NodeRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// A package folder with a bitmap font (printable ASCII, 18 × 24 glyphs, kerning pairs) and a
// sprite sheet, made once for the process.
class Package {
 public:
  // The files are written before the folder becomes the resource root and the sheet is registered,
  // because registering reads them back by relative name.
  Package() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-bench-nodes-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
    writePng("fonts/bench.png", 512, 256);
    std::string fnt =
        "info face=\"Bench\" size=32\ncommon lineHeight=32 base=26 scaleW=512 scaleH=256 pages=1\n"
        "page id=0 file=\"bench.png\"\nchars count=95\n";
    // Glyphs sit in cells of 20 × 26, 25 to a row. The letter A, code 65, has index 33 and lands
    // at x 160, y 26. The last index, 94, starts at x 380, y 78, so all of them stay inside the
    // 512 × 256 page.
    for (int c = 32; c < 127; ++c) {
      const int index = c - 32;
      fnt += "char id=" + std::to_string(c) + " x=" + std::to_string(index % 25 * 20) +
             " y=" + std::to_string(index / 25 * 26) +
             " width=18 height=24 xoffset=1 yoffset=4 xadvance=" + (c == ' ' ? "9" : "19") + " page=0 chnl=15\n";
    }
    // The pairs are A before V and T before o, each pulled together by 2. The stated count has to
    // follow when pairs are added.
    fnt += "kernings count=2\nkerning first=65 second=86 amount=-2\nkerning first=84 second=111 amount=-2\n";
    write("fonts/bench.fnt", fnt);
    writePng("sheet.png", 256, 256);
    std::string sheet = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    // Sixteen frames of 60 × 60 in a 4 × 4 grid with a pitch of 64. card_6 starts at 128,64, and
    // card_15 ends at 252, inside the 256 sheet.
    for (int i = 0; i < 16; ++i) {
      sheet += "<key>card_" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
               std::to_string(i % 4 * 64) + "," + std::to_string(i / 4 * 64) +
               "},{60,60}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{60,60}</string></dict>";
    }
    sheet +=
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
        "<string>sheet.png</string></dict></dict></plist>";
    write("sheet.plist", sheet);
    FileUtils::getInstance()->setDefaultResourceRootPath(root_);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
  }
  ~Package() { std::filesystem::remove_all(root_); }

 private:
  void write(const std::string& name, const std::string& contents) const {
    // An output stream does not create folders, so the parent is made first. The stream on the
    // next line is a temporary and closes with its statement, so the file is complete on return.
    std::filesystem::create_directories(std::filesystem::path(root_ + name).parent_path());
    std::ofstream(root_ + name, std::ios::binary) << contents;
  }
  void writePng(const std::string& name, int width, int height) const {
    // Four bytes per pixel, all 255, give opaque white. The width is widened to size_t before
    // multiplying, so the product is not computed in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    std::filesystem::create_directories(std::filesystem::path(root_ + name).parent_path());
    stbi_write_png((root_ + name).c_str(), width, height, 4, pixels.data(), width * 4);
  }

  std::string root_;
};

// Has to run before a benchmark here makes labels or sprites, since their font and frames come
// from the package. The static is built on the first call and kept until the process exits, so the
// files are written once, while the director is reset and given a new renderer and view on every
// call.
void startHeadless() {
  static Package package;
  Director* director = Director::getInstance();
  director->reset();
  director->setRenderer(std::make_unique<NullRenderer>());
  View* view = View::createWithFrameSize("Casino", Size(1024, 768));
  view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FixedHeight);
  director->setView(view);
}

// The two literals hold 99 and 101 characters, 200 together. The wrapped benchmark prints the real
// length, so a changed text shows in its label.
const std::string kText200 =
    "Three of a kind beats a straight, a straight beats a pair, and the dealer pays the pot to the best "
    "hand at the table. Tap SHOW when two players are left, or PACK to leave the round with chips in hand.";

// Counts what a drawing renderer would be handed, so that the visit builds every vertex.
class CountingRenderer : public NodeRenderer {
 public:
  // Zeroing here makes the total read after endFrame belong to a single frame.
  void beginFrame(const Size&) override { vertices = 0; }
  void drawSolidRect(const AffineTransform&, const Rect&, const Color4F&) override {}
  void endFrame() override {}
  void drawTriangles(const AffineTransform&, const Texture2D*, const TexturedVertex*, size_t count, const BlendFunc&,
                     const ShaderProgram*) override {
    vertices += count;
  }
  void drawShadedRect(const AffineTransform&, const Rect&, const Color4F&, const ShaderProgram&) override {}
  void pushClipRect(const AffineTransform&, const Rect&) override {}
  void popClipRect() override {}
  void beginStencil(float, bool) override {}
  void beginStencilContent() override {}
  void endStencil() override {}
  size_t vertices = 0;
};

void BM_BitmapLabelWrapped200(benchmark::State& state) {
  startHeadless();
  for (auto _ : state) {
    // Each label has no parent and belongs to this pool, so it is released before the next one is
    // made.
    AutoreleasePool pool;
    Label* label = Label::createWithBMFont("fonts/bench.fnt", kText200, TextHAlignment::Center, 400);
    // Reading both the size and the glyph batches keeps the layout and the glyph building inside
    // the timing, even if a label puts either off until asked.
    benchmark::DoNotOptimize(label->getContentSize());
    benchmark::DoNotOptimize(label->getGlyphBatches().size());
  }
  state.SetLabel(std::to_string(kText200.size()) + " characters, 400 wide");
}
BENCHMARK(BM_BitmapLabelWrapped200);

void BM_BitmapLabelSetString(benchmark::State& state) {
  startHeadless();
  // This pool surrounds the loop because nothing else holds the label: it must survive until the
  // last setString.
  AutoreleasePool pool;
  Label* label = Label::createWithBMFont("fonts/bench.fnt", kText200, TextHAlignment::Center, 400);
  const std::string texts[2] = {kText200, kText200 + "!"};
  size_t i = 0;
  for (auto _ : state) {
    // The index is raised before use, so the first text set is the one ending in an exclamation
    // mark, not the one the label was built with. From then on the two alternate, and no call sets
    // a string that is already there.
    label->setString(texts[++i % 2]);
    benchmark::DoNotOptimize(label->getGlyphBatches().size());
  }
}
BENCHMARK(BM_BitmapLabelSetString);

void BM_SystemFontLabel(benchmark::State& state) {
  startHeadless();
  for (auto _ : state) {
    AutoreleasePool pool;
    Label* label = Label::createWithSystemFont("It seems you left the table early.", "Helvetica-Bold", 30);
    benchmark::DoNotOptimize(label->getContentSize());
    benchmark::DoNotOptimize(label->getGlyphBatches().size());
  }
}
BENCHMARK(BM_SystemFontLabel);

// 2,000 sprites, each turning forever, stepped one frame (actions, update, the null renderer's
// visit, the pool drain) per iteration.
void BM_SpriteSceneFrame(benchmark::State& state) {
  startHeadless();
  Director* director = Director::getInstance();
  Scene* scene = Scene::create();
  director->runWithScene(scene);
  for (int i = 0; i < 2000; ++i) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("card_" + std::to_string(i % 16) + ".png");
    // Fifty columns 20 apart and forty rows 18 apart. The last sprite, 1999, stands at 980,702,
    // inside the 1024 × 768 view.
    sprite->setPosition(static_cast<float>(i % 50 * 20), static_cast<float>(i / 50 * 18));
    // A quarter turn per second is 1.5 degrees in each 1/60 step, so every sprite's transform
    // changes in every timed frame.
    sprite->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    scene->addChild(sprite);
  }
  // An untimed step of zero length takes the one-time work of the first frame out of the
  // measurement.
  director->stepFrame(0);
  for (auto _ : state) director->stepFrame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 2000);
  director->reset();
}
BENCHMARK(BM_SpriteSceneFrame)->Unit(benchmark::kMicrosecond);

// The same tree visited by a renderer that takes the vertices, after tinting every sprite so that
// each one rebuilds its quad.
void BM_SpriteSceneVisitWithVertices(benchmark::State& state) {
  startHeadless();
  // The scene is never handed to the director. The pool keeps it alive, and the scene keeps the
  // sprites, so the raw pointers collected below hold until the function ends.
  AutoreleasePool pool;
  Scene* scene = Scene::create();
  std::vector<Sprite*> sprites;
  for (int i = 0; i < 2000; ++i) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("card_" + std::to_string(i % 16) + ".png");
    sprite->setPosition(static_cast<float>(i % 50 * 20), static_cast<float>(i / 50 * 18));
    scene->addChild(sprite);
    sprites.push_back(sprite);
  }
  CountingRenderer renderer;
  uint8_t shade = 0;
  for (auto _ : state) {
    // The byte wraps from 255 to 0, so the shade differs from the previous iteration's however
    // long the loop runs, and setColor always receives a new colour.
    ++shade;
    for (Sprite* sprite : sprites) sprite->setColor(Color3B(255, shade, 255));
    renderer.beginFrame(Size(1024, 768));
    // The visit is called directly, without a director step, so actions, updates and the pool
    // drain stay out of this figure.
    scene->visit(renderer, AffineTransform::IDENTITY);
    renderer.endFrame();
    benchmark::DoNotOptimize(renderer.vertices);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SpriteSceneVisitWithVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
