/*
 * Checks how VideoPokerVariant turns JSON into a playable variant, and what it refuses. Text
 * reaches parse() from the shipped asset file or from small inline objects, while load() is tried
 * through the engine's resource root. Refusals are checked twice: by the empty optional and by the
 * reason written to the engine log, which LogCapture collects. The remaining tests cover the deck
 * built from the description and the arithmetic of wins at the edges of 64 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "VideoPokerTestSupport.h"
#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerVariant.h"

namespace {

using com::quorvinlabs::VideoPokerGameType;

// Collects engine log lines for as long as it is in scope. The sink holds a pointer to this
// object, so it must stay where it was built, and two captures must not overlap because they would
// share the one sink.
class LogCapture {
 public:
  LogCapture() {
    // The line arrives as a view, so it is copied into a string that can outlast the call.
    engine::setLogSink([this](engine::LogLevel, std::string_view line) { lines_.emplace_back(line); });
  }
  // Replaces the sink that points here, since a later log line would otherwise write into a
  // destroyed object.
  ~LogCapture() { engine::setLogSink({}); }
  std::string text() const {
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
  }

 private:
  std::vector<std::string> lines_;
};

// Puts the body under the key "TEST", the name the tests then ask parse() for. The body goes in
// verbatim, so malformed or non-object bodies reach the parser unchanged.
std::string wrap(const std::string& variant) {
  return "{\"TEST\": " + variant + "}";
}

TEST(VideoPokerVariant, LoadsEveryVariantOfTheFile) {
  engine::AutoreleasePool pool;
  const std::string file = videopoker_test::readAsset(VideoPokerVariant::kFileName);
  ASSERT_FALSE(file.empty());
  // Ordered by the numeric value of the game type, which the loop casts from its index.
  const char* names[] = {"JACKS OR BETTER",     "DEUCES WILD",         "DOUBLE BONUS",       "BONUS",
                         "DOUBLE DOUBLE BONUS", "TRIPLE DOUBLE BONUS", "BONUS POKER DELUXE", "ACES AND FACES"};
  for (int type = 0; type <= 7; ++type) {
    const auto gameType = static_cast<VideoPokerGameType>(type);
    EXPECT_STREQ(VideoPokerVariant::nameOf(gameType), names[type]);
    const auto variant = VideoPokerVariant::parse(file, gameType);
    ASSERT_TRUE(variant.has_value()) << names[type];
    EXPECT_EQ(variant->getName(), names[type]);
    // The natural royal flush tops every paytable at 800 a chip.
    const int top = variant->getResults().back();
    // Results run from the lowest-paying upwards, so back() is the top entry. It may be either of
    // two types, because a paytable with wild cards can list the natural royal apart from the wild
    // one.
    EXPECT_TRUE(top == static_cast<int>(VideoPokerHandType::RoyalFlush) ||
                top == static_cast<int>(VideoPokerHandType::NaturalRoyalFlush));
    EXPECT_EQ(variant->getPayouts().back(), 800);
    Deck* deck = variant->createDeck();
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->numCards(), 52);
    int wild = 0;
    for (const auto& card : deck->getCards()) wild += card->isWild();
    // Only Deuces Wild has wild cards: its four twos.
    EXPECT_EQ(wild, gameType == com::quorvinlabs::VIDEOPOKER_DEUCES_WILD ? 4 : 0);
  }
  EXPECT_STREQ(VideoPokerVariant::nameOf(static_cast<VideoPokerGameType>(8)), "NOTHING");
  LogCapture log;
  // An unknown type is looked up as "NOTHING", which the file does not hold, so the refusal in the
  // log quotes that name.
  EXPECT_FALSE(VideoPokerVariant::parse(file, static_cast<VideoPokerGameType>(8)).has_value());
  EXPECT_NE(log.text().find("\"NOTHING\""), std::string::npos);
}

TEST(VideoPokerVariant, LoadsThroughTheSearchPaths) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // FileUtils is a shared instance, so the root is remembered here and put back at the end for the
  // tests that run later.
  const std::string root = files->getDefaultResourceRootPath();
  files->setDefaultResourceRootPath(QUORVIN_ASSETS_DIR);
  const auto variant = VideoPokerVariant::load(com::quorvinlabs::VIDEOPOKER_DEUCES_WILD);
  ASSERT_TRUE(variant.has_value());
  EXPECT_EQ(variant->getWildRanks(), std::vector<int>{2});
  LogCapture log;
  EXPECT_FALSE(VideoPokerVariant::load(com::quorvinlabs::VIDEOPOKER_BONUS, "videopoker/missing.json").has_value());
  EXPECT_NE(log.text().find("\"BONUS\" refused: \"videopoker/missing.json\" cannot be read"), std::string::npos)
      << log.text();
  files->setDefaultResourceRootPath(root);
}

TEST(VideoPokerVariant, BuildsTheDeckItDescribes) {
  engine::AutoreleasePool pool;
  const auto variant = VideoPokerVariant::parse(
      wrap(R"({"results": [9, 0], "payouts": [0, 1], "jokers": 2, "wild": [1], "exclude": [13, 12, 13]})"), "TEST");
  ASSERT_TRUE(variant.has_value());
  // Rank 13 is listed twice but removed once: 52 - 2 x 4 + 2 jokers = 46.
  EXPECT_EQ(variant->deckSize(), 46);
  Deck* deck = variant->createDeck();
  EXPECT_EQ(deck->numCards(), 46);
  int jokers = 0, wildAces = 0;
  for (const auto& card : deck->getCards()) {
    // With ranks 12 and 13 excluded, no card may reach 12 modulo 20; the jokers go through this
    // check as well.
    EXPECT_LT(card->getValue() % 20, 12) << card->spec();
    jokers += card->getValue() == Card::kJokerValue;
    wildAces += card->getValue() == 1 && card->isWild();
  }
  EXPECT_EQ(jokers, 2);
  EXPECT_EQ(wildAces, 4);

  // "jokers", "wild" and "exclude" are optional, and leaving them out gives the plain deck of 52.
  const auto plain = VideoPokerVariant::parse(wrap(R"({"results": [9, 0], "payouts": [0, 1]})"), "TEST");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->deckSize(), 52);
}

TEST(VideoPokerVariant, RefusesAVariantUnfitToPlay) {
  // Each row pairs a text with a fragment of the reason expected in the log. Near misses sit just
  // outside a range, such as ranks 0 and 14 around 1 to 13. The last row excludes eleven ranks,
  // leaving 52 - 44 = 8 cards, fewer than the ten that the closing check accepts.
  const struct {
    std::string text;
    const char* reason;
  } broken[] = {
      {"", "not JSON"},
      {"{\"TEST\": ", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"OTHER\": {}}", "does not hold it"},
      {wrap("[8, 0]"), "not a JSON object"},
      {wrap(R"({"payouts": [1, 800]})"), "\"results\" is missing"},
      {wrap(R"({"results": [8, 0]})"), "\"payouts\" is missing"},
      {wrap(R"({"results": [0], "payouts": [800]})"), "fewer than two"},
      {wrap(R"({"results": [], "payouts": []})"), "fewer than two"},
      {wrap(R"({"results": [8, 0], "payouts": [1]})"), "one payout per result"},
      {wrap(R"({"results": [8, 25], "payouts": [1, 800]})"), "\"results\""},
      {wrap(R"({"results": [8, -1], "payouts": [1, 800]})"), "\"results\""},
      {wrap(R"({"results": [8, "0"], "payouts": [1, 800]})"), "\"results\""},
      {wrap(R"({"results": [8, 0.5], "payouts": [1, 800]})"), "\"results\""},
      {wrap(R"({"results": 8, "payouts": [1, 800]})"), "\"results\" is not an array"},
      {wrap(R"({"results": [8, 0], "payouts": [1, -800]})"), "\"payouts\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 1000001]})"), "\"payouts\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "wild": [0]})"), "\"wild\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "wild": [14]})"), "\"wild\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "exclude": [2, 14]})"), "\"exclude\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "jokers": -1})"), "\"jokers\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "jokers": 53})"), "\"jokers\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "jokers": "2"})"), "\"jokers\""},
      {wrap(R"({"results": [8, 0], "payouts": [1, 800], "exclude": [1,2,3,4,5,6,7,8,9,10,11]})"), "keeps 8 cards"},
  };
  for (const auto& test : broken) {
    SCOPED_TRACE(test.text);
    // A fresh capture for each row, so that the reason logged for an earlier row cannot satisfy
    // the search.
    LogCapture log;
    EXPECT_FALSE(VideoPokerVariant::parse(test.text, "TEST").has_value());
    EXPECT_NE(log.text().find("\"TEST\" refused"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find(test.reason), std::string::npos) << log.text();
  }
  // Eleven ranks out and two jokers in still leave ten cards to play with.
  EXPECT_TRUE(
      VideoPokerVariant::parse(
          wrap(R"({"results": [8, 0], "payouts": [1, 800], "jokers": 2, "exclude": [1,2,3,4,5,6,7,8,9,10,11]})"),
          "TEST")
          .has_value());
}

TEST(VideoPokerVariant, RefusesFilesBeyondItsBounds) {
  LogCapture log;
  std::string large = wrap(R"({"results": [8, 0], "payouts": [1, 800]})");
  // Trailing blanks are legal JSON, so the size is the only thing wrong with this text.
  large.append(VideoPokerVariant::kMaxFileSize, ' ');
  EXPECT_FALSE(VideoPokerVariant::parse(large, "TEST").has_value());
  EXPECT_NE(log.text().find("larger than"), std::string::npos);

  // Nesting this deep could exhaust the stack of a recursive parser. Only the refusal is checked,
  // not its reason.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  EXPECT_FALSE(VideoPokerVariant::parse(deep, "TEST").has_value());
  std::string many = "{\"TEST\": {\"results\": [";
  // 65 nines and the closing 0 make 66 results. The payouts are empty too, yet the log has to name
  // the bound on entries.
  for (int i = 0; i < 65; ++i) many += "9,";
  many += "0], \"payouts\": []}}";
  EXPECT_FALSE(VideoPokerVariant::parse(many, "TEST").has_value());
  EXPECT_NE(log.text().find("more than 64 entries"), std::string::npos);
}

TEST(VideoPokerVariant, WinsNeverTurnIntoDebits) {
  // Index 1 pays 250 a chip, the factor in all the products below.
  const auto variant = VideoPokerVariant::parse(wrap(R"({"results": [8, 0], "payouts": [1, 250]})"), "TEST");
  ASSERT_TRUE(variant.has_value());
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(variant->win(10, 1), 2'500);
  EXPECT_EQ(variant->win(3'000'000'000, 1), 750'000'000'000);  // past 32 bits
  // The largest bet whose product still fits in 64 bits: 36,893,488,147,419,103 x 250 =
  // 9,223,372,036,854,775,750. One chip more would overflow, so the win is held at the maximum
  // instead of wrapping to a negative amount.
  EXPECT_EQ(variant->win(kLargest / 250, 1), kLargest / 250 * 250);
  EXPECT_EQ(variant->win(kLargest / 250 + 1, 1), kLargest);
  EXPECT_EQ(variant->win(kLargest, 1), kLargest);
  // Index -1 stands for a hand that pays nothing, and 2 is one past this paytable of two entries.
  // Both win 0, as do bets of zero or less.
  EXPECT_EQ(variant->win(10, -1), 0);
  EXPECT_EQ(variant->win(10, 2), 0);
  EXPECT_EQ(variant->win(0, 1), 0);
  EXPECT_EQ(variant->win(-10, 1), 0);
}

}  // namespace
