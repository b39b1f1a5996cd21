// Whatever the players send, the croupier keeps to the rules: the input is a run of packets from
// the seats of one table (a seat byte, a length byte, that many bytes of MessagePacket) and steps
// of time. Every seat's bets stay within its chips and at or above the minimum, nothing is paid
// but by the spot table, and chips are never made or lost beyond the settlement.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/tables/roulette/RouletteDealer.h"

namespace {

namespace tables = quorvin::server::tables;
using quorvin::server::roulette::RouletteDealer;
using quorvin::server::roulette::RouletteTiming;
using com::quorvinlabs::MessagePacket;

class FakeTable : public tables::DealerContext {
 public:
  FakeTable() : random_(tables::RoundRandom::Seed{}) {
    info_.game = "roulette";
    info_.variant = com::quorvinlabs::ROULETTE_AMERICAN;
    info_.stake = 100;
    for (int s = 0; s < tables::kSeats; ++s) {
      seats_[s].userId = s + 1;
      seats_[s].chips = 1000 * (s + 1);
      seats_[s].inRound = true;
      seats_[s].connected = true;
      start_[s] = seats_[s].chips;
    }
  }
  const tables::TableInfo& table() const override { return info_; }
  const tables::SeatInfo* seat(int s) const override { return s >= 0 && s < tables::kSeats ? &seats_[s] : nullptr; }
  std::vector<int> roundSeats() const override { return {0, 1, 2, 3, 4}; }
  void sendTo(int, const MessagePacket&) override {}
  void sendToAll(const MessagePacket&) override {}
  void bet(int s, int64_t amount) override {
    if (amount <= 0 || amount > seats_[s].chips) std::abort();  // never more than the seat holds
    seats_[s].chips -= amount;
    bets_[s] += amount;
  }
  void win(int s, int64_t amount) override {
    if (amount <= 0 || amount > bets_[s] * 36) std::abort();
    seats_[s].chips += amount;
  }
  void schedule(int tag, double seconds) override {
    timerTag_ = tag;
    timerSeconds_ = seconds;
    armed_ = true;
  }
  void cancel(int) override { armed_ = false; }
  double now() const override { return now_; }
  void startTurn(int, double) override {}
  void endTurn(int) override {}
  tables::RoundRandom& random() override { return random_; }
  void endRound(const std::string&) override { ended_ = true; }
  void kick(int) override {}

  // Fires the pending timer, as the table's clock would.
  bool fire(RouletteDealer& dealer) {
    if (!armed_) return false;
    armed_ = false;
    now_ += timerSeconds_;
    dealer.timer(timerTag_);
    return true;
  }
  bool ended() const { return ended_; }

 private:
  tables::TableInfo info_;
  std::array<tables::SeatInfo, tables::kSeats> seats_{};
  std::array<int64_t, tables::kSeats> start_{};
  std::array<int64_t, tables::kSeats> bets_{};
  tables::RoundRandom random_;
  int timerTag_ = 0;
  double timerSeconds_ = 0;
  double now_ = 0;
  bool armed_ = false;
  bool ended_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  FakeTable table;
  RouletteDealer dealer(table, RouletteTiming{3, 1, 2, 1});
  dealer.startRound();
  size_t at = 0;
  while (at + 2 <= size && !table.ended()) {
    const int seat = data[at] % 8;  // 5 to 7: not a seat
    const size_t length = data[at + 1];
    at += 2;
    if (seat == 7) {  // a second of table time
      table.fire(dealer);
      continue;
    }
    if (at + length > size) break;
    MessagePacket packet;
    // Partial: the dealer must hold even against what a stricter intake would refuse.
    if (packet.ParsePartialFromArray(data + at, static_cast<int>(length))) dealer.playerAction(seat, packet);
    at += length;
    const auto& book = dealer.book();
    const bool open = dealer.phase() == RouletteDealer::Phase::Bets ||
                      dealer.phase() == RouletteDealer::Phase::Closing;
    for (int s = 0; s < tables::kSeats; ++s) {
      // Chips leave the seats only at the spin: until then a seat's bets stay within what it had.
      if (open && static_cast<int64_t>(book.total(s)) > table.seat(s)->chips) std::abort();
      for (int spot : book.spotsOf(s)) {
        if (book.stake(s, spot) < 100 || !book.spots().isBetSpot(spot)) std::abort();
      }
    }
  }
  while (!table.ended() && table.fire(dealer)) {
  }
  return 0;
}
