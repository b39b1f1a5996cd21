#pragma once

#include "bench/load/Player.h"

namespace quorvin::load {

// Plays Teen Patti blind like a plain player: on his turn a chaal of the stake (now and then twice
// it), sometimes a pack, and a show when two are left; declines every sideshow asked of him.
// Debits: the boot, his chaals, all-ins and shows; credits: his winning in RESULT.
class TeenpattiPlayer final : public Player {
 public:
  using Player::Player;

 private:
  void onGame(const MessagePacket& packet) override;
  void move(const com::quorvinlabs::TeenpattiPacket& turn);
};

}  // namespace quorvin::load
