/*
 * Checks the strength order and the wild cards of HandEvaluator, by brute force over whole decks
 * where that is possible and by picked hands where one rule is to be pinned down. allHands lists
 * each three-card hand once, and the counts, the sorts and the wild-card search all run over that
 * list. Hands with wild cards are held against bestSubstitute, a slow search that scores each
 * replacement with HandEvaluator::classicValue, so those tests rest on the classic order the
 * earlier ones establish. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "server/tables/teenpatti/HandEvaluator.h"

namespace quorvin::server::teenpatti {
namespace {

// The parse results are dereferenced unchecked, so each text must be a valid card, rank then suit,
// such as "Th". The cards keep the order given, which matters where a test reads a wild-card mask
// by position.
Hand hand(const char* a, const char* b, const char* c) { return {*Card::parse(a), *Card::parse(b), *Card::parse(c)}; }

// The indices rise, i < j < k, so no hand repeats in another order. The 52 cards give 52 x 51 x 50
// / 6 = 22,100 hands; from rank 10 up, 20 cards are left and give 1,140.
std::vector<Hand> allHands(int firstRank = Card::kLowestRank) {
  std::vector<Card> deck;
  for (int i = 0; i < Card::kDeckSize; ++i)
    if (Card::fromIndex(i).rank() >= firstRank) deck.push_back(Card::fromIndex(i));
  std::vector<Hand> hands;
  for (size_t i = 0; i < deck.size(); ++i)
    for (size_t j = i + 1; j < deck.size(); ++j)
      for (size_t k = j + 1; k < deck.size(); ++k) hands.push_back({deck[i], deck[j], deck[k]});
  return hands;
}

// A kind that never turns up gets no entry, so comparing the whole map also catches a kind that is
// missing or unexpected.
std::map<Category, int> countCategories(const HandEvaluator& evaluator, const std::vector<Hand>& hands) {
  std::map<Category, int> counts;
  for (const Hand& h : hands) ++counts[evaluator.value(h).category];
  return counts;
}

TEST(HandEvaluatorTest, ClassicCountsEveryKindOfHandInBothDecks) {
  const std::vector<Hand> full = allHands();
  ASSERT_EQ(full.size(), 22100u);
  // The counts follow from 12 sequences of ranks, A-2-3 included: pure 12 x 4 = 48, mixed 12 x (64
  // - 4) = 720, colours 4 x (286 - 12) = 1,096. Trails are 13 x 4 = 52, pairs 13 x 6 x 48 = 3,744,
  // and high cards are the rest.
  const std::map<Category, int> fullCounts = {{Category::HighCard, 16440}, {Category::Pair, 3744},
                                              {Category::Colour, 1096},    {Category::Sequence, 720},
                                              {Category::PureSequence, 48}, {Category::Trail, 52}};
  EXPECT_EQ(countCategories(HandEvaluator(Variant::Classic), full), fullCounts);
  EXPECT_EQ(countCategories(HandEvaluator(Variant::Variant3), full), fullCounts);

  // Tens to aces: no A-2-3, three sequences (A-K-Q, K-Q-J, Q-J-T) in each suit.
  const std::vector<Hand> royal = allHands(10);
  ASSERT_EQ(royal.size(), 1140u);
  // Five ranks give 10 sets of three different ranks, 3 of them sequences: high cards 7 x 60 =
  // 420, colours 7 x 4 = 28, sequences 3 x 60 = 180, pairs 5 x 6 x 16 = 480.
  const std::map<Category, int> royalCounts = {{Category::HighCard, 420}, {Category::Pair, 480},
                                               {Category::Colour, 28},    {Category::Sequence, 180},
                                               {Category::PureSequence, 12}, {Category::Trail, 20}};
  EXPECT_EQ(countCategories(HandEvaluator(Variant::Royal), royal), royalCounts);
}

TEST(HandEvaluatorTest, ClassicOrderWithinAndAcrossKinds) {
  const HandEvaluator classic(Variant::Classic);
  struct Case {
    Hand higher, lower;
  };
  const Case cases[] = {
      {hand("2h", "2s", "2c"), hand("Ah", "Kh", "Qh")},  // trail over pure sequence
      {hand("Ah", "Kh", "Qh"), hand("Ah", "2h", "3h")},  // A-K-Q, then A-2-3
      {hand("Ah", "2h", "3h"), hand("Kh", "Qh", "Jh")},  // A-2-3, then K-Q-J
      {hand("4s", "3s", "2s"), hand("Ah", "Kd", "Qc")},  // the lowest pure sequence over any sequence
      {hand("Ah", "Kd", "Qc"), hand("As", "2d", "3c")},
      {hand("4s", "3d", "2c"), hand("Ah", "Kh", "Jh")},  // the lowest sequence over any colour
      {hand("5h", "3h", "2h"), hand("Ac", "Ad", "Ks")},  // the lowest colour over any pair
      {hand("Ah", "Kh", "9h"), hand("Ad", "Qd", "Jd")},  // colours count from the top
      {hand("3h", "3d", "2s"), hand("Ah", "Kd", "Jc")},  // the lowest pair over any high card
      {hand("Kh", "Kd", "2s"), hand("Qh", "Qd", "As")},  // a pair by its pair first
      {hand("Kh", "Kd", "4s"), hand("Ks", "Kc", "3h")},  // then by the kicker
      {hand("Ah", "Kd", "9c"), hand("Ah", "Qd", "Jc")},
      {hand("Ah", "Kd", "3c"), hand("Ah", "Kd", "2c")},
  };
  // The comparison is strict, so a tie fails too, and a failed case does not stop the ones after
  // it.
  for (const Case& c : cases) {
    EXPECT_GT(classic.value(c.higher), classic.value(c.lower)) << handText(c.higher) << " vs " << handText(c.lower);
  }
  // Suits never rank: the same ranks in other suits split.
  EXPECT_EQ(classic.value(hand("As", "Kd", "9c")), classic.value(hand("Ah", "Ks", "9d")));
  EXPECT_EQ(classic.value(hand("Qs", "Js", "Ts")), classic.value(hand("Qd", "Jd", "Td")));
}

// Over every hand sorted by strength, the kinds of hand never go backwards: the order the
// strengths make is the order of the kinds.
TEST(HandEvaluatorTest, KindsFollowTheOrderInEveryVariant) {
  for (int v = 0; v < kVariantCount; ++v) {
    // The 9 is the wild rank at the Hukam table.
    const HandEvaluator evaluator(static_cast<Variant>(v), 9);
    std::vector<HandValue> values;
    // The Royal hands come from the tens-to-aces deck alone, the others from the full one.
    for (const Hand& h : allHands(v == int(Variant::Royal) ? 10 : 2)) values.push_back(evaluator.value(h));
    std::sort(values.begin(), values.end());
    for (size_t i = 1; i < values.size(); ++i) {
      // Muflis turns the strengths round but not the kinds, so climbing in strength there means
      // going down through the kinds.
      if (v == int(Variant::Muflis)) {
        ASSERT_LE(values[i].category, values[i - 1].category) << "variant " << v;
      } else {
        ASSERT_GE(values[i].category, values[i - 1].category) << "variant " << v;
      }
      // The checks above let the kind change between neighbours, so two kinds sharing one strength
      // would pass them; this rules that out.
      if (values[i] == values[i - 1]) {
        ASSERT_EQ(values[i].category, values[i - 1].category);
      }
    }
  }
}

TEST(HandEvaluatorTest, ComparisonsAreAStrictOrderOnASample) {
  // The fixed seed gives the same sample on each run with the same library.
  std::mt19937 random(19);
  std::vector<Hand> hands = allHands();
  std::shuffle(hands.begin(), hands.end(), random);
  // The loops below are cubic: 120 hands make 1,728,000 triples for each variant, while all 22,100
  // would be out of reach.
  hands.resize(120);
  for (int v = 0; v < kVariantCount; ++v) {
    const HandEvaluator evaluator(static_cast<Variant>(v), 4);
    std::vector<HandValue> values;
    for (const Hand& h : hands) values.push_back(evaluator.value(h));
    for (const HandValue& a : values) {
      ASSERT_FALSE(a > a);
      for (const HandValue& b : values) {
        ASSERT_EQ(a > b, b < a);
        // Equality must mean that neither value is below the other, or sorting and the test for a
        // split pot would disagree.
        ASSERT_EQ(a == b, !(a < b) && !(b < a));
        for (const HandValue& c : values) {
          if (a > b && b > c) {
            ASSERT_GT(a, c);
          }
        }
      }
    }
  }
}

TEST(HandEvaluatorTest, MuflisExactlyReversesClassic) {
  const HandEvaluator classic(Variant::Classic), muflis(Variant::Muflis);
  std::vector<Hand> hands = allHands();
  std::sort(hands.begin(), hands.end(),
            [&](const Hand& a, const Hand& b) { return classic.value(a) < classic.value(b); });
  // Neighbours in the classic order decide every pair, since both orders are total.
  for (size_t i = 1; i < hands.size(); ++i) {
    // Ties have to stay ties when the order is reversed; only unequal neighbours swap.
    const bool classicEqual = classic.value(hands[i]) == classic.value(hands[i - 1]);
    if (classicEqual) {
      ASSERT_EQ(muflis.value(hands[i]), muflis.value(hands[i - 1])) << handText(hands[i]);
    } else {
      ASSERT_LT(muflis.value(hands[i]), muflis.value(hands[i - 1])) << handText(hands[i]);
    }
    // The kind is still the one the cards make, whatever its strength counts for in Muflis.
    ASSERT_EQ(muflis.value(hands[i]).category, classic.value(hands[i]).category);
  }
}

// The best classic value over every way of turning the wild cards into distinct cards that the
// hand does not hold naturally.
HandValue bestSubstitute(const Hand& h, unsigned wild) {
  // The indices a wild card may turn into. A wild card's own face stays among them, so it may also
  // stand for itself.
  std::vector<int> free;
  for (int i = 0; i < Card::kDeckSize; ++i) {
    bool natural = false;
    // Bit k of the mask marks h[k] as wild; only cards whose bit is clear take their index out of
    // the choice.
    for (int k = 0; k < 3; ++k) natural |= !(wild & (1u << k)) && h[k].index() == i;
    if (!natural) free.push_back(i);
  }
  std::vector<int> slots;
  for (int k = 0; k < 3; ++k)
    if (wild & (1u << k)) slots.push_back(k);
  HandValue best;
  Hand trial = h;
  // Every unordered choice of distinct substitutes: the value does not depend on the cards' order.
  auto choose = [&](auto& self, size_t slot, size_t from) -> void {
    // All wild positions are filled, so the trial hand is complete. With an empty mask this holds
    // at once and the result is the plain classic value.
    if (slot == slots.size()) {
      best = std::max(best, HandEvaluator::classicValue(trial));
      return;
    }
    // Starting past the last card taken keeps the substitutes distinct and tries each set once: 50
    // for one wild card, 51 x 50 / 2 = 1,275 for two, 22,100 for three.
    for (size_t i = from; i < free.size(); ++i) {
      // Nothing needs undoing on the way back, since each later slot is written again before the
      // hand is scored.
      trial[slots[slot]] = Card::fromIndex(free[i]);
      self(self, slot + 1, i + 1);
    }
  };
  choose(choose, 0, 0);
  return best;
}

// Returns its count through the reference because ASSERT macros need a function returning void. A
// failure leaves this function only, and the caller then checks a count that stopped early.
void expectWildHandsMakeTheirBest(const HandEvaluator& evaluator, int& wildHands) {
  for (const Hand& h : allHands()) {
    const unsigned wild = evaluator.wildCards(h);
    if (!wild) continue;
    ++wildHands;
    ASSERT_EQ(evaluator.value(h), bestSubstitute(h, wild)) << handText(h);
    // The kind is compared by itself, so the check does not depend on whether equality of values
    // looks at it.
    ASSERT_EQ(evaluator.value(h).category, bestSubstitute(h, wild).category) << handText(h);
  }
}

TEST(HandEvaluatorTest, WildCardsMakeTheBestHandTheyCan) {
  int ak47 = 0, highJoker = 0, lowJoker = 0;
  expectWildHandsMakeTheirBest(HandEvaluator(Variant::Ak47), ak47);
  expectWildHandsMakeTheirBest(HandEvaluator(Variant::HighJoker), highJoker);
  expectWildHandsMakeTheirBest(HandEvaluator(Variant::LowJoker), lowJoker);
  // Four wild ranks leave 52 - 16 = 36 plain cards, which make 36 x 35 x 34 / 6 = 7,140 hands.
  EXPECT_EQ(ak47, 22100 - 7140);  // every hand but those of the 36 plain cards
  // Each hand has a highest and a lowest card, so under either joker variant none is without a
  // wild card.
  EXPECT_EQ(highJoker, 22100);
  EXPECT_EQ(lowJoker, 22100);
  for (int rank = 2; rank <= Card::kAce; ++rank) {
    int hukam = 0;
    expectWildHandsMakeTheirBest(HandEvaluator(Variant::Hukam, rank), hukam);
    // 48 x 47 x 46 / 6 = 17,296, which leaves 4,804 hands holding the wild rank.
    EXPECT_EQ(hukam, 22100 - 17296) << rank;  // every hand but those of the 48 other cards
  }
}

TEST(HandEvaluatorTest, WildRanksOfEachVariant) {
  struct Case {
    Variant variant;
    int hukam;
    Hand cards;
    // A mask by position: 1 is the first card, 3 the first two, 7 all three.
    unsigned wild;
    Category made;
  };
  const Case cases[] = {
      {Variant::Ak47, 0, hand("Ah", "Kd", "7c"), 7, Category::Trail},          // three wild: aces
      {Variant::Ak47, 0, hand("4s", "9s", "Js"), 1, Category::PureSequence},   // J-T-9 of spades
      {Variant::Ak47, 0, hand("5s", "9d", "Jc"), 0, Category::HighCard},
      {Variant::Hukam, 5, hand("5h", "9s", "9d"), 1, Category::Trail},
      {Variant::Hukam, 6, hand("5h", "9s", "9d"), 0, Category::Pair},
      {Variant::HighJoker, 0, hand("Kh", "Qs", "2d"), 1, Category::Pair},     // Q-Q-2: no sequence holds Q and 2
      {Variant::HighJoker, 0, hand("Ah", "As", "5d"), 3, Category::Trail},    // both aces wild
      {Variant::LowJoker, 0, hand("2h", "3h", "9h"), 1, Category::Colour},    // A-9-3 beats 9-9-3
      {Variant::Classic, 0, hand("Ah", "Kd", "7c"), 0, Category::HighCard},
      {Variant::Muflis, 0, hand("Ah", "Kd", "7c"), 0, Category::HighCard},
  };
  for (const Case& c : cases) {
    const HandEvaluator evaluator(c.variant, c.hukam);
    EXPECT_EQ(evaluator.wildCards(c.cards), c.wild) << handText(c.cards);
    EXPECT_EQ(evaluator.value(c.cards).category, c.made) << handText(c.cards);
  }
  // The kind alone would not show which pair was made: the wild king must become a queen, not a
  // second two.
  EXPECT_EQ(HandEvaluator(Variant::HighJoker).value(hand("Kh", "Qs", "2d")),
            HandEvaluator::classicValue(hand("Qh", "Qs", "2d")));
  // Only a ten joins the nine and the jack into a sequence, and it must be a spade to keep the
  // sequence pure.
  EXPECT_EQ(HandEvaluator(Variant::Ak47).value(hand("4s", "9s", "Js")),
            HandEvaluator::classicValue(hand("Ts", "9s", "Js")));
}

TEST(HandEvaluatorTest, CardTextRoundTripsAndRefusesAnythingElse) {
  for (int i = 0; i < Card::kDeckSize; ++i) {
    const Card card = Card::fromIndex(i);
    // Compares the optional itself, so a text that fails to parse is a failed check and not a read
    // of an empty value.
    ASSERT_EQ(Card::parse(card.text()), card) << card.text();
  }
  // The two ends of the index range fix the numbering, which a round trip alone would not notice
  // changing.
  EXPECT_EQ(Card::fromIndex(0).text(), "2h");
  EXPECT_EQ(Card::fromIndex(51).text(), "Ad");
  // Too short, too long, an unknown rank or suit, and a rank in lower case are each refused.
  for (const char* bad : {"", "A", "Asx", "1s", "Ax", "as", "Zz"}) EXPECT_FALSE(Card::parse(bad)) << bad;
  EXPECT_EQ(handText(hand("As", "Td", "7h")), "As,Td,7h");
}

}  // namespace
}  // namespace quorvin::server::teenpatti
