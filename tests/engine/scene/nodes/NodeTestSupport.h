/*
 * Gives node tests a renderer that logs draw requests instead of drawing them, and a fixture that
 * builds a small resource package on disk. A test writes images, sheets or other files into the
 * temporary package, creates nodes that load them through the shared caches, and then reads the
 * nodes' state or passes a tree to render() and inspects the logged calls. The resource root and
 * the caches are shared by the whole process, so the fixture redirects and empties them on
 * construction and undoes that on destruction. A file has to be written before a node or cache
 * asks for it.
 */
#pragma once

#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/resources/BitmapFontCache.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRenderer.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"

namespace engine::testing {

// What the nodes asked a renderer to draw, in order.
class RecordingRenderer : public NodeRenderer {
 public:
  enum class Kind { Triangles, SolidRect, ShadedRect, PushClip, PopClip, BeginStencil, StencilContent, EndStencil };
  // One logged request. Fields that a kind does not use keep their defaults, so a PopClip has an
  // identity transform and a null texture. Colours passed to the rectangle calls are not kept.
  struct Call {
    Kind kind = Kind::Triangles;
    AffineTransform transform;
    const Texture2D* texture = nullptr;
    std::vector<TexturedVertex> vertices;
    BlendFunc blend;
    const ShaderProgram* program = nullptr;
    Rect rect;
    float alphaThreshold = 1;
    bool inverted = false;
  };

  // Clearing here means calls holds the latest frame alone, however often a test renders.
  void beginFrame(const Size&) override { calls.clear(); }
  void endFrame() override {}
  void drawSolidRect(const AffineTransform& t, const Rect& rect, const Color4F&) override {
    // record() returns the new entry, so the one extra field can be filled in the same statement.
    record(Kind::SolidRect, t).rect = rect;
  }
  void drawTriangles(const AffineTransform& t, const Texture2D* texture, const TexturedVertex* vertices, size_t count,
                     const BlendFunc& blend, const ShaderProgram* program) override {
    Call& call = record(Kind::Triangles, t);
    call.texture = texture;
    // Copies the vertices, so the entry stays readable after the node rebuilds or frees its own
    // array. The texture and program are kept as bare pointers and must outlive the inspection.
    call.vertices.assign(vertices, vertices + count);
    call.blend = blend;
    call.program = program;
  }
  void drawShadedRect(const AffineTransform& t, const Rect& rect, const Color4F&,
                      const ShaderProgram& program) override {
    Call& call = record(Kind::ShadedRect, t);
    call.rect = rect;
    call.program = &program;
  }
  void pushClipRect(const AffineTransform& t, const Rect& rect) override { record(Kind::PushClip, t).rect = rect; }
  void popClipRect() override { record(Kind::PopClip); }
  void beginStencil(float alphaThreshold, bool inverted) override {
    Call& call = record(Kind::BeginStencil);
    call.alphaThreshold = alphaThreshold;
    call.inverted = inverted;
  }
  void beginStencilContent() override { record(Kind::StencilContent); }
  void endStencil() override { record(Kind::EndStencil); }

  // Visits a tree as the draw step does.
  void render(Node& root) {
    beginFrame(Size(1024, 768));
    // The identity parent transform makes the logged transforms relative to the space the root
    // itself is placed in.
    root.visit(*this, AffineTransform::IDENTITY);
    endFrame();
  }
  std::vector<Kind> kinds() const {
    std::vector<Kind> result;
    for (const Call& call : calls) result.push_back(call.kind);
    return result;
  }

  std::vector<Call> calls;

 private:
  // Appends an entry and returns a reference to it. The reference holds only until the next call,
  // because growing the vector may move its elements.
  Call& record(Kind kind, const AffineTransform& transform = AffineTransform::IDENTITY) {
    calls.emplace_back();
    calls.back().kind = kind;
    calls.back().transform = transform;
    return calls.back();
  }
};

using PixelFunction = std::function<uint32_t(int x, int y)>;  // 0xRRGGBBAA

// A headless Director, a temporary package folder as the resource root, and empty shared caches,
// for one test; everything is put back afterwards.
class NodeTest : public ::testing::Test {
 protected:
  // The old root is saved in the initialiser list, before the body replaces it with the package
  // folder.
  NodeTest() : previousRoot_(FileUtils::getInstance()->getDefaultResourceRootPath()) {
    FileUtils::getInstance()->setDefaultResourceRootPath(package_.pathWithSlash());
    clearCaches();
  }
  // Runs before the members are destroyed, so the caches are emptied while the director and the
  // package folder still exist.
  ~NodeTest() override {
    clearCaches();
    FileUtils::getInstance()->setDefaultResourceRootPath(previousRoot_);
  }

  // Without this, entries loaded by one test would still be cached for the next. Frames and fonts
  // are dropped before the textures they draw from.
  static void clearCaches() {
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    BitmapFontCache::getInstance()->removeAllFonts();
    TextureCache::getInstance()->removeAllTextures();
  }

  // The system-font typefaces of the generated package, copied into the test's package.
  void shipSystemFonts() const {
    for (const char* face : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif-Bold", "LiberationSans-Regular"}) {
      const std::string name = std::string("fonts/system/") + face + ".ttf";
      // Reads from the saved root, because the current one already points at the test's package. A
      // face that cannot be opened gives empty contents, and so an empty file.
      std::ifstream in(previousRoot_ + name, std::ios::binary);
      write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }

  // Creates or overwrites a file in the package and returns its full path. The unnamed stream is
  // destroyed at the end of its statement, so the contents are on disk before the return.
  std::string write(const std::string& name, std::string_view contents) const {
    const std::filesystem::path full = package_.path() / name;
    // Opening a stream does not create folders, so a name such as effects/spark.png needs its
    // parent made first.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << contents;
    return full.string();
  }

  // Calls pixel once for each position, with y counting down from the top row, and encodes the
  // result as RGBA.
  void writePng(const std::string& name, int width, int height, const PixelFunction& pixel) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t v = pixel(x, y);
        uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        // Shifts put red first whatever the machine's byte order: 0x11223344 is stored as 11, 22,
        // 33, 44.
        out[0] = v >> 24, out[1] = v >> 16 & 0xff, out[2] = v >> 8 & 0xff, out[3] = v & 0xff;
      }
    }
    std::string bytes;
    // The lambda captures nothing because stb takes a plain function pointer; the target string
    // travels through the context argument. The last argument is the row length in bytes, width *
    // 4, as rows have no padding.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &bytes, width, height, 4, pixels.data(), width * 4);
    write(name, bytes);
  }
  void writeSolidPng(const std::string& name, int width, int height, uint32_t rgba = 0xffffffff) const {
    writePng(name, width, height, [rgba](int, int) { return rgba; });
  }

  // These strings go into the XML unescaped, so they must not contain markup characters.
  // sourceSize has no usable default and has to be given.
  struct Frame {
    std::string name;
    std::string frame;  // {{x,y},{w,h}}
    // For a turned frame, the size in frame is still that of the upright picture: {30,20} occupies
    // 20 × 30 texture pixels.
    bool rotated = false;
    std::string offset = "{0,0}";
    std::string sourceSize;  // {w,h}
  };
  // A sheet plist beside its texture, loaded into the frame cache.
  void loadSheet(const std::string& plist, const std::string& texture, const std::vector<Frame>& frames) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const Frame& f : frames) {
      xml += "<key>" + f.name + "</key><dict><key>frame</key><string>" + f.frame +
             "</string><key>offset</key><string>" + f.offset + "</string><key>rotated</key>" +
             (f.rotated ? "<true/>" : "<false/>") + "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string>" +
             "<key>sourceSize</key><string>" + f.sourceSize + "</string></dict>";
    }
    // Only the file name is written, so ui/a.png becomes a.png and is looked up beside the plist.
    xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           std::filesystem::path(texture).filename().string() + "</string></dict></dict></plist>\n";
    write(plist, xml);
    // A failed ASSERT leaves just this function, not the test. It needs a function returning void,
    // which is why fixture constructors can reach it only through a helper like this.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist));
  }

  // Declared first, so it is built before the other members and destroyed after them.
  HeadlessDirector director_;
  TemporaryDirectory package_;
  RecordingRenderer renderer_;

 private:
  std::string previousRoot_;
};

}  // namespace engine::testing
