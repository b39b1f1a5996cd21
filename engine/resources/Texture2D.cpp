/*
 * Holds RGBA pixels with their size and a version counter; both factories end in updatePixels(),
 * the one place that checks and stores them.
 */
#include "engine/resources/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/resources/Image.h"

namespace engine {

Texture2D* Texture2D::createWithImage(Image& image) {
  if (image.getWidth() <= 0 || image.getHeight() <= 0) {
    log(LogLevel::Error, "Texture2D: the image is empty");
    return nullptr;
  }
  image.premultiplyAlpha();
  const int width = image.getWidth();
  const int height = image.getHeight();
  return createWithPixels(width, height, image.takeData(), true);
}

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> pixels, bool premultipliedAlpha) {
  auto* texture = new Texture2D();
  if (!texture->updatePixels(width, height, std::move(pixels), premultipliedAlpha)) {
    // The object is not in the autorelease pool yet, so its creation reference is dropped
    // directly.
    texture->release();
    return nullptr;
  }
  texture->autorelease();
  return texture;
}

bool Texture2D::updatePixels(int width, int height, std::vector<uint8_t> pixels, bool premultipliedAlpha) {
  // Widened before multiplying, so large sizes do not overflow int; 2 x 2 needs 16 bytes. A
  // refused call keeps the old pixels and version.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    log(LogLevel::Error, "Texture2D: %zu bytes are not %d x %d RGBA pixels", pixels.size(), width, height);
    return false;
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  premultipliedAlpha_ = premultipliedAlpha;
  // The first successful fill makes the version 1.
  ++version_;
  return true;
}

}  // namespace engine
