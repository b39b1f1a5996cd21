/*
 * Runs the chat overlay against stubbed HTTP answers and a writable directory. Tab 0 holds the
 * player's own lines, with recent ones in group 0 and favourites in group 1; tab 1 holds the
 * groups of the phrase book fetched from the server. Tests open the overlay, answer its requests,
 * then pick tab, group and line in that order, since group and message indexes refer to the
 * current tab. The player's lines pass from one overlay to the next through the preferences file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "com/quorvinlabs/chat.pb.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpRequest.h"
#include "lobby/ChatLayer.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

namespace lobby_test {
namespace {

using com::quorvinlabs::ChatDatabase;
using com::quorvinlabs::ChatPreferences;
using engine::Vec2;

// The groups are interleaved so that the overlay has to gather them: zeta ends up with two lines
// and Game with four. zeta comes first here but would sort last, which tells first appearance from
// sorting. The last two lines exercise shortening and line breaks.
ChatDatabase phraseBook() {
  ChatDatabase book;
  const std::pair<const char*, std::string> lines[] = {
      {"zeta", "Hello everyone!"},  {"Game", "Nice hand!"},           {"zeta", "Good luck"},
      {"Game", "Well played!"},     {"Game", std::string(40, 'x')}, {"Game", "two\nlines"},
  };
  for (const auto& [group, text] : lines) {
    auto* entry = book.add_message();
    entry->set_group(group);
    entry->set_message(text);
  }
  return book;
}

class ChatLayerTest : public LobbyFixture {
 protected:
  ChatLayer* open() {
    ChatLayer* chat = ChatLayer::create();
    director_.director()->getRunningScene()->addChild(chat, 1010);
    return chat;
  }
  // Answers the phrase book's version and data requests.
  void serveBook(const ChatDatabase& book) {
    // An answer can lead to a further request, as the version does to the data, so the pending
    // list is fetched again after each response until it is empty.
    for (auto requests = pendingTo("/chat/"); !requests.empty(); requests = pendingTo("/chat/")) {
      engine::HttpRequest* request = requests.front();
      http_.respond(request, 200, request->getUrl().ends_with("/version") ? "3" : book.SerializeAsString());
    }
    director_.step();
  }
  // Gives the world point x points in from the node's left edge, at half its height, so a test can
  // choose which part of a row it taps.
  static Vec2 pointIn(const engine::Node* node, float x) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMinX() + x, box.getMidY()));
  }
  // Returns the text of the first label among the row's children, or empty text if there is none.
  // This is the shortened form on screen, while message() gives the full line.
  static std::string shown(engine::Node* item) {
    for (engine::Node* child : item->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "";
  }
  std::string prefsPath() const { return writable_.pathWithSlash() + ChatLayer::kPreferencesFile; }
};

TEST_F(ChatLayerTest, ServerGroupsInFirstOrderUpperCasedAndShortened) {
  ChatLayer* chat = open();
  const auto requests = pendingTo("/chat/");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0]->getUrl().rfind(std::string(kApiHost) + "/chat/", 0), 0u) << "the API host with its scheme";
  serveBook(phraseBook());
  chat->getTabPanel()->selectTab(1);
  ASSERT_EQ(chat->numGroups(), 2);
  EXPECT_EQ(chat->groupName(0), "zeta") << "order of first appearance, not sorted";
  EXPECT_EQ(static_cast<engine::Label*>(chat->getGroupList()->getItem(0))->getString(), "ZETA");
  // An index past the last group gives a fixed name instead of failing; message() does the like
  // with empty text.
  EXPECT_EQ(chat->groupName(5), "N/A");
  EXPECT_EQ(chat->numMessages(1), 4);
  EXPECT_EQ(chat->getMessageList()->getSelectedItemIndex(), 0);

  chat->selectGroup(1);
  // The line of 40 characters is cut to 34 and two dots are added, 36 in all.
  EXPECT_EQ(shown(chat->getMessageList()->getItem(2)), std::string(34, 'x') + "..");
  EXPECT_EQ(shown(chat->getMessageList()->getItem(3)), "two lines");
  EXPECT_EQ(chat->message(1, 3), "two\nlines") << "the full text is what is sent";
  EXPECT_EQ(chat->message(1, 9), "");
}

// SEND hands the line over and puts it first in RECENT, once, at most ten lines; the file is
// written when the screen leaves, read back by the next one.
TEST_F(ChatLayerTest, RecentLinesAndFavouritesPersist) {
  ChatLayer* chat = open();
  serveBook(phraseBook());
  std::vector<std::string> sent;
  chat->sendCallback = [&](const std::string& line) { sent.push_back(line); };
  chat->getTabPanel()->selectTab(1);
  // Two rounds over the four Game lines and then two zeta lines make ten sends but only six
  // different lines.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) {
      chat->selectGroup(1);
      chat->getMessageList()->selectItem(i);
      chat->sendClicked();
    }
  }
  chat->selectGroup(0);
  for (int i = 0; i < 2; ++i) {
    chat->getMessageList()->selectItem(i);
    chat->sendClicked();
  }
  EXPECT_EQ(sent.size(), 10u);
  chat->getTabPanel()->selectTab(0);
  ASSERT_EQ(chat->numMessages(0), 6) << "no line twice";
  // The zeta lines were sent last, "Hello everyone!" and then "Good luck", and the newest stands
  // first.
  EXPECT_EQ(chat->message(0, 0), "Good luck");
  EXPECT_EQ(chat->message(0, 1), "Hello everyone!");

  // A tap in the rightmost 60 points stars the line and keeps the selection.
  chat->getTabPanel()->selectTab(1);
  chat->selectGroup(1);
  engine::Node* item = chat->getMessageList()->getItem(1);
  // 20 points from the right edge lies inside the 60 that star a line; the tap at 50 from the left
  // further down selects the row instead.
  director_.tap(pointIn(item, item->getContentSize().width - 20));
  EXPECT_TRUE(chat->isFavorite("Well played!"));
  EXPECT_EQ(chat->getMessageList()->getSelectedItemIndex(), 0);
  director_.tap(pointIn(item, 50));
  EXPECT_EQ(chat->getMessageList()->getSelectedItemIndex(), 1);
  // This line is already starred by the tap, so adding it again changes nothing and the second one
  // lands at index 1.
  chat->addFavorite("Well played!");
  chat->addFavorite("Nice hand!");
  EXPECT_EQ(chat->preferences().favorites_size(), 2) << "appended once";
  EXPECT_EQ(chat->preferences().favorites(1).message(), "Nice hand!");

  // Removing the overlay is what writes the file, so it has to come before the read.
  chat->removeFromParent();
  std::string bytes;
  ASSERT_TRUE(engine::FileUtils::getInstance()->readFile(prefsPath(), bytes));
  ChatLayer* again = open();
  EXPECT_EQ(again->numMessages(0), 6);
  EXPECT_EQ(again->message(0, 0), "Good luck");
  EXPECT_EQ(again->numMessages(1), 2);
  EXPECT_EQ(again->message(1, 0), "Well played!");
}

TEST_F(ChatLayerTest, ADamagedOrOversizedFileStartsEmptyAndReadingCapsTheLists) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->createDirectory(writable_.pathWithSlash() + "protodata");
  // The second body is one byte longer than the limit, the smallest size that has to be turned
  // down. In both cases the overlay must still open, with both lists empty.
  for (const std::string& bytes : {std::string("\x0a\x05\x0a\x03", 4), std::string(ChatLayer::kMaxPreferencesBytes + 1, '\0')}) {
    ASSERT_TRUE(files->writeStringToFile(bytes, prefsPath()));
    ChatLayer* chat = open();
    EXPECT_EQ(chat->numMessages(0), 0);
    EXPECT_EQ(chat->numMessages(1), 0);
    chat->removeFromParent();
  }

  ChatPreferences stored;
  // Built directly as a message, so the lists exceed what the overlay would store and the reader
  // has to do the trimming: 25 recent lines become 10, and the repeated "a" leaves two favourites.
  for (int i = 0; i < 25; ++i) stored.add_recent()->set_message("line " + std::to_string(i));
  for (const char* favourite : {"a", "b", "a"}) stored.add_favorites()->set_message(favourite);
  ChatPreferences read;
  ASSERT_TRUE(ChatLayer::readPreferences(stored.SerializeAsString(), read));
  EXPECT_EQ(read.recent_size(), 10);
  EXPECT_EQ(read.favorites_size(), 2);
}

TEST_F(ChatLayerTest, CloseCallsOnlyTheCloseCallbackAndTouchesStopHere) {
  ChatLayer* chat = open();
  int closed = 0, sent = 0;
  chat->closeCallback = [&] { ++closed; };
  chat->sendCallback = [&](const std::string&) { ++sent; };
  chat->getTabPanel()->selectTab(0);
  chat->sendClicked();
  EXPECT_EQ(sent, 0) << "nothing selected in an empty RECENT";
  const engine::Rect close = chat->getCloseButton()->getBoundingBox();
  // The box centre is used as a world point without conversion, which holds while the button's
  // parent sits at the scene origin.
  director_.tap(Vec2(close.getMidX(), close.getMidY()));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(chat->isVisible());
}

TEST_F(ChatLayerTest, AFailedPhraseBookReportsOnceAndMyTabStillWorks) {
  ChatLayer* chat = open();
  // Fails whatever is pending and steps five seconds so that a delayed retry can go out and fail
  // too. The limit of 20 passes ends the loop even if requests keep coming.
  for (int i = 0; i < 20 && !pendingTo("/chat/").empty(); ++i) {
    for (engine::HttpRequest* request : pendingTo("/chat/")) http_.respond(request, 500);
    director_.step(5);
  }
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Server Error");
  EXPECT_EQ(dialogs_.shown[0].text, "There is some problem with chat. Please try again later");
  chat->getTabPanel()->selectTab(1);
  EXPECT_EQ(chat->numGroups(), 0);
  chat->getTabPanel()->selectTab(0);
  // The two groups of tab 0 come from the player's own file and do not depend on the server.
  EXPECT_EQ(chat->numGroups(), 2);
}

}  // namespace
}  // namespace lobby_test
