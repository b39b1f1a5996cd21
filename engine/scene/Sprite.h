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

class Texture2D;

// A picture: a sprite frame from a sheet, a picture file through the texture cache, or a region of
// a texture. Its content size is the frame's original (untrimmed) size; a trimmed frame is drawn at
// its place within that box. The node's displayed colour tints it and its displayed opacity fades
// it. The factories return null (logged) when the frame, file or texture is missing.
class Sprite : public Node {
 public:
  static Sprite* create();  // no picture yet
  static Sprite* create(const std::string& filename);
  // `rect` is a region of the picture in pixels from its top-left corner.
  static Sprite* create(const std::string& filename, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& frameName);

  bool init() override;
  bool initWithFile(const std::string& filename);
  bool initWithFile(const std::string& filename, const Rect& rect);
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect);
  bool initWithSpriteFrame(SpriteFrame* frame);
  bool initWithSpriteFrameName(const std::string& frameName);

  // Shows another frame; the content size becomes its original size.
  void setSpriteFrame(SpriteFrame* frame);
  bool setSpriteFrame(const std::string& frameName);  // false (logged) when the name is unknown
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  // The whole texture, or a region of it (pixels from the top-left corner).
  void setTexture(Texture2D* texture);
  void setTextureRect(const Rect& rect);
  Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
  const Rect& getTextureRect() const;

  // By default premultiplied textures blend as such and others with straight alpha.
  void setBlendFunc(const BlendFunc& blend) {
    blend_ = blend;
    customBlend_ = true;
  }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // What the renderer draws: two triangles in node space, tinted (empty without a picture).
  const std::vector<TexturedVertex>& getVertices() const;
  const FrameGeometry& getFrameGeometry() const { return geometry_; }

  void draw(Renderer& renderer, const AffineTransform& transform) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;

 private:
  void rebuildVertices() const;

  RefPtr<SpriteFrame> frame_;
  FrameGeometry geometry_;
  BlendFunc blend_ = BlendFunc::premultiplied();
  mutable std::vector<TexturedVertex> vertices_;
  mutable bool verticesDirty_ = true;
  bool customBlend_ = false;
};

}  // namespace engine
