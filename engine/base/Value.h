#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A variant value as property lists and data files hold them: nothing, a bool, an integer, a
// real, a string, a vector or a string-keyed map. Values copy deeply. The as...() conversions
// never fail: a value that cannot convert gives 0, false, "" or an empty container. Numbers read
// from and written to strings ignore the process locale.
class Value {
 public:
  enum class Type { None, Boolean, Integer, Double, String, Vector, Map };

  static const Value Null;

  Value() = default;
  Value(bool value) : data_(value) {}
  Value(int value) : data_(int64_t{value}) {}
  Value(int64_t value) : data_(value) {}
  Value(float value) : data_(double{value}) {}
  Value(double value) : data_(value) {}
  Value(const char* value) : data_(std::string(value)) {}
  Value(std::string value) : data_(std::move(value)) {}
  Value(std::string_view value) : data_(std::string(value)) {}
  Value(ValueVector value) : data_(std::make_unique<ValueVector>(std::move(value))) {}
  Value(ValueMap value) : data_(std::make_unique<ValueMap>(std::move(value))) {}

  Value(const Value& other);
  Value(Value&& other) noexcept;  // leaves `other` null
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Type getType() const { return static_cast<Type>(data_.index()); }
  bool isNull() const { return getType() == Type::None; }

  // Strings convert as C's atoi and atof would in the "C" locale: leading white space, a sign,
  // then as many characters as form a number; anything else is 0.
  bool asBool() const;
  int asInt() const;
  int64_t asInt64() const;
  float asFloat() const;
  double asDouble() const;
  std::string asString() const;

  // The container held, or an empty one for any other type. The mutable forms turn a value of
  // another type into an empty container first.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  bool operator==(const Value& other) const;

 private:
  using Data = std::variant<std::monostate, bool, int64_t, double, std::string, std::unique_ptr<ValueVector>,
                            std::unique_ptr<ValueMap>>;
  Data data_;
};

}  // namespace engine
