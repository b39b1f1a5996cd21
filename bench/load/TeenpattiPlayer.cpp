/*
 * Plays one Teen Patti seat by answering the table's broadcasts. Debits and credits are booked
 * from what the table announces, not when a move is sent, so a refused move costs nothing in the
 * count. A turn leads, after a think time, to move, which picks an action by a single random roll;
 * the broadcast of that action then settles the chips and clears the waiting move.
 */
#include "bench/load/TeenpattiPlayer.h"

#include <algorithm>

namespace quorvin::load {

using com::quorvinlabs::TeenpattiPacket;

void TeenpattiPlayer::onGame(const MessagePacket& packet) {
  if (!packet.has_teenpatti()) return;
  const TeenpattiPacket& p = packet.teenpatti();
  const bool mine = p.has_seat() && p.seat() == seat();
  switch (p.command()) {
    case TeenpattiPacket::NEW_ROUND:
      // A round already running when the player hears of it took no boot from him.
      if (p.round_in_progress()) break;
      for (const auto& status : p.status()) {
        if (status.seat() != seat() || !status.playing()) continue;
        // The boot is booked first, because the table's count in the same packet is compared with
        // a total that includes it.
        settle(-static_cast<int64_t>(p.stake()));
        checkChips(static_cast<int64_t>(status.chips()));
      }
      break;
    case TeenpattiPacket::BET:
    case TeenpattiPacket::ALL_IN:
    case TeenpattiPacket::SHOW:
      if (!mine) break;
      settle(-static_cast<int64_t>(p.bet()));
      echoed(p.command());
      break;
    case TeenpattiPacket::FOLD:
    case TeenpattiPacket::SIDESHOW_DECLINE:
      if (mine) echoed(p.command());
      break;
    case TeenpattiPacket::SIDESHOW_REQUEST:
      // The seat that asked pays, while the seat asked has to answer, so the two tests read
      // different fields.
      if (p.request_seat() == seat()) settle(-static_cast<int64_t>(p.bet()));
      if (mine) {
        think([this] {
          MessagePacket decline;
          decline.mutable_teenpatti()->set_command(TeenpattiPacket::SIDESHOW_DECLINE);
          act(decline, TeenpattiPacket::SIDESHOW_DECLINE);
        });
      }
      break;
    case TeenpattiPacket::RESULT:
      for (const auto& result : p.result())
        if (result.seat() == seat()) settle(result.winning());
      break;
    case TeenpattiPacket::TURN:
      if (!mine) break;
      if (waiting()) turnAgain();
      // The whole turn is copied, as the packet does not outlive this handler.
      think([this, turn = p] { move(turn); });
      break;
    default:
      break;
  }
}

void TeenpattiPlayer::move(const TeenpattiPacket& turn) {
  const uint64_t stake = turn.stake();
  // Clamped at 0, since a negative count would become a huge unsigned number.
  const uint64_t held = static_cast<uint64_t>(std::max<int64_t>(chips(), 0));
  const double roll = std::uniform_real_distribution(0.0, 1.0)(random());
  MessagePacket packet;
  TeenpattiPacket& out = *packet.mutable_teenpatti();
  // The roll is cut into bands. With a show allowed: 35% show, 10% fold, 15% double stake, 40%
  // single stake. Without one, the fold takes the first 45%.
  if (turn.allow_show() && roll < 0.35) {
    out.set_command(TeenpattiPacket::SHOW);
    out.set_bet(std::min(2 * stake, held));
  } else if (roll < 0.45) {
    out.set_command(TeenpattiPacket::FOLD);
  } else {
    // Blind: a chaal of the stake to twice the stake; every chip he holds is an all-in.
    const uint64_t chaal = roll < 0.6 ? 2 * stake : stake;
    // At a stake of 100 and a roll of 0.5 the chaal is 200: with 150 chips, or exactly 200, he
    // goes all-in with what he holds; with 201 he bets 200.
    const bool allIn = chaal >= held;
    out.set_command(allIn ? TeenpattiPacket::ALL_IN : TeenpattiPacket::BET);
    out.set_bet(allIn ? held : chaal);
  }
  act(packet, out.command());
}

}  // namespace quorvin::load
