/*
 * Ranks a hand against every hand its variant's deck can make. The first call values all of them
 * and keeps the sorted strengths; later calls need only two binary searches, so that first call is
 * much slower than the rest.
 */
#include "server/tables/teenpatti/HandStrength.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorvin::server::teenpatti {

namespace {

// The sorted strengths of every hand of one variant's deck.
std::vector<uint32_t> sortedStrengths(const HandEvaluator& evaluator, int lowestRank) {
  std::vector<Card> deck;
  for (int i = 0; i < Card::kDeckSize; ++i)
    if (Card::fromIndex(i).rank() >= lowestRank) deck.push_back(Card::fromIndex(i));
  std::vector<uint32_t> strengths;
  // Ordered indices i < j < k take each set of three cards once: 22,100 hands from 52 cards, 1,140
  // from Royal's 20.
  for (size_t i = 0; i < deck.size(); ++i)
    for (size_t j = i + 1; j < deck.size(); ++j)
      for (size_t k = j + 1; k < deck.size(); ++k) strengths.push_back(evaluator.value({deck[i], deck[j], deck[k]}).strength);
  std::sort(strengths.begin(), strengths.end());
  return strengths;
}

// One table per variant, and one per Hukam rank; built once, on first use, by whichever thread
// comes first.
struct Tables {
  std::array<std::vector<uint32_t>, kVariantCount> variants;
  std::array<std::vector<uint32_t>, Card::kAce + 1> hukam;

  Tables() {
    for (int v = 0; v < kVariantCount; ++v) {
      const Variant variant = static_cast<Variant>(v);
      // Hukam's slot stays empty because its strengths depend on the wild rank; of() answers 0.5
      // if it lands there.
      if (variant != Variant::Hukam)
        variants[static_cast<size_t>(v)] = sortedStrengths(HandEvaluator(variant), variant == Variant::Royal ? 10 : 2);
    }
    for (int rank = Card::kLowestRank; rank <= Card::kAce; ++rank)
      hukam[static_cast<size_t>(rank)] = sortedStrengths(HandEvaluator(Variant::Hukam, rank), 2);
  }
};

}  // namespace

double HandStrength::of(const HandEvaluator& evaluator, int hukamRank, const Hand& hand) {
  // A function-local static is initialised once even when several threads arrive together; the
  // others wait for it.
  static const Tables tables;
  const bool hukam = evaluator.variant() == Variant::Hukam && hukamRank >= Card::kLowestRank && hukamRank <= Card::kAce;
  const std::vector<uint32_t>& all = hukam ? tables.hukam[static_cast<size_t>(hukamRank)]
                                           : tables.variants[static_cast<size_t>(evaluator.variant())];
  if (all.empty()) return 0.5;
  const uint32_t strength = evaluator.value(hand).strength;
  const auto below = std::lower_bound(all.begin(), all.end(), strength);
  const auto notAbove = std::upper_bound(below, all.end(), strength);
  // With strengths 1, 2, 2, 5 and a hand of 2, one is below and two tie, so the result is (1 + 2 /
  // 2) / 4 = 0.5.
  return (static_cast<double>(below - all.begin()) + static_cast<double>(notAbove - below) / 2) /
         static_cast<double>(all.size());
}

}  // namespace quorvin::server::teenpatti
