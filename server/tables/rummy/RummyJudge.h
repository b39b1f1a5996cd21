#pragma once

#include <string>
#include <vector>

#include "server/tables/rummy/RummyCard.h"

// What a group of a declared hand is, best first: a pure run counts as a run too.
enum class RummyMeld { PureRun, Run, Set, Invalid };

// The tag of a group on the wire: "pure_run", "run", "set" or "invalid".
const char* rummyTag(RummyMeld meld);

// Judges groups and declarations for one deal, whose cut card made every card of its rank wild.
// A run is three or more cards of one suit in sequence, the ace low (A-2-3) or high (Q-K-A) but
// never both (no K-A-2); wild cards fill gaps. A pure run has no card filling a gap (a wild card at
// its own place is natural). A set is three or four cards of one rank in different suits, wild
// cards standing for the missing ones.
class RummyJudge {
 public:
  struct Verdict {
    std::vector<RummyMeld> melds;  // one per group
    bool valid = false;
    int points = 0;          // capped at the maximum
    int uncappedPoints = 0;  // what the loser's cards add up to
  };

  // wildRank 1..13; a printed joker cut as the wild card makes the aces wild.
  explicit RummyJudge(int wildRank);
  static RummyJudge forCutCard(RummyCard cut);

  int wildRank() const { return wildRank_; }
  bool isWild(RummyCard card) const { return card.isPrintedJoker() || card.rank == wildRank_; }
  // Picture cards and aces 10, the others their number, wild cards 0.
  int points(RummyCard card) const;
  int points(const RummyCards& cards) const;

  RummyMeld classify(const RummyCards& group) const;
  bool isPureRun(const RummyCards& group) const;
  bool isRun(const RummyCards& group) const;
  bool isSet(const RummyCards& group) const;

  // A declaration is valid when it holds 13 cards, every group is a meld, and there are two runs or
  // more of which one at least is pure. A hand that is not valid counts its ungrouped cards when it
  // has a pure run and a second run; only the cards outside its pure run when it has a pure run and
  // no second run; every card when it has no pure run.
  Verdict judge(const RummyGroups& groups) const;

 private:
  int wildRank_;
};
