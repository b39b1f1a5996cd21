/*
 * Exercises the server's smaller services over real HTTP requests: the online-player count,
 * analytics batches, push subscriptions and pack downloads. The tests share the fixture's
 * in-process server and move time by adding seconds to now_, so windows of minutes pass at once.
 * Where an answer's status and body say too little, a test asks the server's analytics or device
 * store directly, or opens the SQLite file once the server is gone.
 */
#include "ServerTestSupport.h"

#include "com/quorvinlabs/log.pb.h"

#include <sqlite3.h>

#include <fstream>

namespace quorvin::server::test {
namespace {

class ServicesTest : public ServerFixture {};

TEST_F(ServicesTest, PlayersOnlineCountsTheAccountsSeenInTheLastTenMinutes) {
  EXPECT_EQ(get("/master/players").body, "0");
  for (int i = 0; i < 3; ++i) guest();
  EXPECT_EQ(get("/master/players").body, "3");
  // Eleven minutes puts the three earlier guests outside the ten-minute window, so the answer is 1
  // and not 4.
  now_ += 11 * 60;
  guest();
  EXPECT_EQ(get("/master/players").body, "1");
}

// Batches name an account they cannot prove: their size and rate are bounded, per account named
// and per address, so that no client can fill the database with them.
TEST_F(ServicesTest, AnalyticsBatchesAreBoundedInSizeAndRate) {
  // Each event gets its required delta, so a refusal here comes from a limit and not from an
  // incomplete packet.
  auto batch = [](uint64_t userId, int events) {
    com::quorvinlabs::LogPacket packet;
    packet.set_user_id(userId);
    packet.set_start_time(1767225600);
    for (int i = 0; i < events; ++i) {
      auto* event = packet.add_event();
      event->set_event(com::quorvinlabs::LogPacket::SCENE_OPEN);
      event->set_delta(i);
    }
    return packet.SerializeAsString();
  };
  // The oversized batch does not count toward the account's rate: the batch of 1,000 events and
  // nine single ones still pass, and the next one is the eleventh.
  EXPECT_EQ(post("/log?t=1", batch(7, 1001)).status, 413);
  EXPECT_EQ(post("/log?t=1", batch(7, 1000)).status, 200);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(post("/log?t=1", batch(7, 1)).status, 200) << i;
  EXPECT_EQ(post("/log?t=1", batch(7, 1)).status, 429) << "the account's eleventh batch in a minute";
  // Devices without an account share one id: only their address is limited.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(post("/log?t=1", batch(~uint64_t{0}, 1)).status, 200) << i;
  // Twenty-two batches came from this address so far, the refused one included.
  for (uint64_t user = 100; user < 198; ++user) EXPECT_EQ(post("/log?t=1", batch(user, 1)).status, 200) << user;
  // The 22 batches before the loop plus its 98 make 120, so this one is refused although account
  // 200 has sent nothing yet.
  EXPECT_EQ(post("/log?t=1", batch(200, 1)).status, 429) << "the address's 121st batch in a minute";
  now_ += 60;
  EXPECT_EQ(post("/log?t=1", batch(7, 1)).status, 200);
  // Refused batches leave no events behind: 1,009 come from account 7, 11 from devices without an
  // account, 98 from users 100 to 197, and 1 from after the minute had passed.
  EXPECT_EQ(server_->handler().analytics().eventCount(), 1000 + 9 + 11 + 98 + 1);
}

TEST_F(ServicesTest, AnalyticsBatchesAreDecodedAndStored) {
  com::quorvinlabs::LogPacket packet;
  packet.set_user_id(~uint64_t{0});  // not logged in
  packet.set_start_time(1767225600);
  auto* open = packet.add_event();
  open->set_event(com::quorvinlabs::LogPacket::SCENE_OPEN);
  open->set_delta(3);
  auto* arg = open->add_arg();
  arg->set_name("name");
  arg->set_value("lobby");
  auto* custom = packet.add_event();
  custom->set_event(com::quorvinlabs::LogPacket::CUSTOM);
  custom->set_delta(9);
  custom->set_custom_event("oldchips");
  auto answer = post("/log?t=1767225610", packet.SerializeAsString());
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(post("/log?t=1767225610", packet.SerializeAsString().substr(0, 10)).status, 400);
  // An event without its required delta makes the batch incomplete.
  packet.add_event()->set_event(com::quorvinlabs::LogPacket::BACKGROUND);
  // SerializeAsString expects required fields to be set; the partial form writes the message as it
  // stands, so the missing delta reaches the server.
  EXPECT_EQ(post("/log?t=1767225620", packet.SerializePartialAsString()).status, 400);

  // With the server destroyed first, the query sees what outlives it on disk.
  server_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((std::filesystem::path(config_.dataDir) / "quorvin-server.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT b.user_id, b.client_time, e.event, e.delta, e.custom_event, e.args FROM analytics_events e"
                     " JOIN analytics_batches b ON b.id = e.batch_id ORDER BY e.seq",
                     -1, &stmt, nullptr);
  std::vector<std::string> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < 6; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      // A SQL NULL comes back as a null pointer, which must not be turned into a string; the word
      // NULL also keeps it apart from an empty text.
      row += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string(c < 5 ? "|" : "");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // The all-ones user id reads back as -1 in SQLite's signed 64-bit integer. The time is the
  // request's t, not the packet's start time. Two rows in all show that the refused batches stored
  // no events.
  EXPECT_EQ(rows, (std::vector<std::string>{"-1|1767225610|1|3|NULL|[[\"name\",\"lobby\"]]",
                                            "-1|1767225610|8|9|oldchips|[]"}));
}

TEST_F(ServicesTest, PushSubscriptionIssuesADeviceIdOnceAndKeepsTheLatestToken) {
  auto first = get("/push/subscribe?appId=com.quorvinlabs.slots&device=&token=tok1&debug=0");
  ASSERT_EQ(first.status, 200);
  std::string device = parseJson(first.body)["device"].GetString();
  EXPECT_TRUE(isLowerHex(device, 32)) << device;
  auto again = get("/push/subscribe?appId=com.quorvinlabs.slots&device=" + device + "&token=ab:c+d_e-f&debug=0");
  EXPECT_EQ(std::string(parseJson(again.body)["device"].GetString()), device);
  EXPECT_EQ(server_->handler().devices().tokenOf(device), "ab:c+d_e-f");  // sent unencoded, kept as sent
  // An id the server did not issue is not adopted: the caller gets a new one.
  auto unknown = get("/push/subscribe?appId=com.quorvinlabs.slots&device=madeup&token=tok3&debug=1");
  std::string other = parseJson(unknown.body)["device"].GetString();
  EXPECT_NE(other, device);
  EXPECT_NE(other, "madeup");
}

TEST_F(ServicesTest, TheAssetHostServesPacksFromThePacksFolderAndNothingElse) {
  std::filesystem::create_directories(std::filesystem::path(config_.packsDir) / "5");
  // The explicit length keeps the bytes from \x00 onward, where a plain C string would end; 29
  // also takes in the literal's closing NUL.
  std::string zip("PK\x03\x04 teenpatti pack bytes \x00\xff", 29);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // requested.
  std::ofstream(std::filesystem::path(config_.packsDir) / "5" / "teenpatti.zip", std::ios::binary) << zip;
  std::ofstream(std::filesystem::path(config_.dataDir) / "secret.zip", std::ios::binary) << "no";

  auto answer = get("/5/teenpatti.zip");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.contentType, "application/zip");
  EXPECT_EQ(answer.body, zip);
  // Some of these would lead to the existing pack if the path were normalised, such as
  // "/5/../5/teenpatti.zip"; they get 404 like packs that do not exist.
  for (std::string target :
       {"/4/teenpatti.zip", "/5/rummy.zip", "/5/teenpatti", "/5/../5/teenpatti.zip", "/5/..%2Fteenpatti.zip",
        "/../data/secret.zip", "/5/Teenpatti.zip", "/x/teenpatti.zip", "/5//teenpatti.zip", "/5/teenpatti.zip/"}) {
    EXPECT_EQ(get(target).status, 404) << target;
  }
}

}  // namespace
}  // namespace quorvin::server::test
