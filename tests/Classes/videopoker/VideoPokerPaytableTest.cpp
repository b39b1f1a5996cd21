#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "VideoPokerTestSupport.h"
#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "videopoker/VideoPokerHandCounts.h"
#include "videopoker/VideoPokerVariant.h"

namespace {

using com::quorvinlabs::VideoPokerGameType;
using T = VideoPokerHandType;

VideoPokerVariant variantOfTheFile(VideoPokerGameType type) {
  // value() fails the test, rather than reading an empty optional, when the variant does not load.
  return VideoPokerVariant::parse(videopoker_test::readAsset(VideoPokerVariant::kFileName), type).value();
}

// How many of the 2,598,960 five-card hands of the variant's deck each hand type pays.
std::map<T, int> paidHands(const VideoPokerVariant& variant) {
  engine::AutoreleasePool pool;
  Deck* deck = variant.createDeck();
  std::vector<int> paid(variant.getResults().size());
  int hands = 0;
  videopoker_test::forEachFiveCards(deck->getCards(), [&](const std::array<Card*, 5>& hand) {
    const int index = VideoPokerHandCounts(hand).resultIndex(variant.getResults());
    if (index >= 0) ++paid[static_cast<size_t>(index)];
    ++hands;
  });
  EXPECT_EQ(hands, 2'598'960);
  std::map<T, int> byType;
  for (size_t i = 0; i < paid.size(); ++i) byType[static_cast<T>(variant.getResults()[i])] = paid[i];
  return byType;
}

TEST(VideoPokerPaytable, JacksOrBetterPaysTheCountsOfFiveCardPoker) {
  const std::map<T, int> expected = {
      {T::RoyalFlush, 4},        {T::StraightFlush, 36}, {T::Quads, 624},
      {T::FullHouse, 3'744},     {T::Flush, 5'108},      {T::Straight, 10'200},
      {T::ThreeOfAKind, 54'912}, {T::TwoPairs, 123'552}, {T::JacksOrBetter, 337'920},
  };
  EXPECT_EQ(paidHands(variantOfTheFile(com::quorvinlabs::VIDEOPOKER_JACKS_OR_BETTER)), expected);
}

TEST(VideoPokerPaytable, DeucesWildPaysTheCountsOfItsDeck) {
  const std::map<T, int> expected = {
      {T::NaturalRoyalFlush, 4}, {T::FourDeuces, 48},        {T::WildRoyalFlush, 480}, {T::FiveOfAKind, 624},
      {T::StraightFlush, 2'068}, {T::Quads, 31'552},         {T::FullHouse, 12'672},   {T::Flush, 14'472},
      {T::Straight, 62'232},     {T::ThreeOfAKind, 355'080},
  };
  EXPECT_EQ(paidHands(variantOfTheFile(com::quorvinlabs::VIDEOPOKER_DEUCES_WILD)), expected);
}

// Listing the results from the lowest-paying to the highest is what makes the first entry that
// accepts a hand from the top the one that pays it best: check it on every hand of every variant
// (through the distinct sets of hand types that the hands of each deck pass).
TEST(VideoPokerPaytable, EveryVariantPaysEachHandTheBestEntryThatAcceptsIt) {
  std::vector<VideoPokerVariant> variants;
  for (int type = 0; type <= 7; ++type) variants.push_back(variantOfTheFile(static_cast<VideoPokerGameType>(type)));
  for (const bool deucesWild : {false, true}) {
    engine::AutoreleasePool pool;
    Deck* deck = variants[deucesWild ? 1 : 0].createDeck();
    std::map<uint32_t, std::string> typeSets;  // -> the first hand that passes exactly those types
    videopoker_test::forEachFiveCards(deck->getCards(), [&](const std::array<Card*, 5>& hand) {
      const uint32_t types = VideoPokerHandCounts(hand).matchingTypes();
      if (typeSets.count(types) == 0) {
        typeSets[types] = hand[0]->spec() + hand[1]->spec() + hand[2]->spec() + hand[3]->spec() + hand[4]->spec();
      }
    });
    EXPECT_GT(typeSets.size(), 10u);
    for (const auto& variant : variants) {
      if ((variant.getWildRanks().size() == 1) != deucesWild) continue;
      for (const auto& [types, example] : typeSets) {
        int64_t best = 0, paid = 0;
        for (size_t i = 0; i < variant.getResults().size(); ++i) {
          if (types >> variant.getResults()[i] & 1) {
            best = std::max(best, variant.getPayouts()[i]);
            paid = variant.getPayouts()[i];  // the last one that accepts wins
          }
        }
        EXPECT_EQ(paid, best) << variant.getName() << " on " << example;
      }
    }
  }
}

}  // namespace
