/*
 * Checks a deck as two piles, the cards still to draw and those drawn, and what drawing,
 * resetting, restacking, shuffling, turning wild and removing do to them. Order is compared
 * through the written texts of the cards and composition through a count for each text, so tests
 * need not know the clock-dependent order in which a new deck comes. Decks are kept alive by the
 * fixture's pool, and two tests capture the log to see what the deck reports.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "table/Deck.h"

namespace {

// Collects log lines for as long as it lives. The sink points into this object, so the destructor
// clears it before the lines go. Made ahead of a deck, it also records what creating that deck
// logs.
class LogCapture {
 public:
  LogCapture() {
    engine::setLogSink(
        [this](engine::LogLevel level, std::string_view line) { lines_.emplace_back(level, std::string(line)); });
  }
  ~LogCapture() { engine::setLogSink({}); }
  const std::vector<std::pair<engine::LogLevel, std::string>>& lines() const { return lines_; }

 private:
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

std::vector<std::string> texts(const CardList& cards) {
  std::vector<std::string> result;
  for (const auto& card : cards) result.push_back(card->spec());
  return result;
}

// Counts the cards by text. The number of keys is the number of different texts, so two jokers
// share the one key Zz.
std::map<std::string, int> tally(const CardList& cards) {
  std::map<std::string, int> result;
  for (const auto& card : cards) ++result[card->spec()];
  return result;
}

class DeckTest : public ::testing::Test {
 protected:
  // Keeps autoreleased decks alive until the test ends, so the tests can hold them by plain
  // pointer.
  engine::AutoreleasePool pool_;
};

TEST_F(DeckTest, HoldsEveryCardOnceAndTheJokers) {
  for (int jokers : {0, 2}) {
    Deck* deck = Deck::create(jokers);
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->numCards(), 52 + jokers);
    const auto cards = tally(deck->getCards());
    // With two jokers there are 54 cards but 53 different texts.
    EXPECT_EQ(cards.size(), 52u + (jokers > 0 ? 1 : 0));
    for (const char* suit : {"h", "c", "s", "d"}) {
      for (const char* rank : {"1", "2", "9", "T", "J", "Q", "K"}) {
        // A missing card makes at throw, so it fails the test just as a wrong count does.
        EXPECT_EQ(cards.at(rank + std::string(suit)), 1);
      }
    }
    if (jokers > 0) {
      EXPECT_EQ(cards.at("Zz"), jokers);
    }
  }
  EXPECT_EQ(Deck::create(-1), nullptr);
}

TEST_F(DeckTest, DrawsFromTheEndAndResetTakesEveryCardBack) {
  for (int jokers : {0, 2}) {
    Deck* deck = Deck::create(jokers);
    const Card* last = deck->getCards().back();
    EXPECT_EQ(deck->draw(), last);
    deck->draw();
    deck->draw();
    EXPECT_EQ(deck->numCards(), 49 + jokers);
    EXPECT_EQ(deck->getDrawnCards().size(), 3u);
    // Drawn cards are kept in the order of drawing, so the first one out stands at the front.
    EXPECT_EQ(deck->getDrawnCards().front(), last);

    deck->reset();
    EXPECT_EQ(deck->numCards(), 52 + jokers);
    EXPECT_TRUE(deck->getDrawnCards().empty());
    EXPECT_EQ(tally(deck->getCards()).size(), 52u + (jokers > 0 ? 1 : 0));
  }
}

// Whatever the clock shuffled and whatever was drawn, a restacked deck is the new deck's layout, so
// a shuffle after it depends on its seed alone.
TEST_F(DeckTest, RestackLaysEveryCardOutAsANewDeck) {
  Deck* deck = Deck::create(2);
  // The shuffle disturbs the order and the draws split the cards over both piles, so restack has
  // both to undo.
  deck->shuffle(3);
  for (int i = 0; i < 5; ++i) deck->draw();
  deck->restack();
  EXPECT_TRUE(deck->getDrawnCards().empty());
  std::vector<std::string> expected;
  for (const char* suit : {"h", "c", "s", "d"}) {
    // Ranks begin with 1, as a deck's ace has the value 1 and is written so, unlike the A of the
    // notation, which has the value 14.
    for (const char* rank : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "T", "J", "Q", "K"}) {
      expected.push_back(rank + std::string(suit));
    }
  }
  expected.insert(expected.end(), {"Zz", "Zz"});
  EXPECT_EQ(texts(deck->getCards()), expected);
}

TEST_F(DeckTest, DrawingFromAnEmptyDeckGivesNothing) {
  LogCapture log;
  Deck* deck = Deck::create(0);
  for (int i = 0; i < 52; ++i) ASSERT_NE(deck->draw(), nullptr);
  // The draw after the 52nd returns null, leaves both piles as they were and logs an error as the
  // latest line.
  EXPECT_EQ(deck->draw(), nullptr);
  EXPECT_EQ(deck->numCards(), 0);
  EXPECT_EQ(deck->getDrawnCards().size(), 52u);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().first, engine::LogLevel::Error);
}

TEST_F(DeckTest, ShufflesAlikeFromTheSameSeedAndOrder) {
  // Decks made within the same second come out of their first reset in the same order.
  Deck* first = Deck::create(0);
  Deck* second = Deck::create(0);
  // The clock may move on to the next second between two creations, so up to three more pairs are
  // made before the test gives up.
  for (int attempt = 0; attempt < 3 && texts(first->getCards()) != texts(second->getCards()); ++attempt) {
    first = Deck::create(0);
    second = Deck::create(0);
  }
  ASSERT_EQ(texts(first->getCards()), texts(second->getCards()));

  const auto before = texts(first->getCards());
  // A seed fixes the swaps and not the result, so equal seeds give equal decks only because the
  // orders before were equal.
  first->shuffle(7);
  second->shuffle(7);
  EXPECT_EQ(texts(first->getCards()), texts(second->getCards()));
  EXPECT_NE(texts(first->getCards()), before);
  // The second deck has now been shuffled by 7 and then by 8, the first by 7 alone.
  second->shuffle(8);
  EXPECT_NE(texts(first->getCards()), texts(second->getCards()));
}

// srand48(7), then for i from 1 up a swap with lrand48() % (i + 1): the card at each place came
// from this place of the order before.
TEST_F(DeckTest, TheShuffleSwapsInTheDocumentedOrder) {
  Deck* deck = Deck::create(0);
  const auto before = texts(deck->getCards());
  deck->shuffle(7);
  // Place 0 now holds the card that was at place 27, place 1 the one from place 11, and so on.
  // Since the table names places and not cards, it holds for whatever order the deck had before.
  const int from[52] = {27, 11, 8,  43, 24, 17, 47, 38, 51, 44, 3,  26, 31, 33, 50, 16, 12, 20,
                        10, 5,  35, 46, 40, 21, 49, 32, 15, 42, 23, 14, 34, 30, 4,  0,  6,  41,
                        9,  1,  39, 22, 13, 37, 36, 28, 18, 25, 7,  45, 19, 29, 48, 2};
  std::vector<std::string> expected;
  for (int place : from) expected.push_back(before[place]);
  EXPECT_EQ(texts(deck->getCards()), expected);
}

TEST_F(DeckTest, TurnsARankWildInTheDeckOnly) {
  // Draws until a two is next. A new deck has four of them, so the loop ends before the deck runs
  // out.
  Deck* deck = Deck::create(0);
  while (deck->getCards().back()->getValue() != 2) deck->draw();
  Card* drawnTwo = deck->draw();
  deck->convertToWild(2);
  EXPECT_FALSE(drawnTwo->isWild());
  int wild = 0;
  for (const auto& card : deck->getCards()) {
    EXPECT_EQ(card->isWild(), card->getValue() == 2) << card->spec();
    wild += card->isWild();
  }
  // Four twos less the drawn one.
  EXPECT_EQ(wild, 3);
  for (const auto& card : deck->getDrawnCards()) EXPECT_FALSE(card->isWild()) << card->spec();
}

TEST_F(DeckTest, RemovesEveryCardOfAValueAndLogsTheSizes) {
  LogCapture log;
  Deck* deck = Deck::create(1);
  // Ends up as the last king in the deck's order; which of the four it is does not matter.
  Card* king = nullptr;
  for (const auto& card : deck->getCards()) {
    if (card->getValue() == 13) king = card;
  }
  // Taken as a starting point, so that the check does not depend on who else holds the card.
  const unsigned referencesBefore = king->getReferenceCount();
  deck->removeByValue(13);
  EXPECT_EQ(king->getReferenceCount(), referencesBefore - 1);  // the deck let it go
  EXPECT_EQ(deck->numCards(), 49);
  for (const auto& card : deck->getCards()) EXPECT_NE(card->getValue(), 13);
  std::vector<std::string> lines;
  for (const auto& [level, line] : log.lines()) lines.push_back(line);
  // 53 is 52 cards and one joker, and the four kings leave 49. Comparing the whole list also shows
  // that creating the deck and counting its cards log nothing.
  EXPECT_EQ(lines, (std::vector<std::string>{"Before 53", "After 49"}));
}

}  // namespace
