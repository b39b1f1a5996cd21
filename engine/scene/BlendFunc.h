#pragma once

namespace engine {

// How a draw call's colours meet what is already drawn, as the OpenGL blend factors (source,
// destination) that the particle files also store.
struct BlendFunc {
  static constexpr int kOne = 1;
  static constexpr int kSrcAlpha = 770;
  static constexpr int kOneMinusSrcAlpha = 771;

  int src = kOne;
  int dst = kOneMinusSrcAlpha;

  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

  // Colours already multiplied by alpha (textures from the cache, premultiplied vertex colours).
  static constexpr BlendFunc premultiplied() { return {kOne, kOneMinusSrcAlpha}; }
  // Straight colours (primitives).
  static constexpr BlendFunc straightAlpha() { return {kSrcAlpha, kOneMinusSrcAlpha}; }
};

}  // namespace engine
