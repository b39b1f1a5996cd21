// Every byte string three clients can send to a table, mixed with disconnects, reconnects and the
// passing of time, through the table's intake and the tests' dealer. Beyond not crashing: the
// seats stay consistent, what the table sends decodes, relayed chat is clean and within its cap,
// the ledger never records a negative amount, and a message that does not decode (or is over the
// table's cap) sends nothing and changes no seat.
//
// Input: a sequence of steps; each starts with a byte `op`:
//   op % 4 == 0: a message from client (op >> 2) % 3: two bytes of length (little-endian), then
//                that many bytes (or what is left);
//   op % 4 == 1: (op >> 2) seconds pass;
//   op % 4 == 2: client (op >> 2) % 3 loses its connection;
//   op % 4 == 3: client (op >> 2) % 3 connects (again).
#include "HighCardGame.h"
#include "tests/support/TableDriver.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace quorvin::server::tables;
using namespace quorvin::server::tables::testing;
using com::quorvinlabs::ControlPacket;

namespace {

constexpr size_t kClients = 3;

void check(bool condition) {
  if (!condition) std::abort();
}

void checkTable(TableDriver& driver, const TableSettings& settings,
                const std::shared_ptr<RecordingPeer> (&peers)[kClients]) {
  int humans = 0;
  std::set<int64_t> users;
  for (int s = 0; s < kSeats; ++s) {
    const SeatInfo* seat = driver.table().seat(s);
    if (!seat || seat->bot) continue;
    ++humans;
    check(users.insert(seat->userId).second);
  }
  check(humans == driver.table().humanSeats());
  for (const auto& peer : peers) {
    if (!peer) continue;
    check(peer->undecodable == 0);
    for (const auto& packet : peer->received) {
      if (!packet.has_control() || packet.control().command() != ControlPacket::CHAT) continue;
      const std::string& line = packet.control().message();
      check(!line.empty() && line.size() <= settings.maxChatBytes);
      for (unsigned char c : line) check(c >= 0x20 && c != 0x7f);
    }
    peer->clear();
  }
  for (const auto& round : driver.rounds()) {
    for (const auto& entry : round.entries) check(entry.bet >= 0 && entry.win >= 0);
  }
}

// What a refused message must leave as it was.
std::vector<std::tuple<int64_t, int64_t, bool, bool>> seats(TableDriver& driver) {
  std::vector<std::tuple<int64_t, int64_t, bool, bool>> occupants;
  for (int s = 0; s < kSeats; ++s) {
    const SeatInfo* seat = driver.table().seat(s);
    occupants.push_back(seat ? std::tuple(seat->userId, seat->chips, seat->connected, seat->inRound)
                             : std::tuple(int64_t{0}, int64_t{0}, false, false));
  }
  return occupants;
}

bool refused(const std::string& bytes) {
  com::quorvinlabs::MessagePacket packet;
  return bytes.size() > Table::kMaxPacketBytes || !packet.ParseFromString(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  TableSettings settings = TableDriver::instantSettings();
  settings.maxChatBytes = 40;
  TableDriver driver(highCardGame(), settings);
  std::shared_ptr<RecordingPeer> peers[kClients];
  auto connect = [&](size_t client) {
    peers[client] = driver.join(static_cast<int64_t>(client + 1), "P" + std::to_string(client), 150 * (client + 1));
  };
  for (size_t client = 0; client < kClients; ++client) connect(client);
  size_t at = 0;
  while (at < size) {
    const uint8_t op = data[at++];
    const size_t client = (op >> 2) % kClients;
    switch (op % 4) {
      case 0: {
        size_t length = 0;
        if (at < size) length = data[at++];
        if (at < size) length |= static_cast<size_t>(data[at++]) << 8;
        length = std::min(length, size - at);
        if (peers[client]) {
          const std::string bytes(reinterpret_cast<const char*>(data + at), length);
          checkTable(driver, settings, peers);
          const auto before = seats(driver);
          driver.sendBytes(peers[client], bytes);
          if (refused(bytes)) {
            check(seats(driver) == before);
            for (const auto& peer : peers) check(!peer || peer->received.empty());
          }
        }
        at += length;
        break;
      }
      case 1:
        driver.advance(op >> 2);
        break;
      case 2:
        if (peers[client]) driver.disconnect(peers[client]);
        break;
      case 3:
        connect(client);
        break;
    }
    checkTable(driver, settings, peers);
  }
  return 0;
}
