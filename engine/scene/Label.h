#pragma once

#include <string>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/Font.h"
#include "engine/resources/TextLayout.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

class BitmapFont;
class SystemFont;
class Texture2D;

// Text in a bitmap font (.fnt) or a system font by name and size, laid out by TextLayout. The
// content size is the layout's (the fixed width, or the widest line, by lines × line height;
// a fixed height replaces the height and keeps the text at the top) and is exact at once, headless
// or drawn. The node's colour tints the glyphs; an optional shadow is drawn behind them, offset,
// in its own colour. A font that does not load gives a null label.
class Label : public Node {
 public:
  // One batch of glyph quads on one texture.
  struct GlyphBatch {
    Texture2D* texture = nullptr;
    std::vector<TexturedVertex> vertices;
  };

  static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                 TextHAlignment alignment = TextHAlignment::Left, float width = 0);
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment alignment = TextHAlignment::Left);

  bool init() override;
  bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment alignment, float width);
  bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                          TextHAlignment alignment);

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // Above 0: lines wrap between words to this width and align within it.
  void setWidth(float width);
  float getWidth() const { return options_.width; }
  void setMaxLineWidth(float width) { setWidth(width); }
  // Width as above; a height above 0 fixes the content height.
  void setDimensions(float width, float height);
  float getHeight() const { return fixedHeight_; }
  void setAlignment(TextHAlignment alignment);
  void setHorizontalAlignment(TextHAlignment alignment) { setAlignment(alignment); }
  TextHAlignment getHorizontalAlignment() const { return options_.alignment; }
  void setAdditionalKerning(float kerning);
  float getAdditionalKerning() const { return options_.additionalKerning; }
  // The text colour of system-font labels, as the tint and the opacity.
  void setTextColor(const Color4B& color);

  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2));
  void disableShadow() { shadowEnabled_ = false; }
  bool isShadowEnabled() const { return shadowEnabled_; }
  const Color4B& getShadowColor() const { return shadowColor_; }
  const Size& getShadowOffset() const { return shadowOffset_; }

  bool isBitmapFont() const { return bitmapFont_ != nullptr; }
  const Font* getFont() const { return font_.get(); }
  float getLineHeight() const { return font_ ? font_->getLineHeight() : 0; }
  size_t getStringNumLines() const { return layout_.lines.size(); }
  const TextLayoutResult& getLayout() const { return layout_; }

  // What the renderer draws: the text's glyphs by texture, and the same again for the shadow.
  const std::vector<GlyphBatch>& getGlyphBatches() const;
  const std::vector<GlyphBatch>& getShadowBatches() const;

  void draw(Renderer& renderer, const AffineTransform& transform) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;

 private:
  void relayout();
  void rebuildBatches() const;
  void appendGlyphs(std::vector<GlyphBatch>& batches, const Vec2& offset, const Color3B& tint, uint8_t opacity) const;
  bool atlasChanged() const;

  RefPtr<Font> font_;
  BitmapFont* bitmapFont_ = nullptr;  // font_ when it is a bitmap font
  SystemFont* systemFont_ = nullptr;  // font_ when it is a system font
  std::string text_;
  TextLayoutOptions options_;
  float fixedHeight_ = 0;
  TextLayoutResult layout_;
  float textOffsetY_ = 0;  // the layout's place in the content box

  bool shadowEnabled_ = false;
  Color4B shadowColor_{0, 0, 0, 128};
  Size shadowOffset_{2, -2};

  mutable std::vector<GlyphBatch> batches_;
  mutable std::vector<GlyphBatch> shadowBatches_;
  mutable bool batchesDirty_ = true;
  mutable uint64_t atlasVersion_ = 0;
};

}  // namespace engine
