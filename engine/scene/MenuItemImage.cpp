/*
 * Builds picture buttons from file or frame names. Each name becomes a sprite or null, and the
 * three results go to MenuItemSprite's init, which refuses a null normal image but accepts null
 * for the other two states. The three-name forms do the work and the two-name forms forward to
 * them.
 */
#include "engine/scene/MenuItemImage.h"

#include "engine/base/Create.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

Sprite* fromFile(const std::string& file) {
  // An empty name skips loading altogether, so an optional state can be left out without a failed
  // load.
  return file.empty() ? nullptr : Sprite::create(file);
}

Sprite* fromFrame(const std::string& frame) {
  return frame.empty() ? nullptr : Sprite::createWithSpriteFrameName(frame);
}

}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
  return create(normalFile, selectedFile, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
  // The sprites are made before the item is initialised; a selected or disabled sprite that comes
  // back null simply leaves that state without a picture.
  return engine::create<MenuItemImage>(fromFile(normalFile), fromFile(selectedFile), fromFile(disabledFile),
                                       std::move(callback));
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                         const std::string& selectedFrame, Callback callback) {
  return createWithSpriteFrameNames(normalFrame, selectedFrame, "", std::move(callback));
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                         const std::string& selectedFrame,
                                                         const std::string& disabledFrame, Callback callback) {
  return engine::create<MenuItemImage>(fromFrame(normalFrame), fromFrame(selectedFrame), fromFrame(disabledFrame),
                                       std::move(callback));
}

}  // namespace engine
