#pragma once

#include <array>
#include <string>

#include "engine/base/RefPtr.h"
#include "slots/SlotBonusLayer.h"

namespace engine {
class Label;
class MenuItemSprite;
class Ref;
class Sprite;
}  // namespace engine

// The lucky-bag round: five bags on five tables, each hiding a shuffled prize multiplier; the
// player picks one and wins multiplier x bet.
class BagBonusLayer : public SlotBonusLayer {
 public:
  static constexpr std::array<int, 5> kDefaultMultipliers = {2, 5, 1, 3, 10};

  static BagBonusLayer* create(uint64_t bet, const std::string& settings);
  using engine::Layer::init;
  bool init(uint64_t bet, const std::string& settings);

  void bagClicked(engine::Ref* sender, int index);

  const std::array<int, 5>& getMultipliers() const { return multipliers_; }
  engine::MenuItemSprite* getBag(int i) const { return bags_[i].get(); }
  engine::Label* getPrizeLabel(int i) const { return prizes_[i].get(); }
  bool isPicked() const { return picked_; }

 private:
  std::array<int, 5> multipliers_ = kDefaultMultipliers;
  std::array<engine::RefPtr<engine::MenuItemSprite>, 5> bags_;
  std::array<engine::RefPtr<engine::Sprite>, 5> tables_;
  std::array<engine::RefPtr<engine::Label>, 5> prizes_;
  bool picked_ = false;
};
