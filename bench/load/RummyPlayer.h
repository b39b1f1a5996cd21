#pragma once

#include "bench/load/Player.h"
#include "server/tables/rummy/RummyCard.h"
#include "server/tables/rummy/RummyJudge.h"

#include <optional>

namespace quorvin::load {

// Plays points Rummy like a plain player who knows the game well: he keeps his cards in their best
// arrangement, takes the open card when it helps, discards what the arrangement leaves over,
// declares as soon as it is valid, drops a hopeless hand before his first draw, and drops at his
// turn once he wants to leave (the table's own
// player logic, RummyBot, decides each move; this class only speaks the protocol).
// Chips: the coins of his DROP, of a wrong declaration (SHOW or INVALID) and of RESULT.
class RummyPlayer final : public Player {
 public:
  using Player::Player;

 private:
  void onGame(const MessagePacket& packet) override;
  void draw(bool drawn);
  void discard();
  void show();

  std::optional<RummyJudge> judge_;
  RummyCards hand_;
  std::optional<RummyCard> open_;  // the top of the pile, while it is known
  std::optional<RummyCard> deck_;  // the card the deck gives on this turn
  bool everDrew_ = false;
};

}  // namespace quorvin::load
