#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vector.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "roulette/RRSpot.h"
#include "roulette/Roulette.h"

namespace engine {
class DrawNode;
class Event;
class Label;
class Scale9Sprite;
class Touch;
}  // namespace engine

// The betting layout: the numbers, the outside boxes and the zero area drawn in board space
// (origin bottom-left, 880 x 500), the spots in id order, and the touches that place, add to,
// move and take back the player's chips. It reports through its callbacks and knows nothing of the
// wallet or the network.
class RRBoard : public engine::Node {
 public:
  // Layout in board space.
  static constexpr float W = 880;
  static constexpr float H = 500;
  static constexpr float L = 64;
  static constexpr float R = 832;
  static constexpr float B = 168;
  static constexpr float kNotch = 16;
  static constexpr float CW = (R - L) / 12;
  static constexpr float RH = (H - B) / 3;
  static constexpr float kTouchMargin = 30;  // above the board that still finds a spot

  static RRBoard* create(RouletteGametype type);
  using Node::init;
  bool init(RouletteGametype type);
  ~RRBoard() override;

  RouletteGametype getVariant() const { return type_; }
  const engine::Vector<RRSpot*>& getSpots() const { return spots_; }
  // Null for an id outside the list.
  RRSpot* getSpot(int id) const;
  int getRemoveSpot() const { return static_cast<int>(spots_.size()) - 1; }

  // The spot whose origin is nearest to p (the lowest id among equals); -1 when p is off the board
  // and anywhere is not set.
  int findSpot(const engine::Vec2& p, bool anywhere) const;

  void highlightNumber(int n);
  void clearHighlight();
  void highlightSpot(int id);

  int64_t getTotalPlacedBet() const;
  void setHole(const engine::Vec2& hole) { hole_ = hole; }
  const engine::Vec2& getHole() const { return hole_; }
  // The chip the player places; 0 or less closes betting, which also ends a touch still held.
  void setUserBetAmount(int64_t amount);
  int64_t getUserBetAmount() const { return userBetAmount_; }

  void placeOtherBet(int id, int64_t amount);
  void placeMyBet(int id, int64_t amount, bool playSound);
  // What n returns on the player's stakes.
  int64_t getWinnings(int n) const;
  // Takes the player's chips off every spot that does not cover n (-1: every spot); they fly to the
  // hole over `seconds` when it is positive and vanish at once otherwise.
  void removeBetsExcept(int n, float seconds, bool alsoOthers);
  void clearMyBets();
  void clearOtherBets();
  // Writes every stake of the player into bets by spot id; other entries are left as they are.
  void loadBets(std::map<int, uint64_t>& bets) const;

  engine::Scale9Sprite* getRemoveBox() const { return removeBox_; }
  engine::Label* getRemoveLabel() const { return removeLabel_; }
  engine::DrawNode* getHighlightLayer() const { return highlight_; }
  engine::DrawNode* getLineLayer() const { return lines_; }
  bool isTouching() const { return touchId_ != -1; }

  void onEnter() override;
  void onExit() override;

  std::function<bool(int64_t amount)> onChipsRequest;
  std::function<void(int spot, int64_t amount)> onSpotBetChanged;
  std::function<void()> onDragBegan;
  std::function<void()> onDragMoved;
  std::function<void()> onDragEnded;

  static constexpr int kBaseZ = -1;
  static constexpr int kRemoveBoxZ = 3;

 private:
  void drawLines();
  void addLabels();
  engine::Label* addLabel(const std::string& text, const engine::Vec2& position, float scale, float rotation);
  void addRemoveBox();
  void addSpots(const engine::Vec2& zero, const engine::Vec2& doubleZero);
  void addSpot(int id, const engine::Vec2& origin);
  void fillNumber(int n);

  bool internalTouchBegan(engine::Touch* touch, engine::Event* event);
  void internalTouchMoved(engine::Touch* touch, engine::Event* event);
  void internalTouchEnded(engine::Touch* touch, engine::Event* event);
  void internalTouchCancelled(engine::Touch* touch, engine::Event* event);
  void moveDragTo(const engine::Vec2& p);
  // Reports where the stake ended and returns to idle; a tap on a stake adds a chip when allowed.
  void finishTouch(bool allowTapAdd);

  RouletteGametype type_ = com::quorvinlabs::ROULETTE_EUROPEAN;
  engine::Vector<RRSpot*> spots_;
  engine::DrawNode* highlight_ = nullptr;
  engine::DrawNode* lines_ = nullptr;
  engine::Color4F highlightColor_{0, 1, 0, 0.5f};
  std::array<engine::Vec2, 5> zeroShape_{};
  std::array<engine::Vec2, 5> doubleZeroShape_{};
  engine::Scale9Sprite* removeBox_ = nullptr;
  engine::Label* removeLabel_ = nullptr;
  std::vector<engine::Vec2> labelPositions_;  // the outside-bet labels, in spot order from EVEN
  engine::Vec2 hole_;
  int64_t userBetAmount_ = 0;

  int touchId_ = -1;
  int startSpot_ = -1;
  int dragSpot_ = -1;
  int64_t startStake_ = 0;
  int64_t draggedAmount_ = 0;
  bool moved_ = false;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
