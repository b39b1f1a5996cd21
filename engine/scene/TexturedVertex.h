#pragma once

#include <cstdint>

#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"
#include "engine/base/Vec2.h"

namespace engine {

// One corner of a drawn triangle: its place in node space, where it samples its texture (0..1 of
// the texture, from the top-left corner, v down; ignored without a texture) and its colour.
struct TexturedVertex {
  Vec2 position;
  Vec2 texCoord;
  Color4B color;
};

// The vertex colour for a tint and an opacity; for premultiplied textures the tint is multiplied
// by the opacity as well, as the premultiplied blend expects.
inline Color4B vertexColor(const Color3B& tint, uint8_t opacity, bool premultiplied) {
  if (!premultiplied) return {tint, opacity};
  const auto scale = [opacity](uint8_t channel) { return static_cast<uint8_t>(channel * opacity / 255); };
  return {scale(tint.r), scale(tint.g), scale(tint.b), opacity};
}

}  // namespace engine
