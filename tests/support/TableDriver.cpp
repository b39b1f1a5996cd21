/*
 * Runs one Table on a manual executor and records what it sends and reports. join(), sendBytes()
 * and disconnect() call the table and then run the executor's pending work, so a test can look at
 * the results as soon as they return. Packets end up in the RecordingPeer, while the table's
 * events fill the driver's own lists.
 */
#include "tests/support/TableDriver.h"

namespace quorvin::server::tables::testing {

using com::quorvinlabs::ControlPacket;

void RecordingPeer::deliver(std::shared_ptr<const std::string> bytes) {
  MessagePacket packet;
  if (!packet.ParseFromString(*bytes)) ++undecodable;
  // A delivery that failed to parse is stored too, so received has one entry per delivery and
  // undecodable says how many of them were bad.
  received.push_back(std::move(packet));
}

std::vector<ControlPacket::Command> RecordingPeer::controls() const {
  std::vector<ControlPacket::Command> commands;
  for (const auto& packet : received) {
    if (packet.has_control()) commands.push_back(packet.control().command());
  }
  return commands;
}

// Searches from the newest packet back. The pointer leads into received, so the next delivery or
// clear() can invalidate it.
const MessagePacket* RecordingPeer::lastControl(ControlPacket::Command command) const {
  for (auto it = received.rbegin(); it != received.rend(); ++it) {
    if (it->has_control() && it->control().command() == command) return &*it;
  }
  return nullptr;
}

TableSettings TableDriver::instantSettings() {
  TableSettings settings;
  settings.roundStartDelay = 0;
  settings.resultPause = 0;
  settings.botThinkTime = 0;
  // Unlike the delays above, this is not zero: a dropped player can come back through join() until
  // the test moves the clock past it.
  settings.reconnectGrace = 60;
  return settings;
}

TableDriver::TableDriver(GameRules rules, TableSettings settings, int variant, int64_t stake)
    : rules_(std::move(rules)), settings_(std::move(settings)), executor_(std::make_shared<ManualExecutor>()) {
  Table::Events events;
  events.seatFreed = [this](int64_t userId) { freed_.push_back(userId); };
  events.roundFinished = [this](RoundRecord record) { rounds_.push_back(std::move(record)); };
  // A later stake by the same user replaces the earlier one; the map is not emptied between rounds
  // here.
  events.staked = [this](const std::string&, const RoundRecord::Entry& entry) { stakes_[entry.userId] = entry; };
  events.settled = [this](const std::string& roundId) { settled_.push_back(roundId); };
  table_ = std::make_shared<Table>(TableInfo{rules_.name, variant, stake, 1}, rules_, settings_, executor_,
                                   std::move(events));
  table_->open();
}

TableDriver::~TableDriver() = default;

std::shared_ptr<RecordingPeer> TableDriver::join(int64_t userId, const std::string& name, int64_t balance,
                                                 const std::string& avatar) {
  auto peer = std::make_shared<RecordingPeer>();
  const bool seated = table_->join(Table::Joining{userId, name, avatar, balance}, peer);
  executor_->runPending();
  // The pending work has run even when the join was refused, so what it caused is already
  // recorded.
  return seated ? peer : nullptr;
}

void TableDriver::send(const std::shared_ptr<RecordingPeer>& peer, const MessagePacket& packet) {
  sendBytes(peer, packet.SerializeAsString());
}

void TableDriver::sendBytes(const std::shared_ptr<RecordingPeer>& peer, const std::string& bytes) {
  table_->receive(peer.get(), bytes.data(), bytes.size());
  executor_->runPending();
}

void TableDriver::disconnect(const std::shared_ptr<RecordingPeer>& peer) {
  table_->disconnected(peer.get());
  executor_->runPending();
}

void TableDriver::advance(double seconds) {
  // Adding 0.5 rounds to the nearest millisecond: 0.0016 s becomes 2.1 and is cut to 2 ms, where
  // the bare cast would give 1.
  executor_->advance(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000 + 0.5)));
}

int TableDriver::seatOf(int64_t userId) const {
  for (int s = 0; s < kSeats; ++s) {
    const SeatInfo* seat = table_->seat(s);
    // The table may return null for a seat, so that is checked before the user id is compared.
    if (seat && seat->userId == userId) return s;
  }
  return -1;
}

}  // namespace quorvin::server::tables::testing
