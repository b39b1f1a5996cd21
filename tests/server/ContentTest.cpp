/*
 * Fetches the lobbies and the chat phrase book from a running server over HTTP, parses the
 * protobuf bodies and checks them against what the client can show. The lobby helper does the
 * fetching; the picture test walks each card's element tree and compares the images found there
 * with images.txt in both directions. Version numbers are recomputed from the served bytes. The
 * last test goes around HTTP and loads a catalog straight from a damaged content directory.
 */
#include "ServerTestSupport.h"

#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/lobby2.pb.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorvin::server::test {
namespace {

using com::quorvinlabs::LobbyPacket2;
using Action = LobbyPacket2::CardAction;

class ContentTest : public ServerFixture {
 protected:
  // Uses EXPECT throughout, since ASSERT cannot stand in a function that returns a value. After a
  // failed request or parse the caller therefore goes on with whatever the packet holds.
  LobbyPacket2 lobby(const std::string& name) {
    auto answer = get("/lobby4/" + name + "?parent=slots&platform=android");
    EXPECT_EQ(answer.status, 200) << name;
    EXPECT_EQ(answer.contentType, "application/x-protobuf");
    LobbyPacket2 packet;
    EXPECT_TRUE(packet.ParseFromString(answer.body)) << name;  // every required field, at any depth
    return packet;
  }
};

// Walks the tree depth first, so a picture is found at any nesting level. An element without an
// image still has its children visited, and the set keeps a repeated picture once.
void collectImages(const LobbyPacket2::CardElement& element, std::set<std::string>& images) {
  if (element.has_image()) images.insert(element.image());
  for (const auto& child : element.child()) collectImages(child, images);
}

// A line holds a name without blanks, a width, a height and a free description. A blank or
// malformed line leaves a size at 0 and fails the checks below; a name listed twice keeps its last
// size.
std::map<std::string, std::pair<int, int>> imageList() {
  std::ifstream in(std::string(QUORVIN_TEST_LOBBY_SOURCES) + "/images.txt");
  std::map<std::string, std::pair<int, int>> sizes;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    int width = 0;
    int height = 0;
    std::string description;
    fields >> name >> width >> height;
    std::getline(fields, description);
    EXPECT_GT(width, 0) << line;
    EXPECT_GT(height, 0) << line;
    // The rest of the line still starts with the blank after the height, so a description after
    // one blank needs at least ten characters.
    EXPECT_GT(description.size(), 10u) << line;
    sizes[name] = {width, height};
  }
  return sizes;
}

TEST_F(ContentTest, TheMainLobbyOffersEveryGameAndVariantTheStoreRatingSocialAndTheSubLobbies) {
  LobbyPacket2 main = lobby("slots");
  EXPECT_EQ(main.type(), LobbyPacket2::SLOTS);
  // Stops the test here, because plist(0) below needs an entry to exist.
  ASSERT_EQ(main.plist_size(), 1);
  EXPECT_EQ(main.plist(0), "lobby/cards.plist");
  EXPECT_TRUE(main.has_rating_a() && main.has_rating_b() && main.has_bonus_amount() && main.has_bonus_duration());

  std::set<int> teenpatti, rummy, roulette, videopoker, drills;
  std::set<LobbyPacket2::ActionType> kinds;
  bool slots = false;
  for (const auto& card : main.card()) {
    const Action& a = card.action();
    kinds.insert(a.type());
    std::map<std::string, std::string> args;
    for (const auto& arg : a.arg()) args[arg.key()] = arg.value();
    if (a.type() == LobbyPacket2::DRILL) drills.insert(a.game());
    if (a.type() == LobbyPacket2::FILTER_GAME) {
      EXPECT_GT(a.filter_value_size(), 0);
      EXPECT_TRUE(args.count("variant")) << "the table search gets the variant only through the arguments";
      int variant = std::stoi(args["variant"]);
      if (a.game() == LobbyPacket2::TEENPATTI) {
        EXPECT_EQ(a.filter_key(), "boot");
        // The variant travels twice, as a text argument and as a typed field, and the two must
        // agree.
        EXPECT_EQ(variant, static_cast<int>(a.teenpatti_variant()));
        teenpatti.insert(variant);
      } else if (a.game() == LobbyPacket2::RUMMY) {
        EXPECT_EQ(variant, static_cast<int>(a.rummy_variant()));
        rummy.insert(variant);
      } else if (a.game() == LobbyPacket2::ROULETTE) {
        EXPECT_EQ(a.filter_key(), "min_bet");
        roulette.insert(variant);
      }
    }
    if (a.type() == LobbyPacket2::GAME && a.game() == LobbyPacket2::VIDEOPOKER)
      videopoker.insert(a.video_poker_variant());
    // Stays false when no card opens the slots game; otherwise the last such card decides.
    if (a.type() == LobbyPacket2::GAME && a.game() == LobbyPacket2::SLOTS)
      slots = args.count("type") && a.has_min_coins();
    if (a.type() == LobbyPacket2::BUY) {
      // A search limited to position 0 can match only at the start, so this is a prefix test;
      // another prefix gives npos.
      EXPECT_EQ(a.inapp_productid().rfind("zkslots.", 0), 0u);
    }
  }
  // The sets are compared whole: a variant added to the lobby fails here until it is listed too,
  // while several cards for one variant count once.
  EXPECT_EQ(teenpatti, (std::set<int>{0, 1, 2, 4, 5, 6, 7}));  // variant 3 has no rules page in the client
  EXPECT_EQ(rummy, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(roulette, (std::set<int>{0, 1}));
  EXPECT_EQ(videopoker, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(slots);
  EXPECT_EQ(drills, (std::set<int>{LobbyPacket2::TEENPATTI, LobbyPacket2::RUMMY, LobbyPacket2::ROULETTE,
                                   LobbyPacket2::VIDEOPOKER}));
  for (auto kind :
       {LobbyPacket2::BUY, LobbyPacket2::RATE, LobbyPacket2::FACEBOOK, LobbyPacket2::GAME, LobbyPacket2::FILTER_GAME}) {
    EXPECT_TRUE(kinds.count(kind)) << kind;
  }
}

TEST_F(ContentTest, EveryLobbyIsServedWithItsVersionFitsTheGridAndNamesOnlyListedPictures) {
  // These frames are exempt from both the listing and the size check below.
  const std::set<std::string> menuFrames = {"patch.png", "coin-medium.png", "card_base.png"};
  auto listed = imageList();
  std::set<std::string> used;
  // The drill targets of the cards and the side menu's "more" are all served.
  for (std::string name : {"slots", "teenpatti", "rummy", "roulette", "videopoker", "more"}) {
    LobbyPacket2 packet = lobby(name);
    EXPECT_GT(packet.card_size(), 0) << name;
    auto version = get("/lobby4/" + name + "/version");
    EXPECT_EQ(version.status, 200);
    // The version is the decimal text of a number computed from the body, so any change in how a
    // lobby is serialized must reach both addresses together.
    EXPECT_EQ(std::to_string(ContentCatalog::versionOf(get("/lobby4/" + name).body)), version.body);
    EXPECT_NE(version.body, "0");
    for (const auto& card : packet.card()) {
      EXPECT_TRUE(card.x_span() >= 1 && card.y_span() >= 1 && card.y_span() <= 2) << name;
      std::set<std::string> images;
      collectImages(card.root(), images);
      for (const auto& image : images) {
        if (menuFrames.count(image)) continue;
        used.insert(image);
        // Has to stop the test: the lookups below use operator[], which would add a missing
        // picture to the list with size 0 by 0.
        ASSERT_TRUE(listed.count(image)) << image << " is not in images.txt";
        // Art inset by the card's 6-unit padding on the 240-unit grid with its 20-unit gutters.
        EXPECT_EQ(listed[image].first, card.x_span() * 240 + (card.x_span() - 1) * 20 - 12) << image;
        EXPECT_EQ(listed[image].second, card.y_span() * 240 + (card.y_span() - 1) * 20 - 12) << image;
      }
    }
  }
  // Runs after all the lobbies are collected, because a picture may be used in just one of them.
  for (const auto& [image, size] : listed) EXPECT_TRUE(used.count(image)) << image << " is listed but not used";
}

TEST_F(ContentTest, ThePhraseBookIsServedWithItsVersion) {
  auto latest = get("/chat/latest");
  ASSERT_EQ(latest.status, 200);
  com::quorvinlabs::ChatDatabase database;
  ASSERT_TRUE(database.ParseFromString(latest.body));
  std::set<std::string> groups;
  for (const auto& line : database.message()) {
    groups.insert(line.group());
    // The size is counted in bytes, so a character outside ASCII takes more than one of the 35.
    EXPECT_LE(line.message().size(), 35u) << line.message();  // the chat list shortens longer lines
  }
  EXPECT_GE(groups.size(), 4u);
  EXPECT_EQ(get("/chat/version").body, std::to_string(ContentCatalog::versionOf(latest.body)));
}

TEST_F(ContentTest, TheServerRefusesToStartOnIncompleteContent) {
  TempDir broken;
  std::filesystem::create_directories(broken.path() / "lobby");
  std::filesystem::create_directories(broken.path() / "chat");
  // The phrase book is a good copy, which leaves the lobby as the reason for both refusals.
  std::filesystem::copy_file(std::filesystem::path(QUORVIN_TEST_SERVER_ASSETS) / "chat" / "phrases.pb",
                             broken.path() / "chat" / "phrases.pb");
  {
    // A card without its action: the lobby lacks a required field.
    LobbyPacket2 lobby;
    lobby.set_type(LobbyPacket2::SLOTS);
    lobby.add_card()->mutable_root()->set_type(LobbyPacket2::FRAME);
    // Partial serialization is needed to write a message that lacks a required field. The
    // temporary stream closes at the end of this statement, so the file is complete before the
    // catalog reads it.
    std::ofstream(broken.path() / "lobby" / "slots.pb", std::ios::binary) << lobby.SerializePartialAsString();
  }
  EXPECT_FALSE(ContentCatalog::load(broken.path().string()));
  std::filesystem::remove(broken.path() / "lobby" / "slots.pb");
  EXPECT_FALSE(ContentCatalog::load(broken.path().string()));  // no main lobby
}

}  // namespace
}  // namespace quorvin::server::test
