#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "table/Card.h"
#include "videopoker/VideoPokerHand.h"

// A hand reduced once to what every hand rule looks at (the wild cards, how many natural cards
// hold each rank with aces high, and whether they share one suit), so that a whole paytable is
// answered without going back to the cards. It gives the same answer as VideoPokerHand::isType for
// every hand whose natural cards are aces or 2 to king; representable() is false for any other.
class VideoPokerHandCounts {
 public:
  // Any range of Card pointers or RefPtr<Card>s.
  template <typename Cards>
  explicit VideoPokerHandCounts(const Cards& cards) {
    for (const auto& card : cards) add(*card);
    finish();
  }

  bool representable() const { return representable_; }
  bool matches(VideoPokerHandType type) const;
  // Bit t set when the hand passes type t.
  uint32_t matchingTypes() const;
  // Through the results from the last to the first: the index of the first that matches, or -1.
  int resultIndex(const std::vector<int>& results) const;

 private:
  static constexpr int kAce = 14;

  void add(const Card& card);
  void finish();

  bool ofAKind(int n, int lo, int hi) const;  // n is 2 to 5
  bool kicker(int lo, int hi) const;
  bool flush() const { return naturals_ > 0 && !mixedSuits_; }
  bool straight() const;
  bool straightFlush() const { return flush() && straight(); }
  bool royalFlush() const;

  std::array<int, kAce + 1> counts_{};
  // Bit r of withAtLeast_[m] is set when rank r is held by at least m natural cards (m = 1..5).
  std::array<uint32_t, 6> withAtLeast_{};
  uint32_t singles_ = 0;
  int jokers_ = 0;
  int naturals_ = 0;
  int suit_ = 0;
  bool mixedSuits_ = false;
  bool representable_ = true;
};
