// Our generated classes against protobuf's own Python runtime: every fixture the Python side wrote
// parses here and is written back byte for byte, and messages built here give the Python bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/leaderboard.pb.h"
#include "com/quorvinlabs/lobby2.pb.h"
#include "com/quorvinlabs/log.pb.h"
#include "com/quorvinlabs/messages.pb.h"

namespace {

using namespace com::quorvinlabs;

// A missing file marks the test as failed and yields an empty string, because the fatal ASSERT
// macros cannot be used in a function that returns a value. Binary mode and the stream-buffer
// iterators keep every byte, including those that look like white space or line ends.
std::string readFixture(const std::string& file) {
  std::ifstream in(std::string(QUORVIN_PROTO_FIXTURES) + "/" + file, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns a type name from the manifest into an object of that type. The caller uses the shared
// default instance only to call New() on it. A fixture of a type not listed here fails until its
// default instance is added.
const google::protobuf::MessageLite& prototypeFor(const std::string& typeName) {
  static const google::protobuf::MessageLite* const prototypes[] = {
      &MessagePacket::default_instance(),  &ControlPacket::default_instance(),   &TeenpattiPacket::default_instance(),
      &RoulettePacket::default_instance(), &LobbyPacket2::default_instance(),    &LeaderboardPacket::default_instance(),
      &ChatDatabase::default_instance(),   &ChatPreferences::default_instance(), &LogPacket::default_instance()};
  for (const google::protobuf::MessageLite* prototype : prototypes) {
    if (prototype->GetTypeName() == typeName) return *prototype;
  }
  // The failure is recorded without stopping, and a valid reference is still returned so that the
  // caller has something to call New() on.
  ADD_FAILURE() << "no prototype for " << typeName;
  return MessagePacket::default_instance();
}

TEST(WireFixtures, EveryPythonFixtureReadsAndWritesBackTheSameBytes) {
  std::istringstream manifest(readFixture("fixtures.txt"));
  std::string name, typeName;
  int count = 0;
  while (manifest >> name >> typeName) {
    SCOPED_TRACE(name);
    // New() allocates a message of the prototype's own type and hands it to the caller, so the
    // pointer has to own it.
    std::unique_ptr<google::protobuf::MessageLite> message(prototypeFor(typeName).New());
    // The partial calls leave out the check for required fields, so a fixture may lack some of
    // them and still be compared.
    ASSERT_TRUE(message->ParsePartialFromString(readFixture(name + ".in")));
    EXPECT_EQ(message->SerializePartialAsString(), readFixture(name + ".out"));
    ++count;
  }
  // A missing or cut manifest would end the loop early and leave nothing to fail, so a minimum
  // count is demanded. New fixtures may be added without touching this number.
  EXPECT_GE(count, 19);
}

// The values here and in the builders below must match those in the fixture of the same name,
// since the test compares whole byte strings. The order of the setters does not matter, because
// known fields are written in the order of their numbers.
MessagePacket controlSeat() {
  MessagePacket packet;
  ControlPacket* control = packet.mutable_control();
  control->set_command(ControlPacket::SEAT);
  control->set_seat(3);
  PlayerPacket* player = control->mutable_player();
  player->set_id("42");
  player->set_name("Asha");
  player->set_avatar("guy_3.jpg");
  player->set_chips(5000);
  return packet;
}

MessagePacket teenpattiNewRound() {
  MessagePacket packet;
  TeenpattiPacket* tp = packet.mutable_teenpatti();
  tp->set_command(TeenpattiPacket::NEW_ROUND);
  tp->set_stake(100);
  tp->set_dealer(2);
  tp->set_round_in_progress(true);
  tp->set_total_pot(1500);
  // The first entry names std::tuple so that the type of the list can be deduced, and the others
  // then need only braces. The rows differ in their flags: seat 2 has both set, seat 4 neither.
  for (auto [seat, playing, seen] : {std::tuple{0, true, false}, {2, true, true}, {4, false, false}}) {
    TeenpattiPacket::PlayerStatus* status = tp->add_status();
    status->set_seat(seat);
    status->set_playing(playing);
    status->set_seen(seen);
  }
  tp->set_hukam("As");
  tp->set_bet_using_slider(true);
  return packet;
}

MessagePacket rummyResult() {
  MessagePacket packet;
  RummyPacket* rummy = packet.mutable_rummy();
  rummy->set_command(RummyPacket::RESULT);
  rummy->set_game_type(RUMMY_POOL_101);
  rummy->set_hand("As,2s,3s:7h,7d,7c");
  RummyPacket::PlayerStatus* status = rummy->add_status();
  status->set_seat(2);
  status->set_type(RummyPacket::PlayerStatus::INVALID);
  status->set_points(80);
  RummyPacket::Result* score = rummy->add_scores();
  score->set_seat(2);
  score->set_points(80);
  // A negative amount brings the encoding of signed numbers into the comparison.
  score->set_coins(-250);
  rummy->set_total_score(101);
  return packet;
}

LogPacket logBatch() {
  LogPacket packet;
  // The same all-bits-set id as for a player who is not logged in, which takes the longest varint,
  // ten bytes.
  packet.set_user_id(static_cast<uint64_t>(int64_t{-1}));
  packet.set_start_time(1798000000);
  LogPacket::EventPacket* open = packet.add_event();
  open->set_event(LogPacket::SCENE_OPEN);
  open->set_delta(0);
  LogPacket::EventPacket::Argument* argument = open->add_arg();
  argument->set_name("scene");
  argument->set_value("lobby");
  LogPacket::EventPacket* custom = packet.add_event();
  custom->set_event(LogPacket::CUSTOM);
  custom->set_delta(7);
  custom->set_custom_event("tutorial_done");
  return packet;
}

// The fixture test above could pass with two errors that cancel out, one in reading and one in
// writing. Here nothing is parsed: messages filled through the setters must give the bytes of the
// .in files directly.
TEST(WireFixtures, MessagesBuiltHereGiveThePythonBytes) {
  MessagePacket both = controlSeat();
  // The first packet holds only a control part and the second only a teenpatti part, so merging
  // overwrites nothing and gives one packet with both.
  both.MergeFrom(teenpattiNewRound());
  const std::map<std::string, std::string> built = {
      {"control_seat", controlSeat().SerializeAsString()},
      {"teenpatti_new_round", teenpattiNewRound().SerializeAsString()},
      {"seat_and_new_round", both.SerializeAsString()},
      {"rummy_result", rummyResult().SerializeAsString()},
      {"log_batch", logBatch().SerializeAsString()},
  };
  for (const auto& [name, bytes] : built) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bytes, readFixture(name + ".in"));
  }
}

}  // namespace
