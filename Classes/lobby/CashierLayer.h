#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Scale9Sprite;
class Sprite;
}  // namespace engine

class QVListLayer;

// The cashier overlay: the store's chip packs, most expensive first, with their chips, prices and
// value badges, a buy button, and the timed-bonus card on the left.
class CashierLayer : public engine::Layer {
 public:
  static constexpr const char* kLoadKey = "load-products";
  static constexpr const char* kTimerKey = "update-bonus";
  static constexpr float kRowHeight = 84;
  static constexpr float kCornerSize = 60;
  static constexpr int64_t kCornerChips = 1000;

  static CashierLayer* create();

  // The hidden four-corner gesture that adds chips: off unless a developer build turns it on
  // (QUORVIN_DEVELOPER_CORNER_CHIPS), since it mints currency.
  static void setCornerChipsEnabled(bool enabled);
  static bool isCornerChipsEnabled();

  bool init() override;

  void loadProducts(float dt);
  void createBonusCard();
  void updateTimer(float dt);
  void selectItem(int index);
  void buyBtnClicked(engine::Ref* sender);
  void crossClicked(engine::Ref* sender);
  void checkHack(const engine::Vec2& point);

  QVListLayer* getList() const { return list_.get(); }
  engine::MenuItemSprite* getBuyButton() const { return buy_.get(); }
  engine::MenuItemSprite* getCloseButton() const { return close_.get(); }
  engine::Scale9Sprite* getBonusCard() const { return bonusCard_.get(); }
  engine::Label* getCountdown() const { return countdown_.get(); }
  const std::vector<std::string>& getProductIds() const { return productIds_; }
  // The value badge of each list item, in list order.
  const std::vector<engine::RefPtr<engine::Label>>& getBadges() const { return badges_; }
  int getCornerCount() const { return corner_; }

  void onEnter() override;
  void onExit() override;

 private:
  void placeBadges(double widestPrice);
  void fitChipLabels();
  void bonusTouched();
  bool bonusReady() const;
  void setCountdownText();
  void setBuyingEnabled(bool enabled);

  engine::Size window_;
  engine::RefPtr<engine::Sprite> background_;
  engine::RefPtr<engine::Label> title_;
  engine::RefPtr<engine::MenuItemSprite> close_;
  engine::RefPtr<engine::MenuItemSprite> buy_;
  engine::RefPtr<QVListLayer> list_;
  std::vector<std::string> productIds_;
  std::vector<engine::RefPtr<engine::Label>> badges_;
  std::vector<double> badgePrices_;
  std::vector<int64_t> badgeChips_;
  std::vector<engine::RefPtr<engine::Label>> chipLabels_;
  std::vector<engine::RefPtr<engine::Label>> priceLabels_;
  engine::RefPtr<engine::Scale9Sprite> bonusCard_;
  engine::RefPtr<engine::Label> countdown_;
  double remaining_ = 0;
  std::vector<engine::RefPtr<engine::EventListenerCustom>> listeners_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
  int corner_ = 0;
};
