// The video poker variant file, read for every variant name: nothing may crash, and a variant that
// loads must be playable: a deck of the size it promises, a hand dealt from it that resolves to one
// of its results or none, and no win below zero for any bet.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerVariant.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void play(const VideoPokerVariant& variant) {
  check(variant.getResults().size() >= 2 && variant.getPayouts().size() == variant.getResults().size());
  Deck* deck = variant.createDeck();
  check(deck != nullptr && deck->numCards() == variant.deckSize() &&
        deck->numCards() >= VideoPokerVariant::kMinDeckSize);
  deck->shuffle(1);
  VideoPokerHand* hand = VideoPokerHand::create();
  for (int i = 0; i < 5; ++i) hand->addCard(deck->draw());
  const int index = hand->resultIndex(variant.getResults());
  check(index >= -1 && index < static_cast<int>(variant.getResults().size()));
  check(variant.win(std::numeric_limits<int64_t>::max(), index) >= 0);
  check(variant.win(1, index) >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::AutoreleasePool pool;
  for (int type = 0; type <= 8; ++type) {
    if (const auto variant = VideoPokerVariant::parse(text, static_cast<com::quorvinlabs::VideoPokerGameType>(type))) {
      play(*variant);
    }
  }
  return 0;
}
