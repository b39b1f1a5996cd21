/*
 * Checks the text and number helpers of Utils against tables of inputs and expected results.
 * Amounts are tested in a short and a full form, including values outside 64 bits, NaN and a
 * locale with a decimal comma; the rest covers bet steps, URI encoding, splitting and shortening.
 * The tests need no fixture and share no state except the process-wide numeric locale, which one
 * of them changes and puts back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Utils.h"

namespace {

TEST(Utils, CurrencyShortensWithIndianSuffixes) {
  // The suffix is chosen before rounding: 99'999 still counts in K and rounds to 100.0K, while
  // 100'000 is 1L. A remainder below a tenth of the unit leaves no decimal, so 1050 is 1K, but
  // 1999 rounds up and keeps its zero.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},           {999, "999"},        {1000, "1K"},          {1500, "1.5K"},
      {1050, "1K"},       {1999, "2.0K"},      {99'999, "100.0K"},    {100'000, "1L"},
      {2'500'000, "25L"}, {10'000'000, "1Cr"}, {32'000'000, "3.2Cr"}, {-1500, "-1.5K"},
      {-1000, "-1K"},     {0.5, "0.5"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(Utils::currency(amount), text) << amount;
  // Beyond the 64-bit range, at its ends; NaN as 0.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Larger amounts are clamped to the 64-bit limits: 9,223,372,036,854,775,807 / 10,000,000 is
  // 922337203685.47..., shown as 922337203685.5Cr.
  const std::pair<double, const char*> beyond[] = {
      {1e30, "922337203685.5Cr"},
      {kInfinity, "922337203685.5Cr"},
      {-kInfinity, "-922337203685.5Cr"},
      {std::nan(""), "0"},
  };
  for (const auto& [amount, text] : beyond) EXPECT_EQ(Utils::currency(amount), text) << amount;
}

TEST(Utils, FullCurrencyGroupsEveryThreeDigitsOverTheWhole64BitRange) {
  // The fraction is cut off, not rounded: 12.9 gives 12.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {1000, "1,000"},
      {1'000'005, "1,000,005"},
      {-12'345, "-12,345"},
      {999, "999"},
      {4'294'967'296.0, "4,294,967,296"},
      {-9'007'199'254'740'992.0, "-9,007,199,254,740,992"},
      {1e30, "9,223,372,036,854,775,807"},
      {-1e30, "-9,223,372,036,854,775,808"},
      {12.9, "12"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(Utils::fullCurrency(amount), text) << amount;
}

TEST(Utils, AmountsIgnoreTheNumericLocale) {
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(Utils::currency(1500), "1.5K");
  // The locale belongs to the whole process, so later tests would inherit the comma without this
  // line.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(Utils, BetsStepAlongTheOneTwoFiveSeries) {
  // Values off the series, such as 7 and 300, stay as they are. So does 10^19, because doubling it
  // would pass the 64-bit maximum of about 1.8 * 10^19.
  const std::pair<uint64_t, uint64_t> next[] = {
      {0, 1},
      {1, 2},
      {2, 5},
      {5, 10},
      {7, 7},
      {300, 300},
      {50'000, 100'000},
      {1000, 2000},
      {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()},
      {10'000'000'000'000'000'000ULL, 10'000'000'000'000'000'000ULL}};
  for (const auto& [from, to] : next) EXPECT_EQ(Utils::nextBet(from), to) << from;
  EXPECT_EQ(Utils::nextBet(5'000'000'000'000'000'000ULL), 10'000'000'000'000'000'000ULL);

  // 1 is the floor: both 0 and 1 give 1.
  const std::pair<uint64_t, uint64_t> prev[] = {{0, 1},   {1, 1},   {2, 1},    {5, 2},     {10, 5},
                                                {20, 10}, {50, 20}, {100, 50}, {500, 200}, {7, 7}};
  for (const auto& [from, to] : prev) EXPECT_EQ(Utils::prevBet(from), to) << from;
}

TEST(Utils, UriEncodeKeepsOnlyLettersAndDigits) {
  EXPECT_EQ(Utils::UriEncode("a b-c"), "a%20b%2Dc");
  EXPECT_EQ(Utils::UriEncode(""), "");
  EXPECT_EQ(Utils::UriEncode("Az09_.~"), "Az09%5F%2E%7E");
  // One letter of two UTF-8 bytes; each byte gets its own escape.
  EXPECT_EQ(Utils::UriEncode("\xC3\xA9"), "%C3%A9");
}

TEST(Utils, SplitStringKeepsOrDropsEmptyPieces) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(Utils::splitString("a,,b", ",", false), (Pieces{"a", "b"}));
  EXPECT_EQ(Utils::splitString("a,,b", ",", true), (Pieces{"a", "", "b"}));
  EXPECT_EQ(Utils::splitString("abc", ",", false), (Pieces{"abc"}));
  EXPECT_EQ(Utils::splitString("", ",", false), Pieces{});
  // An empty text is one empty piece when empty pieces are kept, and no piece when they are
  // dropped.
  EXPECT_EQ(Utils::splitString("", ",", true), (Pieces{""}));
  EXPECT_EQ(Utils::splitString("As,Kd:Qh", ":", false), (Pieces{"As,Kd", "Qh"}));
  EXPECT_EQ(Utils::splitString("a::b::", "::", true), (Pieces{"a", "b", ""}));
  EXPECT_EQ(Utils::splitString("a,b", "", false), (Pieces{"a,b"}));
}

TEST(Utils, LimitStringShortensToNPlusOneCharacters) {
  // Nine characters against a limit of 6 keep the first 5 and gain two dots, 7 in all. A limit of
  // 3 leaves the text whole.
  EXPECT_EQ(Utils::limitString("ABCDEFGHI", 6), "ABCDE..");
  EXPECT_EQ(Utils::limitString("ABC", 6), "ABC");
  EXPECT_EQ(Utils::limitString("ABCDEFGHI", 3), "ABCDEFGHI");
  EXPECT_EQ(Utils::limitString("ABCDEF", 6), "ABCDEF");
  // Characters, not bytes: a name is never cut inside a letter.
  EXPECT_EQ(Utils::limitString("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4), "\xC3\xA9\xC3\xA9\xC3\xA9..");
}

TEST(Utils, SmallHelpers) {
  EXPECT_EQ(Utils::mapLogo("zarnik_casino"), "casino");
  EXPECT_EQ(Utils::mapLogo("slots"), "slots");
  EXPECT_EQ(Utils::upper('q'), 'Q');
  EXPECT_EQ(Utils::upper('7'), '7');
  EXPECT_EQ(Utils::getPlatform(), "android");
}

}  // namespace
