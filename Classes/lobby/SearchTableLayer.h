/*
 * Declares a dialog layer that is set up in two stages. create builds the widgets from a card's
 * action; the caller then supplies the key, the multiplier and the stakes. The selection methods
 * work on those values and on the widgets, which exist only once init has succeeded. Touch input
 * is live only between onEnter and onExit.
 */
#pragma once

#include <string>
#include <vector>

#include "com/quorvinlabs/lobby2.pb.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItem;
class MenuItemSprite;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// The "FIND A TABLE" dialog of a FILTER_GAME card: a slider over the server's stakes, the chips the
// chosen one needs against the wallet, and TAKE SEAT (the game launch with the stake as an
// argument) or BUY CHIPS. While it is shown no touch reaches the screen beneath.
class SearchTableLayer : public engine::LayerColor {
 public:
  using CardAction = com::quorvinlabs::LobbyPacket2_CardAction;

  static SearchTableLayer* create(const CardAction& action);

  using engine::LayerColor::init;
  // Without the using line above, this overload would hide the base class's own init functions.
  bool init(const CardAction& action);

  void setBootKey(const std::string& key);
  void addOption(long value);
  // Only stores the value; the affordability shown is not worked out again until the next
  // selectOption. Set before addOption, it already counts for the first check.
  void setMultiplier(int multiplier) { multiplier_ = multiplier; }
  void selectOption(int index);
  void processPoint(const engine::Vec2& point);
  void searchClicked();
  void buyClicked();

  // searchClicked changes this action: its type becomes GAME and the stake is appended.
  const CardAction& getAction() const { return action_; }
  const std::string& getBootKey() const { return bootKey_; }
  const std::vector<long>& getOptions() const { return options_; }
  int getSelected() const { return selected_; }
  int getMultiplier() const { return multiplier_; }

  // These getters lend raw pointers; the layer's RefPtr members keep the references.
  engine::Scale9Sprite* getPanel() const { return panel_.get(); }
  engine::Label* getTitle() const { return title_.get(); }
  engine::Scale9Sprite* getInset() const { return inset_.get(); }
  engine::Label* getOptionName() const { return optionName_.get(); }
  engine::Label* getAmount() const { return amount_.get(); }
  engine::Sprite* getCoin() const { return coin_.get(); }
  engine::Scale9Sprite* getSliderBackground() const { return sliderBackground_.get(); }
  engine::ProgressTimer* getFill() const { return fill_.get(); }
  engine::Sprite* getKnob() const { return knob_.get(); }
  engine::Sprite* getArrow() const { return arrow_.get(); }
  engine::MenuItemSprite* getTakeSeat() const { return takeSeat_.get(); }
  engine::MenuItemSprite* getBuyChips() const { return buyChips_.get(); }
  engine::MenuItem* getClose() const { return close_.get(); }
  engine::Label* getWarning() const { return warning_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  // Both this and step() measure fill_'s current box, so they need a finished init.
  float fillLeft() const;
  float step() const;
  void placeOptionName();

  CardAction action_;
  // Sent as the argument's key unless setBootKey replaces it.
  std::string bootKey_ = "amount";
  std::vector<long> options_;
  // An index into options_, kept in range by selectOption; searchClicked relies on that and checks
  // only for an empty list.
  int selected_ = 0;
  int multiplier_ = 1;
  // The room beside BUY CHIPS, measured once in init; selectOption shrinks the warning to fit it.
  float warningWidth_ = 0;

  engine::RefPtr<engine::Scale9Sprite> panel_;
  engine::RefPtr<engine::Label> title_;
  engine::RefPtr<engine::Scale9Sprite> inset_;
  engine::RefPtr<engine::Label> optionName_;
  engine::RefPtr<engine::Sprite> coin_;
  engine::RefPtr<engine::Label> amount_;
  engine::RefPtr<engine::Scale9Sprite> sliderBackground_;
  engine::RefPtr<engine::ProgressTimer> fill_;
  engine::RefPtr<engine::Sprite> knob_;
  engine::RefPtr<engine::Sprite> arrow_;
  engine::RefPtr<engine::MenuItemSprite> takeSeat_;
  engine::RefPtr<engine::MenuItemSprite> buyChips_;
  engine::RefPtr<engine::MenuItem> close_;
  engine::RefPtr<engine::Label> warning_;
  // Null while the layer is not on stage.
  engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
