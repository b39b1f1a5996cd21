#pragma once

#include <string>

#include "engine/scene/MenuItemSprite.h"

namespace engine {

// A MenuItemSprite whose images are sprites made from picture files or from sprite-frame names.
// Null (logged) when the normal image does not load; an empty name means no image for that state.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               Callback callback = nullptr);
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile, Callback callback = nullptr);
  static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                   Callback callback = nullptr);
  static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                   const std::string& disabledFrame, Callback callback = nullptr);

  using MenuItemSprite::init;
  bool init(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return MenuItemSprite::init(normal, selected, disabled, std::move(callback));
  }
};

}  // namespace engine
