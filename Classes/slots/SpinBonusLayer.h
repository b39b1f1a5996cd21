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

// The jackpot wheel: twelve sectors (four prizes twice, respin twice, jackpot twice). A prize
// sector pays value x bet; the third jackpot pays the jackpot multiplier x bet.
class SpinBonusLayer : public SlotBonusLayer {
 public:
  static constexpr int kSectors = 12;
  static constexpr int kRespin = -1;
  static constexpr int kJackpot = -2;

  static SpinBonusLayer* create(uint64_t bet, const std::string& settings);
  using engine::Layer::init;
  bool init(uint64_t bet, const std::string& settings);

  // Sector values: a multiplier, kRespin or kJackpot; the jackpot multiplier.
  static std::array<int, kSectors> sectorsFor(const std::string& settings, int& jackpot);
  // The sector under the arrow for a wheel turned by `degrees` (whole degrees).
  static int sectorAt(int degrees);
  // The turn that brings a whole-degree rotation onto the nearest multiple of 30.
  static int snapCorrection(int degrees);

  void spinMeClicked(engine::Ref* sender);
  void checkWheel();
  // Spins towards a given draw u (0..360) instead of a random one (tests).
  void spinWith(int u);

  const std::array<int, kSectors>& getSectors() const { return sectors_; }
  int getJackpot() const { return jackpot_; }
  int getJackpotCount() const { return jackpotCount_; }
  engine::Sprite* getWheel() const { return wheel_.get(); }
  engine::Sprite* getBrightDuck(int i) const { return bright_[i].get(); }
  engine::MenuItemSprite* getSpinButton() const { return spinButton_.get(); }

 private:
  void finish(uint64_t amount, float delay);

  std::array<int, kSectors> sectors_{};
  int jackpot_ = 1000;
  int jackpotCount_ = 0;
  bool paid_ = false;
  engine::RefPtr<engine::Sprite> wheel_;
  engine::RefPtr<engine::Sprite> arrow_;
  engine::RefPtr<engine::MenuItemSprite> spinButton_;
  std::array<engine::RefPtr<engine::Sprite>, 3> dark_;
  std::array<engine::RefPtr<engine::Sprite>, 3> bright_;
  std::array<engine::RefPtr<engine::Label>, kSectors> labels_;
  engine::RefPtr<engine::Label> jackpotLabel_;
};
