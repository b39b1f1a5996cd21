#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The gallery screens of roulette: the board of each variant with chips, markers and a highlight,
// both wheels spinning, and the table in a betting round and spinning. The art comes with the
// roulette pack: installed under the writable folder's Remote/ as the game reads it, or else as
// the build stages it beside the package.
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
