#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The gallery screens of roulette: the board of each variant with chips, markers and a highlight,
// and the wheels spinning to a number. The art comes with the roulette pack, read from the
// writable folder's Remote/ as the game reads it (run with --data-dir where the pack is unpacked).
class RouletteGallery {
 public:
  static constexpr const char* kEuropeanBoard = "roulette_board_european";
  static constexpr const char* kAmericanBoard = "roulette_board_american";
  static constexpr const char* kWheels = "roulette_wheels";
  static constexpr const char* kTable = "roulette_table";
  static constexpr const char* kTableWheel = "roulette_table_wheel";

  static const std::vector<std::string>& names();
  // Adds the named screen's nodes; false for another name or when the roulette art is missing.
  static bool populate(const std::string& name, engine::Scene* screen);
};
