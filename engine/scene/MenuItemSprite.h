#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"

namespace engine {

// A button of pictures: the normal image, and optionally a selected and a disabled one (any
// nodes: sprites, nine-slice sprites). The state picks the image shown; a missing selected or
// disabled image leaves the normal one showing. The item takes the normal image's content size when
// the image is set (size a nine-slice image first); its children (labels) and its images fade and
// tint with it.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback = nullptr);

  bool init() override;
  bool init(Node* normal, Node* selected, Node* disabled, Callback callback);

  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_.get(); }
  Node* getSelectedImage() const { return selected_.get(); }
  Node* getDisabledImage() const { return disabled_.get(); }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;

 private:
  void replaceImage(RefPtr<Node>& slot, Node* image);
  void updateImagesVisibility();

  RefPtr<Node> normal_;
  RefPtr<Node> selected_;
  RefPtr<Node> disabled_;
};

}  // namespace engine
