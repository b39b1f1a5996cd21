// The Teen Patti dealer's round fed whatever players send: each step is a seat byte, a length byte
// and that many bytes parsed as a TeenpattiPacket (a seat byte of 0xff lets the clock run to the
// round's deadline instead, 0xfe makes the seat leave). Whatever arrives, a refused packet changes
// nothing, no player stakes more than he brought, and the chips paid out are exactly those staked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "server/tables/teenpatti/Round.h"

namespace {

using namespace quorvin::server::teenpatti;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLargestInput = 16 * 1024;
  if (size < 2 || size > kLargestInput) return 0;
  Round::Rules rules{.variant = static_cast<Variant>(data[0] % kVariantCount), .boot = 100, .potLimit = 20'000};
  const std::vector<Round::Entrant> seated = {{0, 1'000}, {1, 250}, {2, 100}, {3, 5'000}, {4, 50}};
  std::mt19937_64 random(data[1]);
  Round round(rules, seated, data[1] % 5);
  Round::Outbox out;
  double now = 0;
  check(round.start(Deck::shuffled(rules.variant, random), now, out));

  size_t at = 2;
  while (at + 1 < size && !round.over()) {
    const uint8_t seat = data[at], length = data[at + 1];
    at += 2;
    if (seat == 0xff) {
      now = round.deadline();
      round.expire(now, out);
      continue;
    }
    if (seat == 0xfe) {
      round.leave(length % 5, now, out);
      continue;
    }
    const size_t n = std::min<size_t>(length, size - at);
    com::quorvinlabs::TeenpattiPacket packet;
    packet.ParsePartialFromArray(data + at, static_cast<int>(n));
    at += n;
    const uint64_t pot = round.pot(), stake = round.stake();
    const size_t sent = out.size();
    if (round.act(seat % 8, packet, now, out)) {
      check(round.pot() == pot && round.stake() == stake);
      for (size_t i = sent; i < out.size(); ++i) check(out[i].packet.command() == com::quorvinlabs::TeenpattiPacket::TURN);
    }
    out.clear();
  }
  uint64_t staked = 0, won = 0;
  for (const Round::Settlement& s : round.settlements()) {
    for (const Round::Entrant& e : seated)
      if (e.seat == s.seat) check(s.staked <= e.chips);
    staked += s.staked;
    won += s.won;
  }
  check(staked == round.pot());
  if (round.over()) check(won == staked);
  return 0;
}
