#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "slots/SymbolMeta.h"

// A slot machine's description, "slots/<name>/meta.plist": the symbol set in order and the
// top-level settings, with their defaults. The reels, the evaluation, the paytable and the par-sheet
// tool all read a machine through this one class.
class SlotMachine {
 public:
  static constexpr const char* kDefaultName = "classic";
  static constexpr const char* kDefaultBonus = "1,2,3,5,10";
  static constexpr std::array<int, 3> kDefaultFreeSpins = {5, 11, 20};
  static constexpr size_t kMaxSymbols = 64;
  static constexpr size_t kMaxNameLength = 64;

  // A name made only of letters, digits and underscores, 1..kMaxNameLength long: the only kind of
  // machine name that goes into a file path.
  static bool isPlainName(std::string_view name);
  // The name to play: `name` when plain, "classic" for an empty one; anything else is logged and
  // replaced by "classic".
  static std::string playableName(const std::string& name);
  static std::string descriptionPath(const std::string& name) { return "slots/" + name + "/meta.plist"; }

  // Reads the description of machine `name` through the engine's file lookup; an unreadable file
  // gives a machine without symbols (logged).
  static SlotMachine load(const std::string& name);
  // The same from a description already read into its root dictionary.
  static SlotMachine fromValueMap(const engine::ValueMap& root);

  const std::string& getTitle() const { return title_; }
  const engine::Vector<SymbolMeta*>& getSymbols() const { return symbols_; }
  const std::string& getBonusSettings() const { return bonus_; }
  const std::array<int, 3>& getFreeSpins() const { return freeSpins_; }
  float getSeparatorY() const { return separatorY_; }
  float getSeparatorCenter() const { return separatorCenter_; }
  float getFrameWidth() const { return frameWidth_; }
  float getFrameHeight() const { return frameHeight_; }
  // The frame name of the first bonus symbol, empty when there is none.
  std::string bonusSymbolName() const;
  // Copies on reel `reel` over all symbols.
  int reelLength(int reel) const;

 private:
  std::string title_;
  engine::Vector<SymbolMeta*> symbols_;
  std::string bonus_ = kDefaultBonus;
  std::array<int, 3> freeSpins_ = kDefaultFreeSpins;
  float separatorY_ = -1.0f;
  float separatorCenter_ = 0.5f;
  float frameWidth_ = 10.0f;
  float frameHeight_ = 10.0f;
};
