#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/Deck.h"

namespace com::quorvinlabs {
enum VideoPokerGameType : int;
}

// One video poker variant of the file "videopoker/spec.json": the hand types it pays, from the
// lowest-paying to the highest, what it pays per chip bet for each, and its deck (jokers added to
// the 52 cards, ranks whose cards turn wild, ranks whose cards are removed).
class VideoPokerVariant {
 public:
  static constexpr const char* kFileName = "videopoker/spec.json";
  static constexpr size_t kMaxFileSize = 256 * 1024;
  static constexpr size_t kMaxResults = 64;
  static constexpr int64_t kMaxPayout = 1'000'000;
  static constexpr int kMaxJokers = 52;
  static constexpr int kMinDeckSize = 10;

  // The member name of a variant in the file; "NOTHING" for a value that names no variant.
  static const char* nameOf(com::quorvinlabs::VideoPokerGameType type);

  // The variant named `name` in the file's text. Empty, with the reason logged, when the text is
  // too large or not a JSON object, when the variant is missing, or when it is unfit to play: fewer
  // than two results, payouts not one per result or outside 0..kMaxPayout, a hand type that does
  // not exist, a rank outside 1..13, or a deck left with fewer than kMinDeckSize cards.
  static std::optional<VideoPokerVariant> parse(std::string_view text, std::string_view name);
  static std::optional<VideoPokerVariant> parse(std::string_view text, com::quorvinlabs::VideoPokerGameType type);
  // The same from a file found through the engine's search paths (kFileName by default); a file
  // that cannot be read, or is larger than kMaxFileSize, is refused likewise.
  static std::optional<VideoPokerVariant> load(com::quorvinlabs::VideoPokerGameType type,
                                               const std::string& filename = kFileName);

  const std::string& getName() const { return name_; }
  const std::vector<int>& getResults() const { return results_; }
  const std::vector<int64_t>& getPayouts() const { return payouts_; }
  int getJokers() const { return jokers_; }
  const std::vector<int>& getWildRanks() const { return wild_; }
  const std::vector<int>& getExcludedRanks() const { return exclude_; }

  // The number of cards createDeck() deals from.
  int deckSize() const;
  // A new autoreleased, shuffled deck: Deck::create(jokers), the wild ranks turned wild, the
  // excluded ranks removed, then reset().
  Deck* createDeck() const;

  // bet x the payout of the result at `resultIndex`; 0 for no result (-1) or a bet below one, and
  // the largest amount rather than a wrapped one when the product does not fit.
  int64_t win(int64_t bet, int resultIndex) const;

 private:
  VideoPokerVariant() = default;

  std::string name_;
  std::vector<int> results_;
  std::vector<int64_t> payouts_;
  int jokers_ = 0;
  std::vector<int> wild_;
  std::vector<int> exclude_;
};
