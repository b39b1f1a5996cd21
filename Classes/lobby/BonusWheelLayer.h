#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Node;
class Ref;
class Sprite;
}  // namespace engine

// The daily bonus wheel: a full-screen overlay whose wheel rises from below; one spin pays the
// sector's prize plus 500 chips per day of the daily streak, shown as two rows and a total.
class BonusWheelLayer : public engine::Layer {
 public:
  static constexpr std::array<int, 12> kPrizes = {200, 5000, 500, 1100, 700, 900, 500, 1100, 700, 900, 1900, 12000};
  static constexpr int kReturnBonus = 500;
  static constexpr float kRaise = 250;  // the container rises by its height less this

  // previousBonusDay is the day of the last daily bonus as it was before the main menu recorded
  // today (-1 for none): the streak is decided by it.
  static BonusWheelLayer* create(int previousBonusDay);

  using engine::Layer::init;
  bool init(int previousBonusDay);

  void spinBtnClicked(engine::Ref* sender);
  void crossClicked(engine::Ref* sender);
  void showResults();
  void addRow(const std::string& icon, const std::string& title, const std::string& text, int64_t amount, float delay);

  // The wheel's whole-degree rotation after the snap to the nearest sector edge, and its sector.
  static int snapped(int rotation);
  static int sectorAt(int rotation);

  engine::Node* getContainer() const { return container_.get(); }
  engine::Sprite* getWheel() const { return wheel_.get(); }
  engine::MenuItemSprite* getSpinButton() const { return spin_.get(); }
  engine::MenuItemSprite* getCloseButton() const { return close_.get(); }
  engine::Label* getTotalLabel() const { return totalValue_.get(); }
  engine::Label* getSectorLabel(int i) const { return labels_.at(static_cast<size_t>(i)).get(); }
  int getRowCount() const { return rows_; }
  uint64_t getTotal() const { return total_; }
  int getRotationDegrees() const { return rotation_; }

  void onEnter() override;
  void onExit() override;

 private:
  engine::Size window_;
  int previousDay_ = -1;
  engine::RefPtr<engine::Sprite> background_;
  engine::RefPtr<engine::Label> title_;
  engine::RefPtr<engine::Node> container_;
  engine::RefPtr<engine::Sprite> wheel_;
  engine::RefPtr<engine::Sprite> stopper_;
  engine::RefPtr<engine::MenuItemSprite> close_;
  engine::RefPtr<engine::MenuItemSprite> spin_;
  std::array<engine::RefPtr<engine::Label>, 12> labels_;
  int rows_ = 0;
  uint64_t total_ = 0;
  int rotation_ = 0;
  bool spun_ = false;
  engine::RefPtr<engine::Label> totalCaption_;
  engine::RefPtr<engine::Sprite> coin_;
  engine::RefPtr<engine::Label> totalValue_;
  engine::RefPtr<engine::Sprite> line_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
