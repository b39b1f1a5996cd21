#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/FrameGeometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

// A nine-slice picture: the cap insets (x, y, width, height, in pixels of the frame's original
// picture, from its top-left corner) mark the centre slice. Corners keep their size, edges stretch
// along one axis and the centre along both to fill the preferred size, which is the content size
// and may change at any time. When the preferred size is smaller than the two caps of an axis, the
// caps shrink in proportion and the centre vanishes. Insets of Rect::ZERO take the centre third.
class Scale9Sprite : public Node {
 public:
  static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
  // A picture file through the texture cache.
  static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect::ZERO);

  bool init() override;
  bool init(SpriteFrame* frame, const Rect& capInsets);

  void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
  const Size& getOriginalSize() const { return geometry_.originalSize(); }

  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return capInsets_; }
  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return getContentSize(); }
  void setContentSize(const Size& size) override;

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // Up to nine quads (two triangles each) in node space, filling the content box.
  const std::vector<TexturedVertex>& getVertices() const;

  void draw(Renderer& renderer, const AffineTransform& transform) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;

 private:
  void rebuildVertices() const;

  RefPtr<SpriteFrame> frame_;
  FrameGeometry geometry_;
  Rect capInsets_;
  BlendFunc blend_ = BlendFunc::premultiplied();
  mutable std::vector<TexturedVertex> vertices_;
  mutable bool verticesDirty_ = true;
};

}  // namespace engine
