/*
 * Builds a symbol's node from its meta: the frame name picks the sprite, whose size becomes the
 * node's until setSize fits both to a cell. setSize uses the sprite without a check, so
 * initWithMeta must have succeeded first.
 */
#include "slots/Symbol.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

Symbol* Symbol::create(SymbolMeta* meta) {
  return engine::create<Symbol>(meta);
}

bool Symbol::initWithMeta(SymbolMeta* meta) {
  if (!meta || !Node::init()) return false;
  meta_ = meta;
  sprite_ = engine::Sprite::createWithSpriteFrameName(meta->getFrameName());
  if (!sprite_) {
    // A picture missing from the sheets leaves an empty cell rather than a hole in the strip.
    engine::log(engine::LogLevel::Error, "Symbol: no sprite frame %s", meta->getFrameName().c_str());
    sprite_ = engine::Sprite::create();
  }
  setContentSize(sprite_->getContentSize());
  addChild(sprite_);
  setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  setSize(getContentSize());
  return true;
}

void Symbol::setSize(const engine::Size& size) {
  setContentSize(size);
  const engine::Size picture = sprite_->getContentSize();
  // A 200 x 100 picture in a 100 x 100 cell takes min(0.5, 1) = 0.5; a picture of zero size is
  // left unscaled, as the ratio would divide by zero.
  if (picture.width > 0 && picture.height > 0) {
    sprite_->setScale(std::min(size.width / picture.width, size.height / picture.height));
  }
  sprite_->setPosition(size.width * 0.5f, size.height * 0.5f);
}
