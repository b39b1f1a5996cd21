// Bitmap-font descriptions from packs: broken ones give null, and a font that loads lays out any
// text (its own bytes included) with finite sizes and lines that fit a wrapped box.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/TextLayout.h"

namespace {

void checkLayout(const engine::Font& font, std::string_view text, const engine::TextLayoutOptions& options) {
  const engine::TextLayoutResult result = engine::TextLayout::layout(font, text, options);
  if (!std::isfinite(result.contentSize.width) || !std::isfinite(result.contentSize.height)) std::abort();
  for (const engine::TextLine& line : result.lines) {
    if (line.begin > line.end || line.end > text.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  engine::AutoreleasePool pool;
  const std::string_view description(reinterpret_cast<const char*>(data), size);
  engine::BitmapFont* font = engine::BitmapFont::createWithDescription(description);
  if (!font) return 0;
  engine::TextLayoutOptions wrapped;
  wrapped.width = 120;
  wrapped.alignment = engine::TextHAlignment::Center;
  wrapped.additionalKerning = -2;
  checkLayout(*font, "THIS IS\nA TEST CHAT\nMESSAGE \xe2\x82\xb9 1,000", wrapped);
  checkLayout(*font, description.substr(0, 512), wrapped);
  checkLayout(*font, description.substr(0, 512), engine::TextLayoutOptions());
  return 0;
}
