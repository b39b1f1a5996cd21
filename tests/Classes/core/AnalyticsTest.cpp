/*
 * Tests how analytics events gather into a LogPacket batch and leave as HTTP posts, on the
 * ten-second timer or by a direct upload. Events enter through the singleton, the test moves the
 * clock, and the recording HTTP client holds each request until the test answers or fails it. The
 * posted body is parsed back into a packet to check what was really sent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CoreFixture.h"
#include "com/quorvinlabs/log.pb.h"
#include "core/Analytics.h"
#include "engine/services/HttpRequest.h"

namespace core_test {
namespace {

using com::quorvinlabs::LogPacket;

class AnalyticsTest : public CoreFixture {
 protected:
  quorvin::Analytics* analytics() { return quorvin::Analytics::getInstance(); }

  // A body that does not parse is reported without stopping the test, and the packet is returned
  // as far as it was read.
  LogPacket sentBatch(engine::HttpRequest* request) {
    LogPacket packet;
    EXPECT_TRUE(packet.ParseFromString(request->getRequestData()));
    return packet;
  }
  double now() const { return director_.director()->now(); }
};

TEST_F(AnalyticsTest, TimerSendsNothingWithoutEvents) {
  // The first use creates the singleton, so its timer is there before 25 seconds pass, long enough
  // for two turns.
  analytics();
  director_.advance(25);
  EXPECT_TRUE(http_.sent().empty());
}

TEST_F(AnalyticsTest, TimerPostsTheBatchEveryTenSecondsAndStartsANewOne) {
  const uint64_t start = static_cast<uint64_t>(now());
  analytics()->event(LogPacket::SCENE_OPEN, "name", "lobby");
  // The later two events fall 3.9 seconds after the batch began; deltas are whole seconds, so both
  // are sent as 3.
  setWallClock(start + 3.9);
  analytics()->custom("tutorial");
  analytics()->event(LogPacket::DISCONNECTED);
  // Moving the wall clock above did not feed the timer: 9.9 seconds of loop time send nothing,
  // 10.1 send the batch.
  director_.advance(9.9f);
  EXPECT_TRUE(http_.sent().empty());
  director_.advance(0.2f);

  engine::HttpRequest* request = onlyPending();
  ASSERT_TRUE(request);
  EXPECT_TRUE(http_.sent().back().immediate);
  EXPECT_EQ(request->getTag(), "analytics");
  EXPECT_EQ(request->getRequestType(), engine::HttpRequest::Type::Post);
  EXPECT_EQ(request->getUrl(), "http://api.test/log?t=" + std::to_string(static_cast<int64_t>(now())));

  const LogPacket batch = sentBatch(request);
  EXPECT_EQ(batch.user_id(), 18446744073709551615u) << "no account is sent as -1";
  EXPECT_EQ(batch.start_time(), start);
  ASSERT_EQ(batch.event_size(), 3);
  EXPECT_EQ(batch.event(0).event(), LogPacket::SCENE_OPEN);
  EXPECT_EQ(batch.event(0).delta(), 0);
  ASSERT_EQ(batch.event(0).arg_size(), 1);
  EXPECT_EQ(batch.event(0).arg(0).name(), "name");
  EXPECT_EQ(batch.event(0).arg(0).value(), "lobby");
  EXPECT_EQ(batch.event(1).event(), LogPacket::CUSTOM);
  EXPECT_EQ(batch.event(1).custom_event(), "tutorial");
  EXPECT_EQ(batch.event(1).delta(), 3);
  EXPECT_EQ(batch.event(2).event(), LogPacket::DISCONNECTED);
  EXPECT_EQ(batch.event(2).arg_size(), 0);
  EXPECT_FALSE(batch.event(2).has_custom_event());

  EXPECT_EQ(analytics()->packet().event_size(), 0);
  EXPECT_EQ(analytics()->packet().start_time(), static_cast<uint64_t>(now()));
}

TEST_F(AnalyticsTest, EventsDuringAnUploadGoIntoTheNextBatch) {
  analytics()->event(LogPacket::PURCHASE_START, "inapp", "chips_1");
  analytics()->upload(0);
  engine::HttpRequest* first = onlyPending();
  ASSERT_TRUE(first);
  const double batchStart = now();

  // The second batch began when the first was sent, so an event 7.5 seconds later gets delta 7.
  setWallClock(batchStart + 7.5);
  analytics()->event(LogPacket::PURCHASE_SUCCESS, "inapp", "chips_1");
  analytics()->upload(0);
  director_.advance(10.5f);
  EXPECT_EQ(http_.sent().size(), 1u) << "one upload at a time";

  // A refusal ends the upload just as a success would, which lets the next batch go out. The first
  // batch's event is not put back: the second carries a single event.
  http_.respond(first, 503, "busy");
  EXPECT_TRUE(logged("Analytics:uploadComplete 503"));
  EXPECT_FALSE(analytics()->isUploading());

  store_.setIntegerForKey("quorvin_userid", 77);  // the batch after a login carries the new id...
  analytics()->upload(0);
  ASSERT_EQ(http_.pending().size(), 1u);
  const LogPacket second = sentBatch(http_.pending().front());
  ASSERT_EQ(second.event_size(), 1);
  EXPECT_EQ(second.event(0).event(), LogPacket::PURCHASE_SUCCESS);
  EXPECT_EQ(second.event(0).delta(), 7);
  EXPECT_EQ(second.start_time(), static_cast<uint64_t>(batchStart));
  EXPECT_EQ(second.user_id(), 18446744073709551615u) << "...not the one already collecting";
  EXPECT_EQ(analytics()->packet().user_id(), 77u);

  http_.fail(http_.pending().front(), "no route to host");
  EXPECT_TRUE(logged("Analytics:uploadComplete -1"));
  // Nothing was collected since the last upload, so there is no batch to send and the count stays
  // at 2.
  analytics()->upload(0);
  EXPECT_EQ(http_.sent().size(), 2u) << "a lost batch is not sent again";
}

}  // namespace
}  // namespace core_test
