#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Scale9Sprite;
}  // namespace engine

class TPBetPickerAbstract;

// The Teen Patti action bar along the bottom of the table: pack, chaal or blind, all-in, sideshow
// or show, the accept and decline of a sideshow request, and a bet picker. It knows no rules: the
// table screen decides what is on offer and hears the player's choices through the callbacks.
class TPBottomBar : public engine::Layer {
 public:
  static TPBottomBar* create();
  bool init() override;

  // The sideshow, chaal, blind, pack and show buttons; disabling also hides the picker and puts the
  // chaal button back in place of the all-in button.
  void setEnabled(bool enabled);
  void setShowPossible(bool possible);
  void setSideshowPossible(bool possible);
  void setBlind(bool blind);
  // Only the all-in button, in place of the chaal and blind buttons; false brings them back.
  void setAllInOnly(bool allInOnly);
  void setChaalEnabled(bool enabled);
  void setChaalRange(long long lowest, long long highest);
  // The layout of a sideshow asked of the player, naming who asked.
  void sideshow(const std::string& name);
  void normal();
  void setBetPickerTypeSlider(bool slider);

  TPBetPickerAbstract* getPicker() const { return picker_; }
  void setPickerVisible(bool visible);
  bool isPickerVisible() const;
  bool isBlind() const { return blind_; }
  bool isSliderPicker() const { return slider_; }

  engine::MenuItemSprite* getSideshowButton() const { return sideshowButton_; }
  engine::MenuItemSprite* getShowButton() const { return showButton_; }
  engine::MenuItemSprite* getPackButton() const { return packButton_; }
  engine::MenuItemSprite* getChaalButton() const { return chaalButton_; }
  engine::MenuItemSprite* getBlindButton() const { return blindButton_; }
  engine::MenuItemSprite* getAllInButton() const { return allInButton_; }
  engine::MenuItemSprite* getAcceptButton() const { return acceptButton_; }
  engine::MenuItemSprite* getDeclineButton() const { return declineButton_; }
  engine::Scale9Sprite* getLeftInset() const { return leftInset_; }
  engine::Scale9Sprite* getRightInset() const { return rightInset_; }
  engine::Scale9Sprite* getSideshowInset() const { return sideshowInset_; }
  engine::Label* getRequestLabel() const { return requestLabel_; }

  std::function<void()> packCallback;
  std::function<void()> chaalCallback;  // the chaal and the blind button
  std::function<void()> showCallback;
  std::function<void()> sideshowCallback;
  std::function<void()> acceptCallback;
  std::function<void()> declineCallback;
  std::function<void()> allInCallback;

 private:
  bool buildBackground();
  bool buildButtons();
  engine::MenuItemSprite* makeButton(const std::string& name, bool canDisable, const char* sound,
                                     std::function<void()>* callback);
  void placePicker();

  bool blind_ = true;
  bool slider_ = false;
  bool showPossible_ = false;
  TPBetPickerAbstract* picker_ = nullptr;
  engine::Menu* menu_ = nullptr;
  engine::Scale9Sprite* leftInset_ = nullptr;
  engine::Scale9Sprite* rightInset_ = nullptr;
  engine::Scale9Sprite* sideshowInset_ = nullptr;
  engine::MenuItemSprite* sideshowButton_ = nullptr;
  engine::MenuItemSprite* showButton_ = nullptr;
  engine::MenuItemSprite* packButton_ = nullptr;
  engine::MenuItemSprite* chaalButton_ = nullptr;
  engine::MenuItemSprite* blindButton_ = nullptr;
  engine::MenuItemSprite* allInButton_ = nullptr;
  engine::MenuItemSprite* acceptButton_ = nullptr;
  engine::MenuItemSprite* declineButton_ = nullptr;
  engine::Label* requestLabel_ = nullptr;
};
