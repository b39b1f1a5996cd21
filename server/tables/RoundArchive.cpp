/*
 * Renders finished rounds to JSON and keeps the latest for lookup by id. add stores the rendered
 * text, so reveal has just a string to copy under the lock. reveals_ and order_ hold the same ids,
 * which lets the oldest round be dropped from both.
 */
#include "server/tables/RoundArchive.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace quorvin::server::tables {

std::string revealJson(const RoundRecord& record) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  auto string = [&](const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  };
  writer.StartObject();
  writer.Key("round_id");
  string(record.roundId);
  writer.Key("seed");
  string(record.seedHex);
  writer.Key("game");
  string(record.table.game);
  writer.Key("variant");
  writer.Int(record.table.variant);
  writer.Key("stake");
  writer.Int64(record.table.stake);
  writer.Key("table");
  writer.Int64(record.table.tableId);
  writer.Key("draws");
  writer.StartArray();
  for (const auto& [n, result] : record.draws) {
    writer.StartArray();
    writer.Uint64(n);
    writer.Uint64(result);
    writer.EndArray();
  }
  writer.EndArray();
  writer.Key("deal");
  string(record.deal);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void RoundArchive::add(const RoundRecord& record) {
  // Rendered before the lock is taken, so a long list of draws does not hold up readers.
  std::string json = revealJson(record);
  std::lock_guard lock(mutex_);
  // A repeated id keeps its first reveal and stays out of order_, where a second entry would count
  // twice against the capacity.
  if (!reveals_.emplace(record.roundId, std::move(json)).second) return;
  order_.push_back(record.roundId);
  while (order_.size() > capacity_) {
    reveals_.erase(order_.front());
    order_.pop_front();
  }
}

std::optional<std::string> RoundArchive::reveal(const std::string& roundId) const {
  std::lock_guard lock(mutex_);
  auto found = reveals_.find(roundId);
  if (found == reveals_.end()) return std::nullopt;
  return found->second;
}

}  // namespace quorvin::server::tables
