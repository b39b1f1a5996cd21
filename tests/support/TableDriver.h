#pragma once

#include "server/tables/ManualExecutor.h"
#include "server/tables/RoundRecord.h"
#include "server/tables/Table.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvin::server::tables::testing {

// A connection that keeps what the table sent it.
class RecordingPeer : public TablePeer {
 public:
  void deliver(std::shared_ptr<const std::string> bytes) override;
  void close() override { closed = true; }

  // Every packet received, in order, and whether the table closed the connection.
  std::vector<MessagePacket> received;
  bool closed = false;
  int undecodable = 0;  // deliveries that were not one whole MessagePacket

  // The control commands received, in order.
  std::vector<com::quorvinlabs::ControlPacket::Command> controls() const;
  // The last packet with a control of this command, or null.
  const MessagePacket* lastControl(com::quorvinlabs::ControlPacket::Command command) const;
  void clear() { received.clear(); }
};

// One table of a game on a manual clock, for a dealer's tests: players join, send packets and
// drop their connections; time moves only when the test says, and bots answer at once.
class TableDriver {
 public:
  // Settings for tests: no round delay, no result pause, no think time, 60 s of grace.
  static TableSettings instantSettings();

  explicit TableDriver(GameRules rules, TableSettings settings = instantSettings(), int variant = 0,
                       int64_t stake = 100);
  ~TableDriver();

  Table& table() { return *table_; }
  ManualExecutor& clock() { return *executor_; }
  const std::vector<RoundRecord>& rounds() const { return rounds_; }
  const std::vector<int64_t>& freedSeats() const { return freed_; }
  // What the table journaled: each human's latest stake in the running round, by user id, and
  // the rounds settled before their end.
  const std::map<int64_t, RoundRecord::Entry>& stakes() const { return stakes_; }
  const std::vector<std::string>& settledRounds() const { return settled_; }

  // A player with a valid ticket connects (again, for a user already seated); null when refused.
  std::shared_ptr<RecordingPeer> join(int64_t userId, const std::string& name, int64_t balance = 100000,
                                      const std::string& avatar = "guy_1.jpg");
  void send(const std::shared_ptr<RecordingPeer>& peer, const MessagePacket& packet);
  void sendBytes(const std::shared_ptr<RecordingPeer>& peer, const std::string& bytes);
  void disconnect(const std::shared_ptr<RecordingPeer>& peer);
  // Runs what is due within `seconds` of table time.
  void advance(double seconds);
  // The seat a user sits at, or -1.
  int seatOf(int64_t userId) const;

 private:
  GameRules rules_;
  TableSettings settings_;
  std::shared_ptr<ManualExecutor> executor_;
  std::shared_ptr<Table> table_;
  std::vector<RoundRecord> rounds_;
  std::vector<int64_t> freed_;
  std::map<int64_t, RoundRecord::Entry> stakes_;
  std::vector<std::string> settled_;
};

}  // namespace quorvin::server::tables::testing
