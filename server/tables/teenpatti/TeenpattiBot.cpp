/*
 * Keeps a running picture of the round for one seat and answers when that seat has something to
 * decide. Each Teen Patti packet first goes through follow, which updates view_; react then checks
 * whether that packet calls for a decision and, if so, passes the view to Bot::decide and wraps
 * the answer. The view lives from packet to packet, so packets must be fed in the order they were
 * sent.
 */
#include "server/tables/teenpatti/TeenpattiBot.h"

#include "server/tables/teenpatti/Variant.h"

namespace quorvin::server::teenpatti {

using com::quorvinlabs::TeenpattiPacket;

namespace {

std::optional<Hand> parseHand(const std::string& text) {
  // Expects two characters per card with commas between, as in "xx,yy,zz": cards start at 0, 3 and
  // 6, commas sit at 2 and 5, eight characters in all. Any other shape, or one unreadable card,
  // gives no hand at all.
  if (text.size() != 8 || text[2] != ',' || text[5] != ',') return std::nullopt;
  const auto a = Card::parse(text.substr(0, 2)), b = Card::parse(text.substr(3, 2)), c = Card::parse(text.substr(6, 2));
  if (!a || !b || !c) return std::nullopt;
  return Hand{*a, *b, *c};
}

}  // namespace

void TeenpattiBot::follow(int seat, const TeenpattiPacket& p, const tables::DealerContext& table) {
  const bool mine = p.seat() == seat;
  switch (p.command()) {
    case TeenpattiPacket::NEW_ROUND: {
      const int variant = table.table().variant;
      // Starting from a fresh view keeps the last round's cards, turn and sideshow flags from
      // leaking into this one.
      view_ = Bot::View{};
      view_.variant = isVariant(variant) ? static_cast<Variant>(variant) : Variant::Classic;
      // Clamped while still signed, since a negative stake cast to unsigned would become a huge
      // boot; 0 or less becomes 1.
      view_.boot = static_cast<uint64_t>(std::max<int64_t>(table.table().stake, 1));
      view_.stake = p.stake();
      if (p.has_hukam())
        if (const auto hukam = Card::parse(p.hukam())) view_.hukamRank = hukam->rank();
      for (const auto& status : p.status()) {
        if (status.seat() != seat) continue;
        view_.playing = status.playing();
        view_.seen = status.seen();
      }
      break;
    }
    case TeenpattiPacket::HAND:
      view_.hand = parseHand(p.hand());
      break;
    case TeenpattiPacket::TURN:
      // Assigned rather than only set, so another seat's turn also clears a turn of ours.
      view_.turn = mine;
      view_.stake = p.stake();
      view_.showAllowed = p.allow_show();
      view_.sideshowAllowed = p.allow_sideshow();
      break;
    case TeenpattiPacket::SEEN:
      if (mine) view_.seen = true;
      break;
    case TeenpattiPacket::FOLD:
      if (mine) view_.playing = view_.turn = false;
      break;
    case TeenpattiPacket::BET:
    case TeenpattiPacket::ALL_IN:
    case TeenpattiPacket::SHOW:
      if (mine) view_.turn = false;
      break;
    case TeenpattiPacket::SIDESHOW_REQUEST:
      // Here seat() is the player asked and request_seat() the one asking, whose turn ends with
      // the request.
      view_.askedForSideshow = mine;
      if (p.request_seat() == seat) view_.turn = false;
      break;
    case TeenpattiPacket::SIDESHOW_DECLINE:
      view_.askedForSideshow = false;
      break;
    case TeenpattiPacket::SIDESHOW_RESULT:
      view_.askedForSideshow = false;
      for (const auto& entry : p.result())
        if (entry.seat() == seat && entry.winning() <= 0) view_.playing = false;
      break;
    case TeenpattiPacket::RESULT:
      view_.playing = view_.turn = false;
      break;
    default:
      break;
  }
}

std::optional<tables::MessagePacket> TeenpattiBot::react(int seat, const tables::MessagePacket& received,
                                                         const tables::DealerContext& table) {
  if (!received.has_teenpatti()) return std::nullopt;
  const TeenpattiPacket& p = received.teenpatti();
  // Must come before the prompt test, which reads the turn and sideshow flags this packet may just
  // have changed.
  follow(seat, p, table);
  // A bot acts on its turn, on its own look at its cards during it, and on a sideshow asked of it.
  const bool prompt = (p.command() == TeenpattiPacket::TURN && view_.turn) ||
                      (p.command() == TeenpattiPacket::SEEN && p.seat() == seat && view_.turn) ||
                      (p.command() == TeenpattiPacket::SIDESHOW_REQUEST && view_.askedForSideshow);
  if (!prompt) return std::nullopt;
  // Chips are refreshed only when a decision is due; a negative balance counts as 0.
  if (const tables::SeatInfo* info = table.seat(seat)) view_.chips = static_cast<uint64_t>(std::max<int64_t>(info->chips, 0));
  const auto decision = Bot::decide(view_, random_);
  if (!decision) return std::nullopt;
  tables::MessagePacket packet;
  *packet.mutable_teenpatti() = *decision;
  return packet;
}

}  // namespace quorvin::server::teenpatti
