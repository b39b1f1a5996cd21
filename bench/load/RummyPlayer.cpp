/*
 * Turns Rummy messages into calls on RummyBot and its answers back into moves. A new round sets
 * the judge and the open card, HAND fills the cards, and each turn runs as a chain: draw, then
 * discard, which either throws a card or declares, and a declaration is followed by show. Think
 * times separate the steps, so each one checks again that the state it needs is there.
 */
#include "bench/load/RummyPlayer.h"

#include "server/tables/rummy/RummyBot.h"

#include <algorithm>

namespace quorvin::load {

using com::quorvinlabs::RummyPacket;

void RummyPlayer::onGame(const MessagePacket& packet) {
  if (!packet.has_rummy()) return;
  const RummyPacket& p = packet.rummy();
  const bool mine = p.has_seat() && p.seat() == seat();
  switch (p.command()) {
    case RummyPacket::NEW_ROUND:
      if (auto cut = RummyCard::parse(p.joker())) judge_ = RummyJudge::forCutCard(*cut);
      open_ = RummyCard::parse(p.discard());
      everDrew_ = false;
      hand_.clear();
      break;
    case RummyPacket::HAND:
      hand_ = parseRummyCards(p.hand()).value_or(RummyCards{});
      break;
    case RummyPacket::TURN:
      if (!mine) break;
      if (waiting()) turnAgain();
      deck_ = RummyCard::parse(p.deck());
      // The flag is copied because the packet is gone by the time the move runs.
      think([this, drawn = p.drawn()] { draw(drawn); });
      break;
    case RummyPacket::DRAW_DECK:
    case RummyPacket::DRAW_DISCARD:
      if (p.command() == RummyPacket::DRAW_DISCARD) open_.reset();  // the card below is not told
      if (mine) echoed(p.command());
      break;
    case RummyPacket::DISCARD:
      open_ = RummyCard::parse(p.discard());
      if (mine) echoed(p.command());
      break;
    case RummyPacket::DECLARE:
      // When everyone is declaring, is_me_declaring decides instead of the seat, and there is no
      // move of this player's to be echoed; otherwise the broadcast answers his own DECLARE.
      if (p.is_everyone_declaring() ? p.is_me_declaring() : mine) {
        if (!p.is_everyone_declaring()) echoed(p.command());
        think([this] { show(); });
      }
      break;
    case RummyPacket::SHOW:
      if (!mine) break;
      echoed(p.command());
      if (p.has_valid() && !p.valid()) settle(p.coins());  // a wrong declaration is charged at once
      break;
    case RummyPacket::INVALID:
      if (mine) settle(p.coins());
      break;
    case RummyPacket::DROP:
      if (!mine) break;
      echoed(p.command());
      settle(p.coins());
      break;
    case RummyPacket::RESULT:
      for (const auto& score : p.scores())
        if (score.seat() == seat() && score.has_coins()) settle(score.coins());
      break;
    default:
      break;
  }
}

void RummyPlayer::draw(bool drawn) {
  // No judge exists until a round's joker has been parsed, and the bot can't judge a hand without
  // one.
  if (!judge_) return;
  // A turn that comes with the card already drawn goes straight to the discard, or the hand would
  // grow by a second card.
  if (drawn) return discard();
  const RummyBot bot(*judge_);
  MessagePacket packet;
  RummyPacket& move = *packet.mutable_rummy();
  // A player who wants to leave drops his hand rather than walk out of it.
  if (draining() || (!everDrew_ && bot.shouldDrop(hand_)) || (!open_ && !deck_)) {
    // Reached when he wants to leave, when the bot gives up a hand that has not drawn yet, or when
    // neither the open card nor the deck's card is known and there is nothing to draw.
    move.set_command(RummyPacket::DROP);
    return act(packet, RummyPacket::DROP);
  }
  // At least one of the two cards is known here. Without a deck card the open one is taken
  // unasked; with both, the bot chooses.
  const bool takeOpen = open_ && (!deck_ || bot.shouldTakePile(hand_, *open_));
  move.set_command(takeOpen ? RummyPacket::DRAW_DISCARD : RummyPacket::DRAW_DECK);
  // The card joins the hand at once, without waiting for the broadcast, so that discard finds 14
  // cards.
  hand_.push_back(takeOpen ? *open_ : *deck_);
  everDrew_ = true;
  act(packet, move.command());
  think([this] { discard(); });
}

void RummyPlayer::discard() {
  // Fourteen cards are a hand with its drawn card. Any other count, such as a hand cleared by a
  // new round during the think time, means this step no longer applies.
  if (!judge_ || hand_.size() != 14) return;
  const RummyBot::Play play = RummyBot(*judge_).play(hand_);
  // Only the first equal card goes, so a duplicate stays in the hand that show arranges later.
  hand_.erase(std::find(hand_.begin(), hand_.end(), play.discard));
  MessagePacket packet;
  RummyPacket& move = *packet.mutable_rummy();
  move.set_command(play.declare ? RummyPacket::DECLARE : RummyPacket::DISCARD);
  move.set_discard(play.discard.code());
  act(packet, move.command());
}

void RummyPlayer::show() {
  if (!judge_) return;
  MessagePacket packet;
  RummyPacket& move = *packet.mutable_rummy();
  move.set_command(RummyPacket::SHOW);
  move.set_hand(writeRummyGroups(RummyBot(*judge_).arrange(hand_)));
  act(packet, RummyPacket::SHOW);
}

}  // namespace quorvin::load
