/*
 * Writes one analytics packet to the database as a batch row plus one row per event, all inside a
 * single transaction, so a batch is committed with its full list of events or not at all. Events
 * point to their batch by id and keep their place in the packet as seq. The prepared statements
 * are shared between calls, so the database mutex is held while they are bound and run.
 */
#include "server/stores/AnalyticsStore.h"

#include "com/quorvinlabs/log.pb.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace quorvin::server {
namespace {

// Nested arrays, not an object, keep the order of the arguments and any repeated names: a=1, a=2
// becomes [["a","1"],["a","2"]], and an event without arguments gives []. Lengths are passed
// explicitly, so a zero byte inside a value does not cut it short.
std::string argumentsAsJson(const com::quorvinlabs::LogPacket::EventPacket& event) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  for (const auto& arg : event.arg()) {
    writer.StartArray();
    writer.String(arg.name().data(), static_cast<rapidjson::SizeType>(arg.name().size()));
    writer.String(arg.value().data(), static_cast<rapidjson::SizeType>(arg.value().size()));
    writer.EndArray();
  }
  writer.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

AnalyticsStore::AnalyticsStore(Database& db)
    : db_(db),
      insertBatch_(db.prepare(
          "INSERT INTO analytics_batches (user_id, start_time, client_time, received_at) VALUES (?1, ?2, ?3, ?4)")),
      insertEvent_(db.prepare("INSERT INTO analytics_events (batch_id, seq, event, delta, custom_event, args) VALUES "
                              "(?1, ?2, ?3, ?4, ?5, ?6)")),
      countEvents_(db.prepare("SELECT COUNT(*) FROM analytics_events")) {}

bool AnalyticsStore::store(const com::quorvinlabs::LogPacket& packet, int64_t clientTime, int64_t now) {
  std::lock_guard lock(db_.mutex());
  // Declared after the lock, so it is destroyed before the mutex is released. The early returns
  // below leave without committing.
  Database::Transaction transaction(db_);
  if (!transaction.begun()) return false;
  // user_id and start_time are unsigned on the wire; a device that is not logged in sends all bits
  // set, which is kept as -1.
  if (!insertBatch_.bind(1, static_cast<int64_t>(packet.user_id()))
           .bind(2, static_cast<int64_t>(packet.start_time()))
           .bind(3, clientTime)
           .bind(4, now)
           .run()) {
    return false;
  }
  // Read before the events go in, because their inserts may change the last insert id.
  int64_t batch = db_.lastInsertId();
  for (int i = 0; i < packet.event_size(); ++i) {
    const auto& event = packet.event(i);
    insertEvent_.bind(1, batch).bind(2, int64_t{i}).bind(3, int64_t{event.event()}).bind(4, int64_t{event.delta()});
    // NULL marks an event that carries no custom event, which differs from one carrying an empty
    // string.
    if (event.has_custom_event()) {
      insertEvent_.bind(5, event.custom_event());
    } else {
      insertEvent_.bindNull(5);
    }
    if (!insertEvent_.bind(6, argumentsAsJson(event)).run()) return false;
  }
  return transaction.commit();
}

int64_t AnalyticsStore::eventCount() {
  std::lock_guard lock(db_.mutex());
  int64_t count = countEvents_.step() ? countEvents_.integer(0) : 0;
  countEvents_.reset();
  return count;
}

}  // namespace quorvin::server
