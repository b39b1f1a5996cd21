#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
}  // namespace engine
class RummyResult;
class TPSeat;

// The overlay on which a Rummy hand is settled: a row of player tabs, the declared hand of the
// selected player and up to four of his figures ("POINTS", "COINS", "TOTAL"). A tap on a tab
// selects that player; the cross hides the overlay. While visible it takes every touch.
class RummyResultLayer : public engine::LayerColor {
 public:
  static constexpr size_t kMaxFigures = 4;
  static constexpr float kFigureStep = 150;
  static constexpr float kFigureWidth = 140;  // the widest a figure is drawn, within its step
  static constexpr float kMaxTabStep = 170;
  static constexpr float kTabScale = 0.65f, kSelectedTabScale = 1.2f;

  using Figures = std::vector<std::pair<std::string, int64_t>>;

  static RummyResultLayer* create();
  bool init() override;

  void setPlayerAtSeat(int seat, const std::string& name, const std::string& avatar);
  void removePlayer(int seat);
  // hand in group notation, or empty with a one-line message in tags ("DROPPED", "WINNER", ...).
  void addResult(int seat, const std::string& hand, const std::string& tags);
  void setData(int seat, const std::string& name, int64_t value);
  void setScore(int seat, int64_t value);
  void winnerEffect(int seat);
  void selectSeat(int seat);
  void showData(int seat);
  void clearResults();
  void reset();
  void arrangeTabs();

  int getSelectedSeat() const { return selected_; }
  TPSeat* getTab(int seat) const;
  const std::map<int, TPSeat*>& getTabs() const { return tabs_; }
  const Figures* getFigures(int seat) const;
  bool hasResult(int seat) const { return hands_.count(seat) > 0; }
  RummyResult* getHandView() const { return handView_.get(); }
  engine::Label* getValueLabel(size_t i) const { return values_.at(i).get(); }
  engine::Label* getNameLabel(size_t i) const { return names_.at(i).get(); }
  engine::MenuItemSprite* getCloseButton() const { return close_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  void scaleTabs();

  std::map<int, TPSeat*> tabs_;  // children of the overlay
  std::map<int, std::string> hands_;
  std::map<int, std::string> tags_;
  std::map<int, Figures> data_;
  int selected_ = -1;
  engine::RefPtr<RummyResult> handView_;
  std::array<engine::RefPtr<engine::Label>, kMaxFigures> values_;
  std::array<engine::RefPtr<engine::Label>, kMaxFigures> names_;
  engine::RefPtr<engine::MenuItemSprite> close_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touches_;
};
