/*
 * Lays text out at once and builds its vertices lazily. Changes to text, width, alignment or
 * kerning run relayout(), which updates the content size and marks the batches dirty; changes of
 * displayed colour or opacity and enabling the shadow just mark them dirty. The batch getters,
 * which draw() also goes through, rebuild when that flag is set or when the shared glyph atlas has
 * a new pixel version. Glyphs are grouped by texture, so a bitmap font with several pages needs
 * one draw call for each page used.
 */
#include "engine/scene/Label.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/BitmapFontCache.h"
#include "engine/resources/SystemFont.h"
#include "engine/resources/SystemFontCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/scene/GlyphAtlas.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {
namespace {

// Runs the given init on a new label and returns it autoreleased, so a caller that wants to keep
// it must retain it or add it to a parent. A label whose init fails is released here and null is
// returned.
template <typename Init>
Label* makeLabel(Init init) {
  auto* label = new (std::nothrow) Label();
  if (!label) return nullptr;
  if (!init(*label)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

// Finds the batch of a texture or adds one, keeping the order of first use. The reference is good
// until the next batch is added, since push_back may move the vector's elements.
Label::GlyphBatch& batchFor(std::vector<Label::GlyphBatch>& batches, Texture2D* texture) {
  for (Label::GlyphBatch& batch : batches) {
    if (batch.texture == texture) return batch;
  }
  batches.push_back(Label::GlyphBatch{texture, {}});
  return batches.back();
}

}  // namespace

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment,
                               float width) {
  return makeLabel([&](Label& l) { return l.initWithBMFont(fntFile, text, alignment, width); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment alignment) {
  return makeLabel([&](Label& l) { return l.initWithSystemFont(text, fontName, fontSize, dimensions, alignment); });
}

bool Label::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment, float width) {
  BitmapFont* font = BitmapFontCache::getInstance()->getFont(fntFile);
  if (!font) {
    log(LogLevel::Error, "Label: no bitmap font \"%s\"", fntFile.c_str());
    return false;
  }
  if (!init()) return false;
  // font_ holds the reference; the typed pointer is a plain alias of it that tells which kind of
  // font the label has.
  font_ = font;
  bitmapFont_ = font;
  text_ = text;
  options_.alignment = alignment;
  // Zero stands for no wrapping, so negative widths are folded into it.
  options_.width = width > 0 ? width : 0;
  relayout();
  return true;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment alignment) {
  SystemFont* font = SystemFontCache::getInstance()->getFont(fontName, fontSize);
  if (!font) {
    log(LogLevel::Error, "Label: no system font \"%s\" of size %g", fontName.c_str(), static_cast<double>(fontSize));
    return false;
  }
  if (!init()) return false;
  font_ = font;
  systemFont_ = font;
  text_ = text;
  options_.alignment = alignment;
  options_.width = dimensions.width > 0 ? dimensions.width : 0;
  fixedHeight_ = dimensions.height > 0 ? dimensions.height : 0;
  relayout();
  return true;
}

void Label::setString(const std::string& text) {
  // Setting the same text again, as a counter refreshed every frame may do, costs no layout.
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setWidth(float width) {
  options_.width = width > 0 ? width : 0;
  relayout();
}

void Label::setDimensions(float width, float height) {
  options_.width = width > 0 ? width : 0;
  fixedHeight_ = height > 0 ? height : 0;
  relayout();
}

void Label::setAlignment(TextHAlignment alignment) {
  options_.alignment = alignment;
  relayout();
}

void Label::setAdditionalKerning(float kerning) {
  options_.additionalKerning = kerning;
  relayout();
}

void Label::setTextColor(const Color4B& color) {
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
}

void Label::enableShadow(const Color4B& color, const Size& offset) {
  shadowEnabled_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
  // The shadow does not affect the layout, so rebuilding the vertices is enough.
  batchesDirty_ = true;
}

void Label::relayout() {
  // Setters may run before a font is set; their values are stored and take effect in the layout
  // that the font's init runs.
  if (!font_) return;
  TextLayout::layout(*font_, text_, options_, layout_);
  Size size = layout_.contentSize;
  textOffsetY_ = 0;
  if (fixedHeight_ > 0) {
    // y points up, so the spare height moves the text up to the top edge: a 60-unit layout in a
    // 100-unit box shifts by 40. A layout taller than the box gives a negative shift and runs out
    // at the bottom: 60 in 50 shifts by -10.
    textOffsetY_ = fixedHeight_ - size.height;
    size.height = fixedHeight_;
  }
  setContentSize(size);
  batchesDirty_ = true;
}

// Labels of one font share an atlas, so another label's new glyphs can resize the texture and make
// the coordinates stored here wrong. Comparing versions catches this without the atlas having to
// know its labels.
bool Label::atlasChanged() const {
  return systemFont_ && GlyphAtlas::forFont(*systemFont_).getTexture()->getPixelsVersion() != atlasVersion_;
}

// Both getters rebuild both lists, so after either call the text and the shadow match the same
// layout and atlas.
const std::vector<Label::GlyphBatch>& Label::getGlyphBatches() const {
  if (batchesDirty_ || atlasChanged()) rebuildBatches();
  return batches_;
}

const std::vector<Label::GlyphBatch>& Label::getShadowBatches() const {
  if (batchesDirty_ || atlasChanged()) rebuildBatches();
  return shadowBatches_;
}

void Label::rebuildBatches() const {
  batches_.clear();
  shadowBatches_.clear();
  if (systemFont_) {
    // Render what is missing first, so that the texture size below is final.
    GlyphAtlas& atlas = GlyphAtlas::forFont(*systemFont_);
    // Results are ignored here; the pass exists to place the glyphs. Coordinates are divided by
    // the texture size, so if the atlas grew halfway through appendGlyphs(), the glyphs before
    // that point would use the old size.
    for (const GlyphPlacement& glyph : layout_.glyphs) atlas.find(glyph.codePoint);
    atlas.upload();
    // Read after the upload, so that this label's own upload does not count as a change and force
    // another rebuild.
    atlasVersion_ = atlas.getTexture()->getPixelsVersion();
  }
  appendGlyphs(batches_, Vec2(0, textOffsetY_), getDisplayedColor(), getDisplayedOpacity());
  if (shadowEnabled_) {
    // The shadow fades with the text: alpha 128 at displayed opacity 128 gives 128 * 128 / 255 =
    // 64.
    const auto opacity = static_cast<uint8_t>(shadowColor_.a * getDisplayedOpacity() / 255);
    appendGlyphs(shadowBatches_, Vec2(shadowOffset_.width, shadowOffset_.height + textOffsetY_),
                 Color3B(shadowColor_.r, shadowColor_.g, shadowColor_.b), opacity);
  }
  batchesDirty_ = false;
}

// Adds one quad for each placed glyph to the batch of its texture. Bitmap fonts take the texture
// position from the layout and use the quad's size as the texel size; system fonts take both from
// the atlas entry. Glyphs without an entry or a texture are skipped, and their place in the layout
// stays empty.
void Label::appendGlyphs(std::vector<GlyphBatch>& batches, const Vec2& offset, const Color3B& tint,
                         uint8_t opacity) const {
  GlyphAtlas* atlas = systemFont_ ? &GlyphAtlas::forFont(*systemFont_) : nullptr;
  for (const GlyphPlacement& glyph : layout_.glyphs) {
    Texture2D* texture = nullptr;
    float textureX = static_cast<float>(glyph.textureX);
    float textureY = static_cast<float>(glyph.textureY);
    float textureW = glyph.quad.size.width;
    float textureH = glyph.quad.size.height;
    if (atlas) {
      const GlyphAtlas::Entry* entry = atlas->find(glyph.codePoint);
      if (!entry) continue;
      texture = atlas->getTexture();
      textureX = static_cast<float>(entry->x), textureY = static_cast<float>(entry->y);
      textureW = static_cast<float>(entry->width), textureH = static_cast<float>(entry->height);
    } else {
      texture = bitmapFont_->getPageTexture(glyph.page);
    }
    if (!texture) continue;
    const float width = static_cast<float>(texture->getPixelsWide());
    const float height = static_cast<float>(texture->getPixelsHigh());
    const Vec2 uvMin(textureX / width, textureY / height);
    const Vec2 uvMax((textureX + textureW) / width, (textureY + textureH) / height);
    const Rect& q = glyph.quad;
    // The tint has to match the texture's alpha format, by which draw() also picks the blend
    // function.
    const Color4B color = vertexColor(tint, opacity, texture->hasPremultipliedAlpha());
    // Texture rows run downwards while node space runs upwards, so the bottom corners take the
    // larger v.
    const TexturedVertex bottomLeft{Vec2(q.getMinX(), q.getMinY()) + offset, Vec2(uvMin.x, uvMax.y), color};
    const TexturedVertex bottomRight{Vec2(q.getMaxX(), q.getMinY()) + offset, Vec2(uvMax.x, uvMax.y), color};
    const TexturedVertex topLeft{Vec2(q.getMinX(), q.getMaxY()) + offset, Vec2(uvMin.x, uvMin.y), color};
    const TexturedVertex topRight{Vec2(q.getMaxX(), q.getMaxY()) + offset, Vec2(uvMax.x, uvMin.y), color};
    std::vector<TexturedVertex>& vertices = batchFor(batches, texture).vertices;
    vertices.insert(vertices.end(), {bottomLeft, bottomRight, topLeft, topLeft, bottomRight, topRight});
  }
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
  NodeRenderer* nodes = NodeRenderer::from(renderer);
  // This call also refreshes shadowBatches_, which is read directly below.
  const std::vector<GlyphBatch>& batches = getGlyphBatches();
  if (!nodes || getDisplayedOpacity() == 0) return;
  const auto drawBatches = [&](const std::vector<GlyphBatch>& list) {
    for (const GlyphBatch& batch : list) {
      const BlendFunc blend =
          batch.texture->hasPremultipliedAlpha() ? BlendFunc::premultiplied() : BlendFunc::straightAlpha();
      nodes->drawTriangles(transform, batch.texture, batch.vertices.data(), batch.vertices.size(), blend, nullptr);
    }
  };
  // The shadow goes first so that the text covers it.
  if (shadowEnabled_) drawBatches(shadowBatches_);
  drawBatches(batches);
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  // Vertices carry the final colour, so a colour change from a parent has to rebuild them too.
  batchesDirty_ = true;
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  batchesDirty_ = true;
}

}  // namespace engine
