#pragma once

#include <map>
#include <string>

#include "engine/services/UserDefault.h"

namespace engine {

// The settings store for tests: nothing touches the disk. It keeps what each flush wrote, so a
// test can tell a value that was only set from one that was made durable, and it can be told to
// fail its flushes.
class MemoryUserDefault : public UserDefault {
 public:
  MemoryUserDefault() = default;

  int flushCount() const { return flushCount_; }
  const std::map<std::string, UserDefaultValue>& flushed() const { return flushed_; }
  void setFailFlushes(bool fail) { failFlushes_ = fail; }

 protected:
  bool writeChanges(const std::map<std::string, UserDefaultValue>& changes) override;

 private:
  std::map<std::string, UserDefaultValue> flushed_;
  int flushCount_ = 0;
  bool failFlushes_ = false;
};

}  // namespace engine
