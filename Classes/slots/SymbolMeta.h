#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

// One symbol of a slot machine as its description gives it: the picture, the special role, how
// many copies stand on each of the five reels and what 1..5 in a row pay (times the line bet).
class SymbolMeta : public engine::Ref {
 public:
  static constexpr int kReels = 5;
  // More copies than this on one reel are clamped: a strip is a row of nodes.
  static constexpr int kMaxCount = 500;
  // The minimum count of a symbol that never pays on a line.
  static constexpr int kNeverPays = 6;

  static SymbolMeta* create(const engine::ValueMap& data);

  ~SymbolMeta() override = default;
  virtual std::string getFrameName() const;

  bool init(const engine::ValueMap& data);
  bool initWithData(const engine::ValueMap& data);

  // winnings[n - 1] for n in 1..5; 0 (and a logged assertion) outside.
  int getWinning(int n) const;
  // counts[reel] for reel in 0..4; 0 (and a logged assertion) outside.
  int count(int reel) const;
  // The smallest n whose multiplier is not 0; kNeverPays when all are 0.
  int getMinimumCountToWin() const { return minimumCount_; }
  const std::string& getSpecial() const { return special_; }
  bool isWild() const { return wild_; }
  bool isScatter() const { return scatter_; }
  bool isBonus() const { return bonus_; }
  // Wild, scatter and bonus symbols never pay as themselves.
  bool isOrdinary() const { return !wild_ && !scatter_ && !bonus_; }

  // Plain decimal parsing: leading blanks, then leading digits; anything else reads as 0. Values
  // beyond the 32-bit range are clamped.
  static int parseInteger(const std::string& text);

 private:
  std::string frameName_;
  std::array<int32_t, kReels> winnings_{};
  std::array<int32_t, kReels> counts_{};
  std::string special_;
  int minimumCount_ = kNeverPays;
  bool wild_ = false;
  bool scatter_ = false;
  bool bonus_ = false;
};
