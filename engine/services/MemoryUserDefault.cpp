/*
 * A successful flush merges its changes into flushed_ and is counted; a failing one changes
 * nothing.
 */
#include "engine/services/MemoryUserDefault.h"

namespace engine {

bool MemoryUserDefault::writeChanges(const std::map<std::string, UserDefaultValue>& changes) {
  if (failFlushes_) return false;
  for (const auto& [key, value] : changes) flushed_[key] = value;
  ++flushCount_;
  return true;
}

}  // namespace engine
