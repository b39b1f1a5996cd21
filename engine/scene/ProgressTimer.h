#pragma once

#include <vector>

#include "engine/actions/ProgressTarget.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

// Shows part of a sprite by a percentage (0 to 100, clamped), which ProgressTo and ProgressFromTo
// drive. Radial: a sweep clockwise from twelve o'clock around the midpoint. Bar: a rectangle that
// grows from the midpoint along the axes whose change rate is 1 (rate 0 on an axis shows it whole);
// midpoint (0, 0.5) with rate (1, 0) fills from the left, (0.5, 0) with (0, 1) from the bottom.
// The timer takes the sprite's content size; its own colour and opacity tint the picture.
class ProgressTimer : public Node, public ProgressTarget {
 public:
  enum class Type { Radial, Bar };

  static ProgressTimer* create(Sprite* sprite);
  bool init() override;
  bool init(Sprite* sprite);

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_.get(); }
  void setType(Type type);
  Type getType() const { return type_; }
  void setMidpoint(const Vec2& midpoint);  // each coordinate clamped to 0..1
  const Vec2& getMidpoint() const { return midpoint_; }
  void setBarChangeRate(const Vec2& rate);  // each coordinate clamped to 0..1
  const Vec2& getBarChangeRate() const { return barChangeRate_; }
  // Radial only: sweep counter-clockwise.
  void setReverseDirection(bool reverse);
  bool isReverseDirection() const { return reverse_; }

  float getPercentage() const override { return percentage_; }
  void setPercentage(float percentage) override;

  // What the renderer draws: triangles over the shown part, in node space (empty at 0 %).
  const std::vector<TexturedVertex>& getVertices() const;

  void draw(Renderer& renderer, const AffineTransform& transform) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;

 private:
  void rebuildVertices() const;
  void buildBar() const;
  void buildRadial() const;
  // The sprite's vertex at a point of the unit square of its trimmed picture.
  TexturedVertex vertexAt(const Vec2& unit) const;

  RefPtr<Sprite> sprite_;
  Type type_ = Type::Radial;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
  float percentage_ = 0;
  bool reverse_ = false;
  mutable std::vector<TexturedVertex> vertices_;
  mutable bool verticesDirty_ = true;
};

}  // namespace engine
