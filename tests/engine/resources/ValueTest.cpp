/*
 * Pins down the conversions of the variant type: each getter answers for each stored type with a
 * defined result instead of an error. The tests go from a table of ordinary conversions through
 * numbers that do not fit and the process locale to copying, moving and changing containers. They
 * are independent of each other, apart from the locale, which belongs to the whole process and has
 * to be put back.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace engine {
namespace {

// One stored value and what each getter must return for it. There is no float column, because that
// expectation is the double narrowed.
struct Conversion {
  Value value;
  bool asBool;
  int asInt;
  double asDouble;
  std::string asString;
};

TEST(ValueTest, ConvertsBetweenTypesWithoutFailing) {
  // Fractions are cut towards zero, so -2.75 gives -2. Text yields the number it starts with after
  // leading spaces, or 0 if there is none. As a bool, text is false only when it is empty, "0" or
  // "false" among these cases, so "abc" is true although its number is 0.
  const Conversion cases[] = {
      {Value(), false, 0, 0.0, ""},
      {Value(true), true, 1, 1.0, "true"},
      {Value(false), false, 0, 0.0, "false"},
      {Value(42), true, 42, 42.0, "42"},
      {Value(int64_t{-7}), true, -7, -7.0, "-7"},
      {Value(2.75), true, 2, 2.75, "2.75"},
      {Value(-2.75), true, -2, -2.75, "-2.75"},
      {Value(10.0), true, 10, 10.0, "10"},
      {Value("12"), true, 12, 12.0, "12"},
      {Value("  -3.5xyz"), true, -3, -3.5, "  -3.5xyz"},
      {Value("+8"), true, 8, 8.0, "+8"},
      {Value("abc"), true, 0, 0.0, "abc"},
      {Value("0"), false, 0, 0.0, "0"},
      {Value("false"), false, 0, 0.0, "false"},
      {Value(""), false, 0, 0.0, ""},
      {Value(ValueVector{Value(1)}), false, 0, 0.0, ""},
      {Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0, ""},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.asString);
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asInt(), c.asInt);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
    EXPECT_EQ(c.value.asString(), c.asString);
  }
}

TEST(ValueTest, OutOfRangeNumbersSaturateInsteadOfOverflowing) {
  EXPECT_EQ(Value(1e30).asInt(), std::numeric_limits<int>::max());
  EXPECT_EQ(Value(-1e30).asInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).asInt(), 0);
  EXPECT_EQ(Value("99999999999999999999999").asInt64(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Value(int64_t{5000000000}).asInt(), std::numeric_limits<int>::max());
}

TEST(ValueTest, NumbersIgnoreTheProcessLocale) {
  // The game sets the numeric locale from the environment; a decimal comma must not leak in.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_FLOAT_EQ(Value("1.5").asFloat(), 1.5f);
  EXPECT_EQ(Value(0.25).asString(), "0.25");
  // The checks above are EXPECT and not ASSERT, so a failure still reaches this line and later
  // tests do not inherit the decimal comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ValueTest, ContainersCopyDeeplyAndMovesLeaveNull) {
  Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}});
  Value copy = original;
  copy.asValueMap()["list"].asValueVector().push_back(Value(3));
  EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
  EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);
  EXPECT_FALSE(original == copy);

  Value moved = std::move(copy);
  // Checked before the next line, because `copy` is not const and its asValueMap() may turn the
  // null into an empty map.
  EXPECT_TRUE(copy.isNull());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_TRUE(copy.asValueMap().empty());
  EXPECT_EQ(moved.asValueMap().at("list").asValueVector().at(1).asString(), "two");

  // The mutable accessors turn another type into an empty container; the const ones never change.
  Value number(5);
  // The const reference selects the read-only overload, so the integer stays an integer until the
  // mutable call below.
  const Value& constNumber = number;
  EXPECT_TRUE(constNumber.asValueVector().empty());
  EXPECT_EQ(number.getType(), Value::Type::Integer);
  number.asValueVector().push_back(Value(1));
  EXPECT_EQ(number.getType(), Value::Type::Vector);
}

}  // namespace
}  // namespace engine
