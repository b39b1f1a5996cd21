// The table server's packet loop on one core: bytes from a seat decoded, handed to the dealer (or
// relayed by the framework) and the answer broadcast to the five seats, with the table on a
// manual executor so that nothing but that loop is measured.
#include "HighCardGame.h"
#include "tests/support/TableDriver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvin::server::tables;
using namespace quorvin::server::tables::testing;
using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::TeenpattiPacket;

// A connection that only counts what it is given, as the socket session's queue would take it.
class CountingPeer : public TablePeer {
 public:
  void deliver(std::shared_ptr<const std::string> bytes) override { bytes_ += bytes->size(); }
  void close() override {}
  size_t bytes_ = 0;
};

struct FullTable {
  FullTable() : settings(TableDriver::instantSettings()), rules(highCardGame()), executor(std::make_shared<ManualExecutor>()) {
    settings.botFill = 0;
    table = std::make_shared<Table>(TableInfo{"teenpatti", 0, 100, 1}, rules, settings, executor, Table::Events{});
    table->open();
    for (int64_t id = 1; id <= kSeats; ++id) {
      peers.push_back(std::make_shared<CountingPeer>());
      table->join(Table::Joining{id, "Player " + std::to_string(id), "guy_1.jpg", 1'000'000'000}, peers.back());
    }
    executor->runPending();
  }
  TableSettings settings;
  GameRules rules;
  std::shared_ptr<ManualExecutor> executor;
  std::shared_ptr<Table> table;
  std::vector<std::shared_ptr<CountingPeer>> peers;
};

// Every seat bets in turn: each packet is decoded, checked by the dealer, broadcast as the seat's
// BET and the next TURN; every fifth ends the round (RESULT, ROUND_OVER, ledger record) and the
// next one is shuffled and dealt.
void BM_DealerPackets(benchmark::State& state) {
  FullTable table;
  MessagePacket bet;
  bet.mutable_teenpatti()->set_command(TeenpattiPacket::BET);
  const std::string bytes = bet.SerializeAsString();
  table.executor->advance(std::chrono::milliseconds(0));  // the first round
  int64_t packets = 0;
  for (auto _ : state) {
    for (const auto& peer : table.peers) table.table->receive(peer.get(), bytes.data(), bytes.size());
    table.executor->advance(std::chrono::milliseconds(0));  // the round clock deals the next round
    packets += kSeats;
  }
  state.SetItemsProcessed(packets);
}
BENCHMARK(BM_DealerPackets);

// Chat lines relayed by the framework to the five seats.
void BM_ChatRelay(benchmark::State& state) {
  FullTable table;
  MessagePacket chat;
  chat.mutable_control()->set_command(ControlPacket::CHAT);
  chat.mutable_control()->set_message("Nice hand! Well played.");
  const std::string bytes = chat.SerializeAsString();
  int64_t packets = 0;
  for (auto _ : state) {
    for (const auto& peer : table.peers) table.table->receive(peer.get(), bytes.data(), bytes.size());
    packets += kSeats;
  }
  state.SetItemsProcessed(packets);
}
BENCHMARK(BM_ChatRelay);

}  // namespace
