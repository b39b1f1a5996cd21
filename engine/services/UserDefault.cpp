/*
 * Keeps settings in memory and tracks which ones still have to be stored. Getters look only at
 * values_; setters write to both values_ and pending_, and flush() hands pending_ to the
 * subclass's writeChanges. Numeric getters share readNumber, which converts between the stored
 * types.
 */
#include "engine/services/UserDefault.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Returns false for a string, and for a double that an integer target cannot hold; out is then
// left untouched.
template <typename Number>
bool readNumber(const UserDefaultValue& value, Number& out) {
  if (const auto* b = std::get_if<bool>(&value)) {
    out = static_cast<Number>(*b);
  } else if (const auto* i = std::get_if<int64_t>(&value)) {
    out = static_cast<Number>(*i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    // The range test comes before the cast because converting an out-of-range double to an integer
    // is undefined behaviour.
    if constexpr (std::is_integral_v<Number>) {
      // Out-of-range doubles have no integer value: the default stands.
      if (!std::isfinite(*d) || *d <= static_cast<double>(std::numeric_limits<Number>::min()) - 1.0 ||
          *d >= static_cast<double>(std::numeric_limits<Number>::max()) + 1.0)
        return false;
    }
    out = static_cast<Number>(*d);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The pointer leads into values_, so a later set of the same key changes what it points to.
const UserDefaultValue* UserDefault::find(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
  const UserDefaultValue* value = find(key);
  // Read as a double so that 0.5 counts as true; an integer read would truncate it to 0.
  double number = 0;
  if (!value || !readNumber(*value, number)) return defaultValue;
  return number != 0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
  const UserDefaultValue* value = find(key);
  int64_t number = 0;
  if (!value || !readNumber(*value, number)) return defaultValue;
  // Read as 64 bits first, then checked: a stored 3000000000 returns the default instead of
  // wrapping, while 2.9 returns 2.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(number);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
  const UserDefaultValue* value = find(key);
  double number = 0;
  if (!value || !readNumber(*value, number)) return defaultValue;
  return number;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
  const UserDefaultValue* value = find(key);
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
  set(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
  set(key, int64_t{value});
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
  set(key, value);
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
  set(key, value);
}

// Several sets of one key before a flush leave a single pending entry with the last value. Setting
// an unchanged value still marks it pending.
void UserDefault::set(const std::string& key, UserDefaultValue value) {
  values_[key] = value;
  pending_[key] = std::move(value);
}

bool UserDefault::flush() {
  if (pending_.empty()) return true;
  if (!writeChanges(pending_)) return false;
  // Cleared only after a successful write, so a failed flush loses nothing.
  pending_.clear();
  return true;
}

}  // namespace engine
