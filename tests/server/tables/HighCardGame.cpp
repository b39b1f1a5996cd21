/*
 * Plays rounds of one card per player for the table tests. A round runs from startRound, which
 * takes the antes and deals, through nextTurn, which asks the contenders one at a time, to finish,
 * which pays the pot and hands the deal to the table. Moves, expired turns and the departure of
 * the player on turn come back through nextTurn, so a round ends in one place. The steps share who
 * is still in, who has acted and whose move counts.
 */
#include "HighCardGame.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvin::server::tables::testing {
namespace {

using com::quorvinlabs::TeenpattiPacket;
constexpr double kTurnSeconds = 10;
constexpr const char* kRanks = "AKQJT98765432";

// Turns the position in kRanks round so that a higher card gives a larger number: 'A' at 0 yields
// 13, 'T' at 4 yields 9, '2' at 12 yields 1. The card must not be empty, as its first character is
// read.
int rankOf(const std::string& card) {
  return 13 - static_cast<int>(std::string(kRanks).find(card[0]));
}

// A negative seat leaves the field unset, for packets such as HAND that name no player.
MessagePacket gamePacket(TeenpattiPacket::Command command, int seat = -1) {
  MessagePacket packet;
  packet.mutable_teenpatti()->set_command(command);
  if (seat >= 0) packet.mutable_teenpatti()->set_seat(seat);
  return packet;
}

class HighCardDealer : public TableDealer {
 public:
  explicit HighCardDealer(DealerContext& table) : table_(table) {}

  void startRound() override {
    std::vector<std::string> deck = highCardDeck();
    table_.random().shuffle(deck);
    contenders_ = table_.roundSeats();
    acted_.clear();
    // One slot per seat of the table, not per contender; an empty string marks a seat that was
    // dealt nothing, and finish skips it.
    cards_.assign(kSeats, "");
    pot_ = 0;
    MessagePacket news = gamePacket(TeenpattiPacket::NEW_ROUND);
    news.mutable_teenpatti()->set_stake(static_cast<uint64_t>(table_.table().stake));
    news.mutable_teenpatti()->set_round_id(table_.random().id());
    table_.sendToAll(news);
    size_t next = 0;
    for (int seat : contenders_) {
      table_.bet(seat, table_.table().stake);
      pot_ += table_.table().stake;
      // Cards leave the top of the shuffled deck in contender order, so a deal can be matched
      // against the shuffle.
      cards_[seat] = deck[next++];
      MessagePacket hand = gamePacket(TeenpattiPacket::HAND);
      hand.mutable_teenpatti()->set_hand(cards_[seat]);
      table_.sendTo(seat, hand);
    }
    nextTurn();
  }

  void playerAction(int seat, const MessagePacket& packet) override {
    if (seat != turn_) return;  // out of turn: nothing a client says changes the round
    const auto command = packet.teenpatti().command();
    if (command != TeenpattiPacket::BET && command != TeenpattiPacket::FOLD) return;
    table_.endTurn(seat);
    if (command == TeenpattiPacket::FOLD) fold(seat);
    acted_.push_back(seat);
    table_.sendToAll(gamePacket(command, seat));
    nextTurn();
  }

  void timer(int) override {}

  void turnExpired(int seat) override {
    fold(seat);
    acted_.push_back(seat);
    nextTurn();
  }

  void playerJoined(int, bool) override {}

  // Once a round is finished turn_ is -1, so a later departure cannot reach finish a second time.
  void playerLeft(int seat) override {
    fold(seat);
    if (seat == turn_) nextTurn();
  }

 private:
  void fold(int seat) { contenders_.erase(std::remove(contenders_.begin(), contenders_.end(), seat), contenders_.end()); }

  // Searches from the first contender every time. With seats 0, 2 and 3 in and 0 done, seat 2 is
  // asked; when all have acted, or fewer than two remain, the round finishes. Clearing turn_ first
  // makes playerAction ignore moves that arrive after the last turn.
  void nextTurn() {
    turn_ = -1;
    if (contenders_.size() >= 2) {
      for (int seat : contenders_) {
        if (std::find(acted_.begin(), acted_.end(), seat) != acted_.end()) continue;
        turn_ = seat;
        MessagePacket turn = gamePacket(TeenpattiPacket::TURN, seat);
        turn.mutable_teenpatti()->set_duration(static_cast<int>(kTurnSeconds));
        table_.sendToAll(turn);
        table_.startTurn(seat, kTurnSeconds);
        return;
      }
    }
    finish();
  }

  void finish() {
    MessagePacket result = gamePacket(TeenpattiPacket::RESULT);
    int winner = -1;
    for (int seat : contenders_) {
      // Strictly greater, so of two equal ranks the earlier contender takes the whole pot; suits
      // do not count.
      if (winner < 0 || rankOf(cards_[seat]) > rankOf(cards_[winner])) winner = seat;
    }
    std::string deal;
    for (int seat = 0; seat < kSeats; ++seat) {
      // Players who folded stay in the deal and the result, because their cards did leave the
      // deck.
      if (cards_[seat].empty()) continue;
      if (!deal.empty()) deal += " ";
      deal += std::to_string(seat) + ":" + cards_[seat];
      auto* entry = result.mutable_teenpatti()->add_result();
      entry->set_seat(seat);
      entry->set_hand(cards_[seat]);
      entry->set_winning(seat == winner ? pot_ : 0);
    }
    if (winner >= 0) table_.win(winner, pot_);
    table_.sendToAll(result);
    table_.endRound(deal);
  }

  DealerContext& table_;
  std::vector<int> contenders_;
  std::vector<int> acted_;
  std::vector<std::string> cards_;
  int64_t pot_ = 0;
  int turn_ = -1;
};

// Stays on every turn of its own seat.
class StayingBot : public BotStrategy {
 public:
  std::optional<MessagePacket> react(int seat, const MessagePacket& received, const DealerContext&) override {
    if (!received.has_teenpatti() || received.teenpatti().command() != TeenpattiPacket::TURN) return std::nullopt;
    if (received.teenpatti().seat() != seat) return std::nullopt;
    return gamePacket(TeenpattiPacket::BET);
  }
};

}  // namespace

std::vector<std::string> highCardDeck() {
  std::vector<std::string> deck;
  for (char suit : std::string("shdc")) {
    for (const char* rank = kRanks; *rank; ++rank) deck.push_back(std::string{*rank, suit});
  }
  return deck;
}

GameRules highCardGame() {
  GameRules rules;
  rules.name = "teenpatti";
  rules.variants = 8;
  rules.variantField = VariantField::Teenpatti;
  rules.defaultStake = 100;
  rules.minimumBalance = [](int64_t stake) { return stake; };
  rules.makeDealer = [](DealerContext& table) { return std::make_unique<HighCardDealer>(table); };
  rules.makeBot = [] { return std::make_unique<StayingBot>(); };
  return rules;
}

}  // namespace quorvin::server::tables::testing
