#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The gallery screens of the card table, with canned players: a Teen Patti table mid-round (bets
// flying to the pot, a turn ring running, a chat bubble, a winner sparkle, a status bubble) and a
// Rummy table with the rack, the deck and discard pile and the joker side card. Each fills a
// screen that the gallery made, so that the table is seen as a player sees it.
class CardTableGallery {
 public:
  static constexpr const char* kTeenPatti = "teenpatti_table";
  static constexpr const char* kRummy = "rummy_table";

  // The screens' names, in the order the gallery's index lists them.
  static const std::vector<std::string>& names();
  // Adds the named table to `screen`; false for a name that is not one of these screens or when
  // the table art is missing.
  static bool populate(const std::string& name, engine::Scene* screen);
};
