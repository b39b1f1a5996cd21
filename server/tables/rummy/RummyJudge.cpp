/*
 * Decides what each group of a Rummy hand is and how many points a hand counts against its holder.
 * judge() sorts the groups through classify(), which asks isPureRun(), isRun() and isSet() in that
 * order, then settles validity and points from the runs it found. The wild rank, set at
 * construction, is the only state, so one judge serves one deal.
 */
#include "server/tables/rummy/RummyJudge.h"

#include <algorithm>
#include <array>

#include "server/tables/rummy/RummyRules.h"

const char* rummyTag(RummyMeld meld) {
  switch (meld) {
    case RummyMeld::PureRun:
      return "pure_run";
    case RummyMeld::Run:
      return "run";
    case RummyMeld::Set:
      return "set";
    case RummyMeld::Invalid:
      break;
  }
  return "invalid";
}

RummyJudge::RummyJudge(int wildRank) : wildRank_(wildRank) {}

RummyJudge RummyJudge::forCutCard(RummyCard cut) {
  return RummyJudge(cut.isPrintedJoker() ? 1 : cut.rank);
}

int RummyJudge::points(RummyCard card) const {
  if (isWild(card)) return 0;
  if (card.rank == 1 || card.rank > 10) return 10;
  return card.rank;
}

int RummyJudge::points(const RummyCards& cards) const {
  int sum = 0;
  for (RummyCard card : cards) sum += points(card);
  return sum;
}

namespace {

// Places 1..14 of a run: place 1 and place 14 are both the ace.
constexpr int kAceHigh = 14;

// True when the ranks (ace 1), all distinct, fit a window of n places within 1..13 or 2..14.
bool fitsRunWindow(const std::vector<int>& ranks, int n) {
  if (n > 13) return false;
  // With no natural card to place, anything fits: three wild cards make a run.
  if (ranks.empty()) return true;
  // Q-K-A has the ranks 12, 13 and 1. With the ace low they span 1..13, thirteen places; with it
  // high 12..14, three places, so they fit n = 3. K-A-2 spans thirteen places either way and
  // fails.
  auto fits = [&](bool aceHigh) {
    int low = kAceHigh, high = 1;
    for (int rank : ranks) {
      int place = (aceHigh && rank == 1) ? kAceHigh : rank;
      low = std::min(low, place);
      high = std::max(high, place);
    }
    return high - low + 1 <= n;
  };
  return fits(false) || fits(true);
}

bool distinct(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}

}  // namespace

bool RummyJudge::isPureRun(const RummyCards& group) const {
  if (group.size() < 3) return false;
  std::vector<int> ranks;
  for (RummyCard card : group) {
    if (card.isPrintedJoker() || card.suit != group.front().suit) return false;
    ranks.push_back(card.rank);
  }
  // Distinct ranks that fit exactly as many places as there are cards leave no gap.
  return distinct(ranks) && fitsRunWindow(ranks, static_cast<int>(group.size()));
}

bool RummyJudge::isRun(const RummyCards& group) const {
  if (group.size() < 3) return false;
  std::vector<int> ranks;
  int suit = -1;
  for (RummyCard card : group) {
    if (isWild(card)) continue;
    if (suit != -1 && card.suit != suit) return false;
    suit = card.suit;
    ranks.push_back(card.rank);
  }
  return distinct(ranks) && fitsRunWindow(ranks, static_cast<int>(group.size()));
}

bool RummyJudge::isSet(const RummyCards& group) const {
  if (group.size() < 3 || group.size() > 4) return false;
  std::array<bool, RummyCard::kSuits> seen{};
  int rank = -1;
  for (RummyCard card : group) {
    // Wild cards are skipped before `seen` is indexed, so a printed joker's suit never reaches the
    // array. Two natural cards of one suit, possible with two decks, break the set.
    if (isWild(card)) continue;
    if ((rank != -1 && card.rank != rank) || seen[card.suit]) return false;
    rank = card.rank;
    seen[card.suit] = true;
  }
  return true;
}

RummyMeld RummyJudge::classify(const RummyCards& group) const {
  if (isPureRun(group)) return RummyMeld::PureRun;
  if (isRun(group)) return RummyMeld::Run;
  if (isSet(group)) return RummyMeld::Set;
  return RummyMeld::Invalid;
}

RummyJudge::Verdict RummyJudge::judge(const RummyGroups& groups) const {
  Verdict verdict;
  int pureRuns = 0, runs = 0, invalid = 0;
  size_t cards = 0;
  for (const RummyCards& group : groups) {
    RummyMeld meld = classify(group);
    verdict.melds.push_back(meld);
    pureRuns += meld == RummyMeld::PureRun;
    runs += meld == RummyMeld::PureRun || meld == RummyMeld::Run;
    invalid += meld == RummyMeld::Invalid;
    cards += group.size();
  }
  verdict.valid = cards == rummy_rules::kHandSize && invalid == 0 && pureRuns >= 1 && runs >= 2;
  for (size_t i = 0; i < groups.size(); ++i) {
    RummyMeld meld = verdict.melds[i];
    // With a pure 3-4-5, a set of three natural kings and no second run, the kings count 30. A
    // second run would clear them and leave only invalid groups to count.
    bool counts = pureRuns == 0 || (runs < 2 ? meld != RummyMeld::PureRun : meld == RummyMeld::Invalid);
    if (counts) verdict.uncappedPoints += points(groups[i]);
  }
  verdict.points = std::min(verdict.uncappedPoints, rummy_rules::kMaxPoints);
  return verdict;
}
