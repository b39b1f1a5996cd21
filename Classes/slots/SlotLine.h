#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/base/Vector.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "slots/Symbol.h"

// One reel: a clipped vertical strip of symbols that spins, slows down, settles on a cell and
// bounces back. `index` is the strip position in the middle row, `offset` the strip's displacement
// from rest, kept within half a cell; five symbols around the index are shown, the rest parked.
class SlotLine : public engine::ClippingRectangleNode {
 public:
  enum State : int {
    kIdle = 0,
    kSpinning = 1,
    kDecelerating = 2,
    kSettling = 3,
    kBouncing = 4,
    kStopping = 5,
  };
  static constexpr float kDefaultPadding = 10;

  static SlotLine* create();
  bool init() override;
  using engine::ClippingRectangleNode::init;

  std::function<void(SlotLine*)> stopCallback;
  void setBonusSound(const std::string& sound) { bonusSound_ = sound; }
  const std::string& getBonusSound() const { return bonusSound_; }

  void add(SymbolMeta* meta);
  void setSize(float width, float height);
  void setPadding(float padding);
  float getPadding() const { return padding_; }
  void moveTo(float offset);
  void moveBy(float delta) { moveTo(offset_ + delta); }
  // Row 0 bottom, 1 middle, 2 top: strip[(row + index - 1) mod n].
  Symbol* symbolAt(int row) const;
  // Reorders the symbols that are not shown; the shown ones keep their places.
  void shuffle();
  void startSpinning(float acceleration, float startSpeed, float topSpeed, bool upwards);
  void stopSpinning(float minimumSpeed, float bounceSpeed, float decelerationTime, float delay);
  int getState() const { return state_; }

  void update(float dt) override;

  const engine::Vector<Symbol*>& getStrip() const { return strip_; }
  int getIndex() const { return index_; }
  float getOffset() const { return offset_; }
  float getSpeed() const { return speed_; }
  float getPitch() const { return pitch_; }
  engine::Size getSymbolSize() const { return engine::Size(symbolWidth_, symbolHeight_); }
  // Sets the strip position in the middle row at rest (tests and tools that lay out a grid).
  void setIndex(int index);
  // Swaps copies of the three symbols (rows 0, 1, 2) into the rows at rest; false, with the strip
  // unchanged from that row on, when it lacks a copy.
  bool arrange(const std::array<const SymbolMeta*, 3>& rows);

 private:
  void settled();

  std::string bonusSound_;
  engine::Vector<Symbol*> strip_;
  std::array<int, 5> shown_{-1, -1, -1, -1, -1};
  int index_ = 0;
  float offset_ = 0;
  float padding_ = kDefaultPadding;
  float reelWidth_ = 0, reelHeight_ = 0;
  float pitch_ = 0;
  float symbolWidth_ = 0, symbolHeight_ = 0;
  float speed_ = 0, acceleration_ = 0, topSpeed_ = 0;
  float minimumSpeed_ = 0, bounceSpeed_ = 0, decelerationTime_ = 0, stopDelay_ = 0;
  float direction_ = -1;
  int state_ = kIdle;
};
