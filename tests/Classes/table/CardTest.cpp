/*
 * Checks the text notation of cards, a rank character followed by a suit letter, in both
 * directions, and the lists and groups built from it with commas and colons. Reading is lenient:
 * unknown letters still give a card, extra characters are ignored and entries that are too short
 * are dropped, so the tests fix the exact outcome of such oddities. Cards are reference counted
 * and handed to the autorelease pool on creation, which is why tests that make cards open a pool
 * first.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "table/Card.h"

namespace {

struct Reading {
  const char* text;
  int value;
  Suit suit;
  const char* written;
};

TEST(Card, ReadsAndWritesTheNotation) {
  engine::AutoreleasePool pool;
  // Only the first two characters count. "10d" is rank 1 and then '0', which names no suit and
  // gives hearts, so it is written back as 1h, and "Kh7" loses its 7. The byte 255 gives the value
  // 255 - 48 = 207, which needs the character taken as unsigned.
  const Reading readings[] = {
      {"Td", 10, Suit::Diamonds, "Td"},
      {"As", 14, Suit::Spades, "As"},
      {"Kh", 13, Suit::Hearts, "Kh"},
      {"Qc", 12, Suit::Clubs, "Qc"},
      {"Js", 11, Suit::Spades, "Js"},
      {"2c", 2, Suit::Clubs, "2c"},
      {"9d", 9, Suit::Diamonds, "9d"},
      {"Zz", 20, Suit::Joker, "Zz"},
      {"7z", 7, Suit::Joker, "7z"},
      {"Ax", 14, Suit::Hearts, "Ah"},
      {"10d", 1, Suit::Hearts, "1h"},
      {"Kh7", 13, Suit::Hearts, "Kh"},
      {"\xff"
       "s",
       255 - '0', Suit::Spades,
       "\xff"
       "s"},
  };
  for (const auto& reading : readings) {
    SCOPED_TRACE(reading.text);
    Card* card = Card::create(reading.text);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getValue(), reading.value);
    EXPECT_EQ(card->getSuit(), reading.suit);
    EXPECT_EQ(card->isWild(), reading.suit == Suit::Joker);
    EXPECT_EQ(card->spec(), reading.written);
  }
}

TEST(Card, EveryCardAServerSendsSurvivesReadingAndWriting) {
  engine::AutoreleasePool pool;
  for (char rank : std::string("23456789TJQKA")) {
    for (char suit : std::string("hscdz")) {
      const std::string text{rank, suit};
      EXPECT_EQ(Card::create(text)->spec(), text);
    }
  }
  EXPECT_EQ(Card::create("Zz")->spec(), "Zz");
}

TEST(Card, TextShorterThanACardMakesNone) {
  EXPECT_EQ(Card::create(""), nullptr);
  EXPECT_EQ(Card::create("A"), nullptr);
}

TEST(Card, WritesDeckValuesAndUnknownSuits) {
  engine::AutoreleasePool pool;
  EXPECT_EQ(Card::create(Suit::Spades, 1)->spec(), "1s");  // a deck's ace
  // Value 0 is written as A, yet "Ah" reads back as 14, and an unknown suit is written as s, so
  // not every card made from numbers survives a round trip.
  EXPECT_EQ(Card::create(Suit::Hearts, 0)->spec(), "Ah");
  EXPECT_EQ(Card::create(static_cast<Suit>(9), 5)->spec(), "5s");
  EXPECT_EQ(Card::create(Suit::Diamonds, 20)->spec(), "Zd");
}

TEST(Card, WildKeepsItsRank) {
  engine::AutoreleasePool pool;
  Card* seven = Card::create("7c");
  // The suit gives way to the joker's, which turns 7c into 7z, and the original suit can no longer
  // be told from the text.
  seven->convertToWild();
  EXPECT_TRUE(seven->isWild());
  EXPECT_EQ(seven->getValue(), 7);
  EXPECT_EQ(seven->spec(), "7z");
}

TEST(Card, ReadingTextAgainKeepsTheSuitWhenTheLetterNamesNone) {
  engine::AutoreleasePool pool;
  Card* card = Card::create("5c");
  // The card takes the new rank but keeps clubs, as '?' names no suit; on a newly created card the
  // same miss gives hearts. Text that is too short returns false and changes neither rank nor
  // suit.
  ASSERT_TRUE(card->init("9?"));
  EXPECT_EQ(card->spec(), "9c");
  EXPECT_FALSE(card->init("K"));
  EXPECT_EQ(card->spec(), "9c");
}

TEST(CardList, SkipsEntriesTooShortToBeCards) {
  engine::AutoreleasePool pool;
  const struct {
    const char* text;
    const char* written;
  } lists[] = {
      {"As,Kd,Th", "As,Kd,Th"}, {"", ""}, {",", ""}, {"As,,K,Td,", "As,Td"}, {"7", ""}, {"Zz", "Zz"},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.text);
    EXPECT_EQ(Card::writeList(Card::readList(list.text)), list.written);
  }
}

TEST(CardList, HoldsItsCardsAfterThePoolLetsThemGo) {
  CardList cards;
  {
    // The list must hold references of its own: the pool drops its share at the closing brace,
    // which leaves a count of 1 on the card.
    engine::AutoreleasePool pool;
    cards = Card::readList("As,Kd");
  }
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->getReferenceCount(), 1u);
  EXPECT_EQ(Card::writeList(cards), "As,Kd");
}

TEST(CardGroups, SkipsEmptyGroupsOnReadingAndWritesEveryGroup) {
  engine::AutoreleasePool pool;
  const auto groups = Card::readGroups("As,Ks::7h");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Card::writeList(groups[0]), "As,Ks");
  EXPECT_EQ(Card::writeList(groups[1]), "7h");
  EXPECT_EQ(Card::writeGroups(groups), "As,Ks:7h");

  EXPECT_EQ(Card::writeGroups(Card::readGroups("As,Ks,Qs:7h,7d,7c:2z")), "As,Ks,Qs:7h,7d,7c:2z");
  // A group also counts as empty when none of its entries is a card: here the lone comma and the K
  // drop out and only Qd is left.
  EXPECT_EQ(Card::writeGroups(Card::readGroups(":,:K:Qd:")), "Qd");
  // Writing keeps the empty group in the middle as two colons, which reading would skip again.
  EXPECT_EQ(Card::writeGroups({Card::readList("As"), {}, Card::readList("7h")}), "As::7h");
  EXPECT_TRUE(Card::readGroups("").empty());
}

// A hand's text from a server is bounded only by the message cap: reading stops at two packs.
TEST(CardGroups, ReadingStopsAtTwoPacksOfCards) {
  engine::AutoreleasePool pool;
  std::string list = "As";
  for (int i = 1; i < 500; ++i) list += ",Kd";
  EXPECT_EQ(Card::readList(list).size(), Card::kMaxCardsRead);
  size_t read = 0;
  // The limit runs across the groups: the first list alone uses it up, so the sum is the same as
  // for a single list.
  for (const CardList& group : Card::readGroups(list + ":" + list)) read += group.size();
  EXPECT_EQ(read, Card::kMaxCardsRead);
  // N cards take 3N - 1 characters, two for each card and N - 1 commas, so this text holds exactly
  // the limit and loses none.
  EXPECT_EQ(Card::readList(list.substr(0, 3 * Card::kMaxCardsRead - 1)).size(), Card::kMaxCardsRead);
}

}  // namespace
