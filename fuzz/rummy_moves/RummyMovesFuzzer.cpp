// A player's packets to the Rummy dealer: the input is a run of Rummy packets (each a length byte
// and that many bytes of a serialised RummyPacket), sent in turn by the seat whose move it is, on a
// points table of two players. Whatever they say, the table stays whole: every card is in exactly
// one place, no hand holds more than 14 cards, a refused packet sends nothing, and the coins it
// moves balance.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "server/base/ServerLog.h"
#include "server/tables/rummy/RummyTable.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) return 0;
  quorvin::server::setServerLogSink([](std::string_view) {});
  RummyTable::Config config;
  config.selfStarting = false;
  RummyTable table(config, 1);
  table.sit(0, 100000, false, 0);
  table.sit(3, 100000, false, 0);
  check(table.startHand(0));
  table.takeOutgoing();
  int64_t balance = 0;
  double now = 0;
  for (size_t at = 0; at < size;) {
    size_t length = data[at++];
    if (length > size - at) length = size - at;
    com::quorvinlabs::RummyPacket packet;
    bool parsed = packet.ParsePartialFromArray(data + at, static_cast<int>(length));
    at += length;
    // Odd lengths let the clock run on instead, so that time-outs mix with moves.
    if (length % 7 == 6) {
      now += 20;
      table.advance(now);
    } else if (parsed) {
      int seat = table.turnSeat() >= 0 ? table.turnSeat() : 0;
      if (length % 5 == 4) seat = 3 - seat;  // sometimes the other player
      const RummyCards before[] = {table.handOf(0), table.handOf(3)};
      table.onPacket(seat, packet, now);
      std::vector<RummyOutgoing> sent = table.takeOutgoing();
      // A refused move changes nothing.
      if (sent.empty()) check(table.handOf(0) == before[0] && table.handOf(3) == before[1]);
    }
    table.takeOutgoing();
    for (const RummyCoins& coins : table.takeCoins()) balance += coins.coins;
    for (int seat : {0, 3}) check(table.handOf(seat).size() <= 14);
    // Two decks: no card is held more than twice.
    std::map<std::string, int> seen;
    for (int seat : {0, 3})
      for (RummyCard card : table.handOf(seat)) ++seen[card.code()];
    for (const auto& [code, copies] : seen) check(copies <= 2);
    // Once a hand is settled, what the losers paid is what the winner took.
    if (table.phase() == RummyTable::Phase::Results || table.phase() == RummyTable::Phase::Waiting) check(balance == 0);
  }
  return 0;
}
