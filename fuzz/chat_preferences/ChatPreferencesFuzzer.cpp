// The chat preferences file as the device finds it: reading never crashes; what is accepted stays
// within the caps (ten recent lines, distinct favourites) and reads back the same after writing;
// what is refused leaves nothing behind.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "com/quorvinlabs/chat.pb.h"
#include "lobby/ChatLayer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  com::quorvinlabs::ChatPreferences read;
  read.add_recent()->set_message("left over");
  if (!ChatLayer::readPreferences(bytes, read)) {
    check(read.recent_size() == 0 && read.favorites_size() == 0);
    return 0;
  }
  check(size <= ChatLayer::kMaxPreferencesBytes);
  check(read.recent_size() <= ChatLayer::kMaxRecent);
  check(read.favorites_size() <= ChatLayer::kMaxFavorites);
  std::set<std::string> favourites;
  for (const auto& favourite : read.favorites()) check(favourites.insert(favourite.message()).second);

  const std::string written = read.SerializeAsString();
  com::quorvinlabs::ChatPreferences again;
  check(ChatLayer::readPreferences(written, again));
  check(again.SerializeAsString() == written);
  return 0;
}
