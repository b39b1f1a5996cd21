// Every schema read from the network or from a file, parsed from the same bytes, then written
// back and read again: nothing may crash, and a message that parsed must survive its own round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/leaderboard.pb.h"
#include "com/quorvinlabs/lobby2.pb.h"
#include "com/quorvinlabs/log.pb.h"
#include "com/quorvinlabs/messages.pb.h"

namespace {

template <typename Message>
void roundTrip(const uint8_t* data, size_t size) {
  Message message;
  if (!message.ParsePartialFromArray(data, static_cast<int>(size))) return;
  const std::string written = message.SerializePartialAsString();
  Message again;
  if (!again.ParsePartialFromString(written) || again.SerializePartialAsString() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLargestPacket = 1 << 20;
  if (size > kLargestPacket) return 0;
  using namespace com::quorvinlabs;
  roundTrip<MessagePacket>(data, size);
  roundTrip<LobbyPacket2>(data, size);
  roundTrip<LeaderboardPacket>(data, size);
  roundTrip<ChatDatabase>(data, size);
  roundTrip<ChatPreferences>(data, size);
  roundTrip<LogPacket>(data, size);
  return 0;
}
