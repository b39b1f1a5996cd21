/*
 * Lets the player pick a ready-made chat line and send it, keeping recent and favorite lines
 * between sessions. Tab 0 shows those two personal groups from a preferences file; tab 1 shows the
 * groups of a downloaded message database. Data flows one way: the tab decides what the group and
 * message lookups return, reload fills the group list from them, and selectGroup fills the message
 * list. Sending a line or touching a star changes the preferences in memory and marks them
 * changed, and they are written to disk when the layer leaves the stage.
 */
#include "lobby/ChatLayer.h"

#include <algorithm>
#include <set>

#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/Position.h"
#include "core/QVDownloader.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Dialogs.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

using com::quorvinlabs::ChatPreferences;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "fonts/din_40.fnt";
constexpr const char* kEmptyStar = "star_empty";
constexpr const char* kFilledStar = "star_filled";
const Rect kInsetCaps(40, 40, 50, 71);

void playClick() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect("sound/click_soft.mp3");
}

}  // namespace

ChatLayer* ChatLayer::create() {
  return engine::create<ChatLayer>();
}

// Parses into a temporary and copies across only the message texts, within the limits, so the
// result never holds more than kMaxRecent and kMaxFavorites lines or the same favorite twice. On
// oversized or unparsable bytes it returns false and leaves the output empty.
bool ChatLayer::readPreferences(const std::string& bytes, ChatPreferences& out) {
  out.Clear();
  ChatPreferences read;
  if (bytes.size() > kMaxPreferencesBytes || !read.ParseFromString(bytes)) return false;
  for (const auto& line : read.recent()) {
    // Entries past the limit are dropped from the end. sendClicked puts the newest line first, so
    // the ones lost are the oldest.
    if (out.recent_size() == kMaxRecent) break;
    out.add_recent()->set_message(line.message());
  }
  std::set<std::string> seen;
  for (const auto& line : read.favorites()) {
    if (out.favorites_size() == kMaxFavorites) break;
    // Insertion into the set succeeds only for a text not met before, so of equal favorites the
    // first is kept. removeFavorite depends on this, as it erases a single match.
    if (seen.insert(line.message()).second) out.add_favorites()->set_message(line.message());
  }
  return true;
}

void ChatLayer::loadPreferences() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // Set before the check for the file, because flushPreferences needs the path even when no file
  // exists yet, as on a first start.
  path_ = files->getWritablePath() + kPreferencesFile;
  changed_ = false;
  if (!files->isFileExist(path_)) return;
  std::string bytes;
  // A damaged or oversized file is set aside in favour of empty lists; it is replaced on the next
  // change.
  if (!files->readFile(path_, bytes, kMaxPreferencesBytes) || !readPreferences(bytes, preferences_)) {
    engine::log(engine::LogLevel::Warning, "ChatLayer: the chat preferences file is damaged; starting empty");
    preferences_.Clear();
  }
}

// Builds the screen around the tab panel: the group list on the left, the message list on the
// right and the buttons above them in drawing order. The lists are not filled here; that happens
// when the downloader reports ready or a tab is selected.
bool ChatLayer::init() {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 200))) return false;
  const Size window = engine::Director::getInstance()->getWinSize();
  setName("chat");
  loadPreferences();

  tabs_ = QVTabPanel::create(Size(850, 600), 160, 100);
  engine::Scale9Sprite* left = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", kInsetCaps);
  engine::Scale9Sprite* right = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", kInsetCaps);
  send_ = Utils::createMenuButton("green", "SEND", 2, 150);
  close_ = engine::MenuItemImage::createWithSpriteFrameNames("red_cross_normal.png", "red_cross_clicked.png");
  if (!tabs_ || !left || !right || !send_ || !close_) {
    engine::log(engine::LogLevel::Error, "ChatLayer: a picture or font of the chat screen is missing");
    return false;
  }
  addChild(tabs_);
  Position::parent(tabs_, 50, 50, 0.5f, 0.5f);
  // The order of these calls sets the tab numbers that the lookups test: 0 for the player's own
  // lines, 1 for the downloaded messages.
  tabs_->addTab("MY");
  tabs_->addTab("MESSAGES");
  // A title wider than its tab would be cut between letters: it is kept on one line and shrunk.
  for (int i = 0; i < tabs_->numTabs(); ++i) {
    engine::Label* title = tabs_->getLabel(i);
    const float room = tabs_->getSelectedTab(i)->getContentSize().width - 20;
    // A width of 0 turns wrapping off, so the size read next is that of the whole title on one
    // line. In a tab 180 wide the room is 160, and a title 200 wide is scaled by 0.8.
    title->setWidth(0);
    if (title->getContentSize().width > room) title->setScale(room / title->getContentSize().width);
    Position::relative(title, tabs_->getSelectedTab(i), 50, 50, 0.5f, 0.5f);
  }

  left->setContentSize(Size(260.7f, 380));
  addChild(left, 1);
  Position::relative(left, tabs_, 0, 0, 0, 0);
  // Raising the panels by 100 points leaves a strip at the bottom of the tab panel for the send
  // button. The 380-high panels then end at 480 of the panel's 600 points.
  Position::shift(left, 20, 100);
  right->setContentSize(Size(534.6f, 380));
  addChild(right, 1);
  // The right panel begins where the left one ends. From an offset of 20, the widths 260.7 and
  // 534.6 reach 815.3, inside the 850 of the tab panel.
  Position::relative(right, left, 100, 0, 0, 0);

  const Rect leftBox = left->getBoundingBox();
  const Rect rightBox = right->getBoundingBox();
  groups_ = QVListLayer::create(Size(leftBox.size.width - 20, leftBox.size.height - 20));
  groups_->setItemOffset(Vec2(0, -5));
  groups_->setName("chat_groups");
  addChild(groups_, 1);
  groups_->setPosition(leftBox.getMinX() + 10, leftBox.getMinY() + 10);
  groups_->itemClickedCallback = [this](int index, engine::Node*, const Vec2&) {
    selectGroup(index);
    return true;
  };
  messages_ = QVListLayer::create(Size(rightBox.size.width - 20, rightBox.size.height - 20));
  messages_->setName("chat_messages");
  addChild(messages_, 1);
  messages_->setPosition(rightBox.getMinX() + 10, rightBox.getMinY() + 10);
  messages_->itemClickedCallback = [this](int index, engine::Node* item, const Vec2& point) {
    return itemClicked(index, item, point);
  };
  // Set once both lists exist, because reload uses them at once.
  tabs_->tabSelectedCallback = [this](int) { reload(); };

  const GameSettings& settings = GameServices::settings();
  // The downloader is given a pointer to database_, the same message store that the lookups read
  // for tab 1.
  if (QVDownloader* downloader = QVDownloader::create("chat", settings.apiUrl("/chat/latest"), &database_)) {
    downloader->versionAddress = settings.apiUrl("/chat/version");
    downloader->readyCallback = [this] {
      // The names must be indexed before the reload, which takes the number and titles of the
      // groups from groupNames_.
      indexProto();
      reload();
    };
    downloader->failureCallback = [] {
      GameServices::dialogs().showMessageBox("There is some problem with chat. Please try again later", "Server Error");
      quorvin::Analytics::getInstance()->custom("chat_error");
    };
    // Attached after the address and both callbacks are set, so they are in place from the moment
    // it becomes part of the scene.
    addChild(downloader);
  }

  send_->setCallback([this](engine::Ref*) { sendClicked(); });
  send_->setName("chat_send");
  close_->setName("chat_close");
  close_->setCallback([this](engine::Ref*) {
    playClick();
    if (closeCallback) closeCallback();
    // Closing only hides the layer. It stays in the scene with its lists and downloaded messages,
    // and the preferences are not saved at this point but in onExit.
    setVisible(false);
  });
  engine::Menu* menu = engine::Menu::create({send_.get(), close_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 2);
  Position::relative(send_, tabs_, 100, 0, 1, 0);
  Position::shift(send_, -40, 20);
  Position::position(close_, window.width - 10, window.height - 10, 1, 1);
  return true;
}

// Falls back to tab 0 while there is no tab panel, so the lookups below can be called at that
// stage too.
int ChatLayer::tab() const {
  return tabs_ ? tabs_->selectedTab() : 0;
}

int ChatLayer::numGroups() const {
  return tab() == 1 ? static_cast<int>(groupNames_.size()) : 2;
}

// On tab 1 the number is a position in groupNames_; on the other tab there are just the two fixed
// groups. A number out of range gives N/A instead of failing.
std::string ChatLayer::groupName(int group) const {
  if (tab() == 1) {
    return group >= 0 && group < static_cast<int>(groupNames_.size()) ? groupNames_[static_cast<size_t>(group)] : "N/A";
  }
  if (group == 0) return "RECENT";
  if (group == 1) return "FAVORITES";
  return "N/A";
}

// Must agree with message(), which walks the same entries with the same group test: for a valid
// group, the indices from 0 up to this count less one are the ones that message() can find.
int ChatLayer::numMessages(int group) const {
  if (tab() != 1) {
    if (group == 0) return preferences_.recent_size();
    if (group == 1) return preferences_.favorites_size();
    return 0;
  }
  // A protobuf message is initialized only when all its required fields are set, so a database
  // that lacks any of them counts as empty.
  if (!database_.IsInitialized()) return 0;
  const std::string name = groupName(group);
  return static_cast<int>(std::count_if(database_.message().begin(), database_.message().end(),
                                        [&](const auto& entry) { return entry.group() == name; }));
}

// Returns an empty string for anything out of range, which sendClicked takes as nothing to send.
std::string ChatLayer::message(int group, int index) const {
  if (index < 0) return "";
  if (tab() != 1) {
    if (group == 0 && index < preferences_.recent_size()) return preferences_.recent(index).message();
    if (group == 1 && index < preferences_.favorites_size()) return preferences_.favorites(index).message();
    return "";
  }
  if (group < 0 || group >= static_cast<int>(groupNames_.size()) || !database_.IsInitialized()) return "";
  const std::string& name = groupNames_[static_cast<size_t>(group)];
  int seen = 0;
  for (const auto& entry : database_.message()) {
    // The counter advances only on entries of the wanted group, since the name is tested first.
    // With entries of groups A, B, A, index 1 of group A skips the first entry, passes over B and
    // returns the third.
    if (entry.group() == name && seen++ == index) return entry.message();
  }
  return "";
}

bool ChatLayer::isFavorite(const std::string& line) const {
  return std::any_of(preferences_.favorites().begin(), preferences_.favorites().end(),
                     [&](const auto& favorite) { return favorite.message() == line; });
}

// Keeps the favorites free of duplicates, the same rule that readPreferences applies to the stored
// file.
void ChatLayer::addFavorite(const std::string& line) {
  if (!isFavorite(line)) preferences_.add_favorites()->set_message(line);
  changed_ = true;
}

void ChatLayer::removeFavorite(const std::string& line) {
  auto* favorites = preferences_.mutable_favorites();
  for (int i = 0; i < favorites->size(); ++i) {
    if (favorites->Get(i).message() != line) continue;
    favorites->erase(favorites->begin() + i);
    // One match is enough because favorites are unique; stopping here also avoids going on with an
    // index that the erase has shifted.
    break;
  }
  changed_ = true;
}

// Collects the distinct group names in the order they first appear: entries of groups A, B, A give
// A, B. Positions in this vector are the group numbers of tab 1, so it has to be rebuilt whenever
// database_ changes.
void ChatLayer::indexProto() {
  groupNames_.clear();
  for (const auto& entry : database_.message()) {
    if (std::find(groupNames_.begin(), groupNames_.end(), entry.group()) == groupNames_.end()) {
      groupNames_.push_back(entry.group());
    }
  }
}

// Rebuilds both lists for the current tab and goes back to its first group, since a group number
// from one tab means nothing on the other.
void ChatLayer::reload() {
  const int count = numGroups();
  groups_->reset(count, kRowHeight);
  for (int i = 0; i < count; ++i) {
    std::string name = groupName(i);
    // Only the copy for the label is put in capitals. Entries are matched against the stored name,
    // so that one has to keep its original letters.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return Utils::upper(c); });
    engine::Label* label = engine::Label::createWithBMFont(kFont, name, engine::TextHAlignment::Left);
    if (!label) return;
    groups_->addItem(label);
  }
  selectGroup(0);
}

// Selects the group and rebuilds the message list from it. The selected group must be set in the
// list as well, because itemClicked and sendClicked read it back from there to find their line.
void ChatLayer::selectGroup(int group) {
  groups_->selectItem(group);
  const int count = numMessages(group);
  messages_->reset(count, kRowHeight);
  const float width = messages_->getViewSize().width - 20;
  for (int i = 0; i < count; ++i) {
    const std::string full = message(group, i);
    std::string shown = full;
    // The row shows a single shortened line, so line breaks become spaces before the cut to 35.
    // The full text stays untouched in its own variable, as the favorites hold whole messages.
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    shown = Utils::limitString(shown, 35);
    engine::Node* item = engine::Node::create();
    item->setContentSize(Size(width, kRowHeight));
    // The wrap width applies before the 0.8 scale. In a row 494 wide the label takes at most 363.2
    // points and, starting at 10, ends near 373, well clear of the star area that begins at 434.
    engine::Label* label = engine::Label::createWithBMFont(kFont, shown, engine::TextHAlignment::Left, width - 40);
    engine::Sprite* empty = engine::Sprite::createWithSpriteFrameName("star_empty.png");
    engine::Sprite* filled = engine::Sprite::createWithSpriteFrameName("star_filled.png");
    if (!label || !empty || !filled) return;
    label->setScale(0.8f);
    item->addChild(label);
    Position::parent(label, 0, 50, 0, 0.5f);
    Position::shift(label, 10, -5);
    empty->setOpacity(150);
    // itemClicked finds the two stars again by these names.
    empty->setName(kEmptyStar);
    filled->setName(kFilledStar);
    // Both stars are laid in the same place and exactly one is visible, so a toggle only swaps
    // visibility and the row need not be rebuilt.
    for (engine::Sprite* star : {empty, filled}) {
      item->addChild(star);
      Position::parent(star, 100, 50, 1, 0.5f);
    }
    const bool favorite = isFavorite(full);
    filled->setVisible(favorite);
    empty->setVisible(!favorite);
    messages_->addItem(item);
  }
  messages_->selectItem(0);
}

// The last 60 points of a row belong to the star: in a row 494 wide, a touch at 434 or less
// returns true as an ordinary click, and one beyond it toggles the star and returns false.
bool ChatLayer::itemClicked(int index, engine::Node* item, const Vec2& point) {
  if (point.x <= item->getContentSize().width - 60) return true;
  engine::Node* empty = item->getChildByName(kEmptyStar);
  engine::Node* filled = item->getChildByName(kFilledStar);
  if (!empty || !filled) return false;
  filled->setVisible(!filled->isVisible());
  // Reads the filled star after it has been flipped, so the empty one ends up as its opposite. The
  // test further down sees the new state as well: visible now means the line has just become a
  // favorite.
  empty->setVisible(!filled->isVisible());
  const std::string line = message(groups_->getSelectedItemIndex(), index);
  if (filled->isVisible()) {
    addFavorite(line);
  } else {
    removeFavorite(line);
  }
  return false;
}

// Sends the selected line and moves it to the front of the recent ones. With no line found,
// nothing is sent and the recent lines stay as they are.
void ChatLayer::sendClicked() {
  playClick();
  const int group = groups_->getSelectedItemIndex();
  const std::string line = message(group, messages_->getSelectedItemIndex());
  if (line.empty()) return;
  if (sendCallback) sendCallback(line);

  // The new order is gathered in a separate vector because the old entries are still being read.
  // Sending b with a, b, c stored gives b, a, c; a new line sent when the list is full pushes out
  // the last one.
  std::vector<std::string> recent{line};
  for (const auto& entry : preferences_.recent()) {
    if (static_cast<int>(recent.size()) == kMaxRecent) break;
    if (entry.message() != line) recent.push_back(entry.message());
  }
  preferences_.clear_recent();
  for (const std::string& text : recent) preferences_.add_recent()->set_message(text);
  changed_ = true;
  // Only the RECENT group shows what has just changed, so the other views keep their rows and
  // selection. After the rebuild the first row, which is the line just sent, is selected.
  if (tab() == 0 && group == 0) selectGroup(0);
}

// Writes all the preferences at once to the path set by loadPreferences. A failed write is only
// logged, so leaving the chat is never held up by it.
void ChatLayer::flushPreferences() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->createDirectory(files->getWritablePath() + "protodata");
  // Through a temporary file renamed into place: a crash mid-write keeps the old file whole.
  if (!files->replaceFileContents(preferences_.SerializeAsString(), path_)) {
    engine::log(engine::LogLevel::Warning, "ChatLayer: the chat preferences could not be written");
  }
}

void ChatLayer::onEnter() {
  LayerColor::onEnter();
  // Claims the touches that reach this layer so they do not fall through to the screen behind it.
  // The visibility test is needed because closing only hides the layer; without it a closed chat
  // would go on blocking touches.
  barrier_ = engine::EventListenerTouchOneByOne::create();
  barrier_->onTouchBegan = [this](engine::Touch*, engine::Event* event) {
    if (!isVisibleInHierarchy()) return false;
    event->stopPropagation();
    return true;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);
}

void ChatLayer::onExit() {
  getEventDispatcher()->removeEventListener(barrier_);
  barrier_ = nullptr;
  // Changes made while the chat was in use are saved here in a single write, and an unchanged
  // session does not touch the file.
  if (changed_) {
    flushPreferences();
    changed_ = false;
  }
  LayerColor::onExit();
}
