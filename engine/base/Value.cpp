/*
 * Implements copying, conversion and comparison for a variant whose containers sit behind
 * unique_ptr. Each operation switches on getType, which casts the variant's index, so the Type
 * enumerators and the variant's alternatives must stay in the same order. Numeric text passes
 * through numberStart and then from_chars, which ignores the locale. The narrower conversions
 * build on the wider ones: asInt on asInt64, asFloat on asDouble.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {
namespace {

// One shared empty container lets the const accessors return a reference that stays valid whatever
// type the value holds.
const ValueVector& emptyVector() {
  static const ValueVector empty;
  return empty;
}

const ValueMap& emptyMap() {
  static const ValueMap empty;
  return empty;
}

// Skips leading spaces and the control characters from tab to carriage return, then one plus sign.
std::string_view numberStart(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r'))) ++start;
  text.remove_prefix(start);
  // from_chars takes no plus sign; a minus it handles itself.
  if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
  return text;
}

int64_t parseInteger(std::string_view text) {
  text = numberStart(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value unchanged, so the sign of the text picks the limit to
  // saturate at.
  if (error == std::errc::result_out_of_range) {
    return !text.empty() && text[0] == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  // Trailing characters are no error: "12abc" gives 12, while "abc" gives 0.
  return error == std::errc() ? value : 0;
}

double parseReal(std::string_view text) {
  text = numberStart(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0.0;
}

// Casting NaN or an out-of-range double to an integer is undefined, so those are handled first.
// The cast then drops the fraction toward zero: -2.7 gives -2.
int64_t truncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or past it saturates.
  constexpr double limit = 9223372036854775808.0;
  if (value >= limit) return std::numeric_limits<int64_t>::max();
  // Strictly less, because -2^63 itself fits in an int64_t and casts exactly.
  if (value < -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

std::string formatReal(double value) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double: 0.1
  // gives "0.1" and 1.0 gives "1". That fits well within the buffer.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

const Value Value::Null;

// The variant starts out as monostate, so the assignment has a valid value to replace.
Value::Value(const Value& other) {
  *this = other;
}

Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  switch (other.getType()) {
    case Type::Vector:
      // A unique_ptr cannot be copied, so a new container is built from the old one's contents,
      // which copies nested values in turn. It is complete before the previous data is freed.
      data_ = std::make_unique<ValueVector>(*std::get<std::unique_ptr<ValueVector>>(other.data_));
      break;
    case Type::Map:
      data_ = std::make_unique<ValueMap>(*std::get<std::unique_ptr<ValueMap>>(other.data_));
      break;
    case Type::None:
      data_ = std::monostate{};
      break;
    case Type::Boolean:
      data_ = std::get<bool>(other.data_);
      break;
    case Type::Integer:
      data_ = std::get<int64_t>(other.data_);
      break;
    case Type::Double:
      data_ = std::get<double>(other.data_);
      break;
    case Type::String:
      data_ = std::get<std::string>(other.data_);
      break;
  }
  return *this;
}

// A moved-from variant would keep its type with an emptied payload, such as a null container
// pointer; the exchange puts monostate there, so the source reads as null.
Value::Value(Value&& other) noexcept : data_(std::exchange(other.data_, std::monostate{})) {}

Value& Value::operator=(Value&& other) noexcept {
  // The exchange takes the payload out before the old data is destroyed, so moving a nested
  // element over its own parent works.
  if (this != &other) data_ = std::exchange(other.data_, std::monostate{});
  return *this;
}

Value::~Value() = default;

bool Value::asBool() const {
  switch (getType()) {
    case Type::Boolean:
      return std::get<bool>(data_);
    case Type::Integer:
      return std::get<int64_t>(data_) != 0;
    case Type::Double:
      return std::get<double>(data_) != 0.0;
    case Type::String: {
      const std::string& text = std::get<std::string>(data_);
      // Exact, case-sensitive matches: "0.0" and "False" both count as true.
      return !(text.empty() || text == "0" || text == "false");
    }
    default:
      return false;
  }
}

int64_t Value::asInt64() const {
  switch (getType()) {
    case Type::Boolean:
      return std::get<bool>(data_) ? 1 : 0;
    case Type::Integer:
      return std::get<int64_t>(data_);
    case Type::Double:
      return truncateToInt64(std::get<double>(data_));
    case Type::String:
      return parseInteger(std::get<std::string>(data_));
    default:
      return 0;
  }
}

int Value::asInt() const {
  const int64_t value = asInt64();
  // Clamps rather than wraps: with a 32-bit int, 3000000000 gives 2147483647.
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

double Value::asDouble() const {
  switch (getType()) {
    case Type::Boolean:
      return std::get<bool>(data_) ? 1.0 : 0.0;
    case Type::Integer:
      return static_cast<double>(std::get<int64_t>(data_));
    case Type::Double:
      return std::get<double>(data_);
    case Type::String:
      return parseReal(std::get<std::string>(data_));
    default:
      return 0.0;
  }
}

float Value::asFloat() const {
  return static_cast<float>(asDouble());
}

std::string Value::asString() const {
  switch (getType()) {
    case Type::Boolean:
      return std::get<bool>(data_) ? "true" : "false";
    case Type::Integer:
      return std::to_string(std::get<int64_t>(data_));
    case Type::Double:
      return formatReal(std::get<double>(data_));
    case Type::String:
      return std::get<std::string>(data_);
    default:
      return std::string();
  }
}

const ValueVector& Value::asValueVector() const {
  return getType() == Type::Vector ? *std::get<std::unique_ptr<ValueVector>>(data_) : emptyVector();
}

const ValueMap& Value::asValueMap() const {
  return getType() == Type::Map ? *std::get<std::unique_ptr<ValueMap>>(data_) : emptyMap();
}

ValueVector& Value::asValueVector() {
  // Whatever was held before is lost, so check the type first if it matters. A const Value picks
  // the overload above and is left unchanged.
  if (getType() != Type::Vector) data_ = std::make_unique<ValueVector>();
  return *std::get<std::unique_ptr<ValueVector>>(data_);
}

ValueMap& Value::asValueMap() {
  if (getType() != Type::Map) data_ = std::make_unique<ValueMap>();
  return *std::get<std::unique_ptr<ValueMap>>(data_);
}

bool Value::operator==(const Value& other) const {
  // No conversion takes place: the integer 1 and the real 1.0 are unequal.
  if (getType() != other.getType()) return false;
  switch (getType()) {
    case Type::Vector:
      // Comparing the variants directly would compare the pointers' addresses, so containers are
      // compared by content here.
      return asValueVector() == other.asValueVector();
    case Type::Map:
      return asValueMap() == other.asValueMap();
    default:
      return data_ == other.data_;
  }
}

}  // namespace engine
