#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

// One stored setting: the type it was last set with.
using UserDefaultValue = std::variant<bool, int64_t, double, std::string>;

// The key-value settings store. A set is readable at once; flush() makes every change since the
// last successful flush durable in one step. Numbers convert between the numeric types on read
// (a double is truncated to an int), a string never converts; a missing or mismatched key reads as
// the default. Main thread only.
class UserDefault {
 public:
  virtual ~UserDefault() = default;
  UserDefault(const UserDefault&) = delete;
  UserDefault& operator=(const UserDefault&) = delete;

  bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setDoubleForKey(const std::string& key, double value);
  void setStringForKey(const std::string& key, const std::string& value);

  // Writes the pending changes; on failure they stay pending for the next flush.
  bool flush();
  bool hasPendingChanges() const { return !pending_.empty(); }

 protected:
  UserDefault() = default;

  // Seeds the values read back from storage at start-up.
  void load(std::map<std::string, UserDefaultValue> values) { values_ = std::move(values); }
  // Persists the changed keys atomically: all of them or none.
  virtual bool writeChanges(const std::map<std::string, UserDefaultValue>& changes) = 0;

 private:
  const UserDefaultValue* find(const std::string& key) const;
  void set(const std::string& key, UserDefaultValue value);

  std::map<std::string, UserDefaultValue> values_;
  std::map<std::string, UserDefaultValue> pending_;
};

}  // namespace engine
