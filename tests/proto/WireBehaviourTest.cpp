// What the table session, the lobby and the analytics rely on in how the schemas read and write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/leaderboard.pb.h"
#include "com/quorvinlabs/lobby2.pb.h"
#include "com/quorvinlabs/log.pb.h"
#include "com/quorvinlabs/messages.pb.h"

namespace {

using namespace com::quorvinlabs;

// Unsigned values let a test write bytes such as 0xFF, which a list of plain char would reject as
// narrowing where char is signed. The string takes its length from the two iterators, so a 0x00 in
// the list is kept and does not end it.
std::string bytes(std::initializer_list<unsigned char> values) {
  return {values.begin(), values.end()};
}

// An enum number the schema does not define is set aside with the unknown fields: the has-method
// says false, the getter falls back to the default, and serialising writes the number out again.
// Code that switches on the getter must therefore ask the has-method first, or it takes such a
// packet for the default command.
TEST(WireBehaviour, OutOfRangeEnumsAreAbsentButKeptAndWrittenBack) {
  {
    // A tag byte is the field number times 8 plus the wire type, so 0x08 is field 1 as a varint,
    // here with the undefined value 10.
    const std::string wire = bytes({0x08, 10});
    ControlPacket control;
    ASSERT_TRUE(control.ParsePartialFromString(wire));
    EXPECT_FALSE(control.has_command());
    EXPECT_EQ(control.command(), ControlPacket::LEAVE);
    EXPECT_EQ(control.SerializePartialAsString(), wire);
  }
  {
    // Command 14 is undefined, while 0x10 (field 2, varint) holds a valid seat. One bad field does
    // not spoil its neighbours, but it does lose its place in the order of the output.
    const std::string wire = bytes({0x08, 14, 0x10, 2});
    TeenpattiPacket teenpatti;
    ASSERT_TRUE(teenpatti.ParsePartialFromString(wire));
    EXPECT_FALSE(teenpatti.has_command());
    EXPECT_EQ(teenpatti.command(), TeenpattiPacket::SEEN);
    EXPECT_EQ(teenpatti.seat(), 2);
    // Known fields are written first, then the retained ones.
    EXPECT_EQ(teenpatti.SerializePartialAsString(), bytes({0x10, 2, 0x08, 14}));
  }
  {
    // The outer 0x0A 0x08 opens one message of 8 bytes: two one-letter strings at 3 bytes each,
    // then 0x18 0x01, the font, at 2. The font is already last, so writing the retained field
    // after the known ones gives the input back unchanged.
    const std::string wire = bytes({0x0A, 0x08, 0x0A, 0x01, 'g', 0x12, 0x01, 'h', 0x18, 0x01});
    ChatDatabase chat;
    ASSERT_TRUE(chat.ParseFromString(wire));
    ASSERT_EQ(chat.message_size(), 1);
    EXPECT_FALSE(chat.message(0).has_font());
    EXPECT_EQ(chat.message(0).font(), CHAT_FONT_DEFAULT);
    EXPECT_EQ(chat.SerializeAsString(), wire);
  }
  {
    // A card whose action has type 4, a value the enum does not define.
    const std::string wire = bytes({0x08, 0x0A, 0x12, 0x08, 0x0A, 0x02, 0x08, 0x00, 0x12, 0x02, 0x08, 0x04});
    LobbyPacket2 lobby;
    // The undefined action type counts as missing, and that field is required, so the full parse
    // fails. The partial parse skips only the check for required fields, which is why the same
    // bytes are then accepted.
    EXPECT_FALSE(lobby.ParseFromString(wire));
    ASSERT_TRUE(lobby.ParsePartialFromString(wire));
    EXPECT_FALSE(lobby.card(0).action().has_type());
    EXPECT_FALSE(lobby.IsInitialized());
    EXPECT_EQ(lobby.SerializePartialAsString(), wire);
  }
}

// A reader of a repeated number must accept both encodings whichever one the schema declares, but
// the writer uses only the declared one. Both inputs therefore end up as the same unpacked bytes.
TEST(WireBehaviour, RouletteNumbersReadPackedOrNotAndAreWrittenOneTagEach) {
  // 0x40 is field 8 as a varint (8 * 8 + 0) and comes before each number. In the packed form 0x42
  // is field 8 with a length (8 * 8 + 2), followed by 3 bytes for the three numbers. Each number
  // is below 128 and so fits in one byte.
  const std::string unpacked = bytes({0x08, 0x00, 0x40, 32, 0x40, 0, 0x40, 37});
  const std::string packed = bytes({0x08, 0x00, 0x42, 0x03, 32, 0, 37});
  for (const std::string& wire : {unpacked, packed}) {
    RoulettePacket roulette;
    ASSERT_TRUE(roulette.ParseFromString(wire));
    EXPECT_EQ(std::vector<int>(roulette.number().begin(), roulette.number().end()), (std::vector<int>{32, 0, 37}));
    EXPECT_EQ(roulette.SerializeAsString(), unpacked);
  }
}

// Fills each required field that the breakages below remove, on the lobby, its card, the root
// element and a nested child. Each call builds a new message, so damage done to one copy cannot
// reach the next case.
LobbyPacket2 wholeLobby() {
  LobbyPacket2 lobby;
  lobby.set_type(LobbyPacket2::SLOTS);
  LobbyPacket2::Card* card = lobby.add_card();
  LobbyPacket2::CardElement* root = card->mutable_root();
  root->set_type(LobbyPacket2::IMAGE_NINE_PATCH);
  root->mutable_nine_patch()->set_x(10);
  root->mutable_nine_patch()->set_y(10);
  root->mutable_nine_patch()->set_width(30);
  root->mutable_nine_patch()->set_height(30);
  LobbyPacket2::CardElement* text = root->add_child();
  text->set_type(LobbyPacket2::TEXT_DIN_40);
  text->mutable_color()->set_r(255);
  text->mutable_color()->set_g(255);
  text->mutable_color()->set_b(255);
  card->mutable_action()->set_type(LobbyPacket2::GAME);
  return lobby;
}

// The check for required fields descends through repeated and optional sub-messages, down to the
// colour of a child element. One missing field at any of the depths tried here makes the whole
// lobby unreadable to a full parse.
TEST(WireBehaviour, ALobbyIsInitialisedOnlyWithEveryNestedRequiredField) {
  const std::vector<std::pair<const char*, std::function<void(LobbyPacket2&)>>> breakages = {
      {"lobby type", [](LobbyPacket2& l) { l.clear_type(); }},
      {"card root", [](LobbyPacket2& l) { l.mutable_card(0)->clear_root(); }},
      {"card action", [](LobbyPacket2& l) { l.mutable_card(0)->clear_action(); }},
      {"action type", [](LobbyPacket2& l) { l.mutable_card(0)->mutable_action()->clear_type(); }},
      {"root type", [](LobbyPacket2& l) { l.mutable_card(0)->mutable_root()->clear_type(); }},
      {"child type", [](LobbyPacket2& l) { l.mutable_card(0)->mutable_root()->mutable_child(0)->clear_type(); }},
      {"child colour",
       [](LobbyPacket2& l) { l.mutable_card(0)->mutable_root()->mutable_child(0)->mutable_color()->clear_b(); }},
      {"nine-patch rect",
       [](LobbyPacket2& l) { l.mutable_card(0)->mutable_root()->mutable_nine_patch()->clear_height(); }},
  };
  // The undamaged lobby has to pass first. Otherwise the cases below could fail for a reason other
  // than the field they remove.
  ASSERT_TRUE(wholeLobby().IsInitialized());
  LobbyPacket2 parsed;
  ASSERT_TRUE(parsed.ParseFromString(wholeLobby().SerializeAsString()));

  for (const auto& [what, breakIt] : breakages) {
    SCOPED_TRACE(what);
    LobbyPacket2 lobby = wholeLobby();
    breakIt(lobby);
    EXPECT_FALSE(lobby.IsInitialized());
    // The partial serialiser is needed because the full one asserts in debug builds that the
    // required fields are set. The bytes are well formed, so the parse fails only over the missing
    // field.
    EXPECT_FALSE(parsed.ParseFromString(lobby.SerializePartialAsString()));
  }
}

// The getters of an empty message return the defaults compiled in from the schema. A sender may
// leave these fields out, so changing a default here would change the meaning of packets that do
// not carry the field.
TEST(WireBehaviour, LobbyDefaultsAreTheNonZeroOnesOfTheSchema) {
  const LobbyPacket2 lobby;
  EXPECT_EQ(lobby.type(), LobbyPacket2::TEENPATTI);
  const LobbyPacket2::Card card;
  EXPECT_EQ(card.x_span(), 1);
  EXPECT_EQ(card.y_span(), 1);
  const LobbyPacket2::CardElement element;
  EXPECT_EQ(element.type(), LobbyPacket2::FRAME);
  EXPECT_EQ(element.width(), 100);
  EXPECT_EQ(element.height(), 0);
  EXPECT_TRUE(element.width_in_percent());
  EXPECT_TRUE(element.height_in_percent());
  EXPECT_FALSE(element.has_opacity());
  const LobbyPacket2::CardAction action;
  EXPECT_EQ(action.type(), LobbyPacket2::DRILL);
  EXPECT_EQ(action.game(), LobbyPacket2::TEENPATTI);

  // A default is not written: only what was set travels.
  LobbyPacket2::Card spanned;
  // Setting a field to its own default still marks it as present, so it is written: 0x20 is field
  // 4 as a varint (4 * 8 + 0), followed by the value 1.
  spanned.set_x_span(1);
  EXPECT_EQ(spanned.SerializePartialAsString(), bytes({0x20, 0x01}));
}

// A repeated field can never be required, so a board without entries is complete. Removing the
// minutes, by contrast, makes the same packet fail to parse.
TEST(WireBehaviour, ALeaderboardNeedsItsNameAndMinutesButNoEntries) {
  LeaderboardPacket board;
  board.set_board_name("slots_mc");
  board.set_minutes_remaining(90);
  LeaderboardPacket parsed;
  EXPECT_TRUE(parsed.ParseFromString(board.SerializeAsString()));
  EXPECT_EQ(parsed.entry_size(), 0);

  board.clear_minutes_remaining();
  EXPECT_FALSE(parsed.ParseFromString(board.SerializePartialAsString()));
}

TEST(WireBehaviour, APlayerWhoIsNotLoggedInIsAllBitsSet) {
  LogPacket batch;
  // The cast wraps -1 to 2^64 - 1, since the field is unsigned.
  batch.set_user_id(static_cast<uint64_t>(int64_t{-1}));
  batch.set_start_time(0);
  const std::string wire = batch.SerializeAsString();
  // A varint carries 7 bits a byte. 64 set bits fill nine bytes of 0xFF (63 bits) and leave one
  // bit for the final 0x01, which with the tag 0x08 makes the 11 bytes compared.
  EXPECT_EQ(wire.substr(0, 11), bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
  LogPacket parsed;
  ASSERT_TRUE(parsed.ParseFromString(wire));
  EXPECT_EQ(parsed.user_id(), 18446744073709551615ULL);
}

// ParseFromString clears the message before it reads, so one object can serve for every packet
// received. The control part is asserted first, to prove that there was something to clear.
TEST(WireBehaviour, EveryParseReplacesTheReceiveBuffer) {
  MessagePacket received;
  MessagePacket seat;
  seat.mutable_control()->set_command(ControlPacket::SEAT);
  ASSERT_TRUE(received.ParseFromString(seat.SerializeAsString()));
  ASSERT_TRUE(received.has_control());

  // An empty WebSocket message is an empty packet, with nothing left of the one before.
  EXPECT_TRUE(received.ParseFromString(std::string()));
  EXPECT_FALSE(received.has_control());
  EXPECT_FALSE(received.has_teenpatti());
  EXPECT_FALSE(received.has_roulette());
  EXPECT_FALSE(received.has_rummy());
}

// A failed parse does not roll back. The fields read before the fault stay in the message, so a
// caller that ignores the result sees a packet that is partly filled.
TEST(WireBehaviour, ATruncatedPayloadKeepsWhatWasDecodedBeforeTheFault) {
  MessagePacket seat;
  seat.mutable_control()->set_command(ControlPacket::SEAT);
  seat.mutable_control()->set_seat(2);
  const std::string whole = seat.SerializeAsString();
  // 0x12 opens field 2 with a length of 5, but only one byte follows, so the input ends inside the
  // sub-message.
  const std::string truncated = whole + bytes({0x12, 0x05, 0x08});  // a teenpatti sub-message cut short

  MessagePacket received;
  EXPECT_FALSE(received.ParseFromString(truncated));
  ASSERT_TRUE(received.has_control());
  EXPECT_EQ(received.control().command(), ControlPacket::SEAT);
  EXPECT_EQ(received.control().seat(), 2);
}

}  // namespace
