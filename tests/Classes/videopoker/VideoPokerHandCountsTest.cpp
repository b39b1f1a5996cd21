#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerHandCounts.h"

namespace {

uint32_t typesByRules(VideoPokerHand& hand) {
  uint32_t types = 0;
  for (int type = 0; type < kVideoPokerHandTypeCount; ++type) {
    if (hand.isType(static_cast<VideoPokerHandType>(type))) types |= 1u << type;
  }
  return types;
}

// Every multiset of `size` ranks from ace (1) to king (13), no rank more than four times.
void forEachRankMultiset(int size, const std::function<void(const std::vector<int>&)>& f) {
  std::vector<int> ranks;
  std::function<void(int)> extend = [&](int lowest) {
    if (static_cast<int>(ranks.size()) == size) return f(ranks);
    for (int rank = lowest; rank <= 13; ++rank) {
      const bool full = ranks.size() >= 4 && ranks[ranks.size() - 4] == rank;
      if (full) continue;
      ranks.push_back(rank);
      extend(rank);
      ranks.pop_back();
    }
  };
  extend(1);
}

// Hand types depend on the ranks of the natural cards, whether they share a suit and how many wild
// cards there are; every such shape is built from real cards in several ways (aces as 1 or 14, wild
// cards as jokers or as wild ranks, each suit) and the counts must give what the rules give.
TEST(VideoPokerHandCounts, AgreesWithTheRulesOnEveryHandShape) {
  engine::AutoreleasePool pool;
  int shapes = 0;
  for (int jokers = 0; jokers <= 5; ++jokers) {
    forEachRankMultiset(5 - jokers, [&](const std::vector<int>& ranks) {
      const bool distinct = std::adjacent_find(ranks.begin(), ranks.end()) == ranks.end();
      for (int variation = 0; variation < 8; ++variation) {
        const bool oneSuit = variation % 2 == 0;
        if (oneSuit && !distinct) continue;
        engine::AutoreleasePool handPool;
        VideoPokerHand* hand = VideoPokerHand::create();
        for (size_t i = 0; i < ranks.size(); ++i) {
          const int seen = static_cast<int>(std::count(ranks.begin(), ranks.begin() + static_cast<long>(i), ranks[i]));
          const int suit = oneSuit ? variation / 2 : (seen + variation / 2 + static_cast<int>(i)) % 4;
          const int value = ranks[i] == 1 && variation % 4 < 2 ? 14 : ranks[i];
          hand->addCard(Card::create(static_cast<Suit>(suit), value));
        }
        for (int i = 0; i < jokers; ++i) {
          Card* wild = (i + variation) % 3 == 0 ? Card::create(Suit::Joker, Card::kJokerValue)
                                                : Card::create(Suit::Joker, 1 + (i + variation) % 13);
          hand->addCard(wild);
        }
        const VideoPokerHandCounts counts(hand->getCards());
        ASSERT_TRUE(counts.representable());
        ASSERT_EQ(counts.matchingTypes(), typesByRules(*hand)) << Card::writeList(hand->getCards());
        ++shapes;
      }
    });
  }
  EXPECT_GT(shapes, 30000);
}

TEST(VideoPokerHandCounts, AgreesWithTheRulesOnHandsOfOtherSizes) {
  engine::AutoreleasePool pool;
  const char* hands[] = {
      "",
      "Zz",
      "Ah,Kh",
      "Zz,Zz,Zz,Zz",
      "9h,9d,9s",
      "Th,Jh,Qh,Kh",
      "Ts,Js,Qs,Zz",
      "Ah,As,Ad,Ac,Zz,Kd",
      "2h,3h,4h,5h,6h,6d",
      "Zz,Zz,Zz,Zz,Zz,Zz",
      "Ah,Ah,Ah,Ah,Ah,Ah,2c",
  };
  for (const char* text : hands) {
    SCOPED_TRACE(text);
    VideoPokerHand* hand = VideoPokerHand::create(text);
    const VideoPokerHandCounts counts(hand->getCards());
    ASSERT_TRUE(counts.representable());
    EXPECT_EQ(counts.matchingTypes(), typesByRules(*hand));
  }
}

// Only malformed text makes natural cards off the ranks of a deck; the hand then falls back on the
// rules, and still pays what they say.
TEST(VideoPokerHandCounts, LeavesCardsOffTheDeckRanksToTheRules) {
  engine::AutoreleasePool pool;
  std::vector<int> everyType;
  for (int type = 0; type < kVideoPokerHandTypeCount; ++type) everyType.push_back(type);
  for (const char* text : {"Zs,Zs,Zs,Zs,3h", "0h,0d,0c,Kh,Qd", "Xs,Ys,Zs,Zz,Zz", "Zh,Zh,2h,3h,4h"}) {
    SCOPED_TRACE(text);
    VideoPokerHand* hand = VideoPokerHand::create(text);
    EXPECT_FALSE(VideoPokerHandCounts(hand->getCards()).representable());
    const uint32_t types = typesByRules(*hand);
    const int expected = 31 - std::countl_zero(types);
    EXPECT_EQ(hand->resultIndex(everyType), expected);
  }
  // Four natural cards of value 20 are four of a kind outside 1..14: no QUADS, but a full house.
  VideoPokerHand* hand = VideoPokerHand::create("Zs,Zs,Zs,Zs,3h");
  EXPECT_FALSE(hand->isType(VideoPokerHandType::Quads));
  EXPECT_TRUE(hand->isType(VideoPokerHandType::FullHouse));
}

}  // namespace
