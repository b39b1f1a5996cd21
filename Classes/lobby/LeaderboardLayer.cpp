/*
 * Shows the ranked players of the selected board over the rest of the scene. Selecting a tab calls
 * reload, which draws a board it already holds through dataReady or asks the API host for it with
 * fetch, whose answer also ends in dataReady. The tab number ties the parts together: it indexes
 * keys_ and boards_ alike, so the two vectors must grow in step with the tabs. Nothing is
 * requested until the layer is running, so onEnter makes the first real reload.
 */
#include "lobby/LeaderboardLayer.h"

#include <cmath>
#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

using com::quorvinlabs::LeaderboardPacket;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kSmallFont = "fonts/din_32.fnt";
constexpr const char* kFont = "fonts/din_40.fnt";

}  // namespace

LeaderboardLayer* LeaderboardLayer::create() {
  return engine::create<LeaderboardLayer>();
}

// Builds the overlay from the tab panel outwards, since the inset, the title and the time label
// are placed relative to tabs_. A missing picture or font fails here, before any of those five
// pointers is used.
bool LeaderboardLayer::init() {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 220))) return false;
  const Size window = engine::Director::getInstance()->getWinSize();
  setContentSize(window);
  setName("leaderboard");

  close_ = engine::MenuItemImage::createWithSpriteFrameNames("red_cross_normal.png", "red_cross_clicked.png");
  tabs_ = QVTabPanel::create(Size(window.width - 150, 720), 160, 100);
  inset_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", engine::Rect(40, 40, 50, 71));
  title_ = engine::Label::createWithBMFont("fonts/din_80.fnt", "LEADERBOARD");
  time_ = engine::Label::createWithBMFont(kFont, "0 DAYS, 0 HOURS LEFT");
  if (!close_ || !tabs_ || !inset_ || !title_ || !time_) {
    engine::log(engine::LogLevel::Error, "LeaderboardLayer: a picture or font of the overlay is missing");
    return false;
  }

  close_->setCallback([this](engine::Ref* sender) { crossClicked(sender); });
  close_->setName("leaderboard_close");
  engine::Menu* menu = engine::Menu::create({close_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 2);
  Position::position(close_, window.width - 10, window.height - 10, 1, 1);

  addChild(tabs_);
  Position::position(tabs_, window.width / 2, 10, 0.5f, 0);
  tabs_->tabSelectedCallback = [this](int) { reload(); };

  // The inset is 40 units narrower than the tab panel, and its shift of 20 leaves an equal margin
  // on both sides. In a window 1024 wide the panel is 874, the inset 834 and the list 794 by 480,
  // which is room for eight rows of 60.
  inset_->setContentSize(Size(window.width - 190, 500));
  addChild(inset_, 1);
  Position::relative(inset_, tabs_, 0, 0, 0, 0);
  Position::shift(inset_, 20, 100);

  const engine::Rect inset = inset_->getBoundingBox();
  list_ = QVListLayer::create(Size(inset.size.width - 40, inset.size.height - 20));
  list_->setItemSelectColor(engine::Color4B(180, 160, 20, 255));
  list_->setEmptyMessage("No one here. You can be the first one.");
  list_->setEnabled(false);
  list_->setName("leaderboard_list");
  addChild(list_, 1);
  list_->setPosition(inset.getMinX() + 20, inset.getMinY() + 10);
  list_->reset(0, kRowHeight);

  addChild(title_);
  Position::relative(title_, tabs_, 0, 100, 0, 0);
  Position::shift(title_, 10, -90);
  time_->setVisible(false);
  addChild(time_, 1);
  Position::relative(time_, tabs_, 50, 0, 0.5f, 0);
  Position::shift(time_, 0, 35);

  addSection("slots_mc", "MOST\n CHIPS");
  return true;
}

// Both vectors grow before the tab is added, because addTab can select the new tab and so call
// reload, which uses the tab's number as an index into them.
void LeaderboardLayer::addSection(const std::string& key, const std::string& title) {
  keys_.push_back(key);
  boards_.emplace_back();
  tabs_->addTab(title);
}

void LeaderboardLayer::onEnter() {
  LayerColor::onEnter();
  barrier_ = engine::EventListenerTouchOneByOne::create();
  // Ends the touch at this layer, so listeners further down do not get it. Returning false means
  // the barrier does not claim the moves and the end of that touch.
  barrier_->onTouchBegan = [](engine::Touch*, engine::Event* event) {
    event->stopPropagation();
    return false;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);
  reload();
}

void LeaderboardLayer::onExit() {
  getEventDispatcher()->removeEventListener(barrier_);
  barrier_ = nullptr;
  LayerColor::onExit();
}

// A board that was received whole is drawn again from memory and is not asked for twice while the
// overlay lives. One that failed to arrive is still uninitialized, so selecting its tab again
// retries.
void LeaderboardLayer::reload() {
  if (!isRunning()) return;  // the first tab is selected while the overlay is built; onEnter reloads
  const int tab = tabs_->selectedTab();
  if (tab < 0 || tab >= static_cast<int>(keys_.size())) return;
  if (boards_[static_cast<size_t>(tab)].IsInitialized()) {
    dataReady(tab);
    return;
  }
  fetch(tab);
}

void LeaderboardLayer::fetch(int tab) {
  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  // Drops the reference that came with new, which leaves the RefPtr as the owner.
  request->release();
  request->setRequestType(engine::HttpRequest::Type::Get);
  // The API host setting carries its own scheme, so an https host stays https.
  request->setUrl(GameServices::settings().apiUrl("/leaderboard/top?name=" + Utils::UriEncode(keys_[static_cast<size_t>(tab)]) +
                                                  "&userid=" + std::to_string(User::getInstance()->getUserId())));
  request->setTag("leaderboard");
  request->setMaxResponseBytes(kMaxAnswerBytes);
  // The callback holds the layer, so an answer that arrives after the overlay was closed still
  // finds a live object; the isRunning test then discards it.
  engine::RefPtr<LeaderboardLayer> self(this);
  request->setResponseCallback([self, tab](engine::HttpClient*, engine::HttpResponse* response) {
    if (response->getResponseCode() != 200 || !self->isRunning()) return;
    LeaderboardPacket& board = self->boards_[static_cast<size_t>(tab)];
    board.Clear();
    const std::string& body = response->getResponseData();
    if (!board.ParseFromString(body)) {
      engine::log(engine::LogLevel::Warning, "LeaderboardLayer: the board answer of %zu bytes is not complete",
                  body.size());
      // A failed parse can leave some fields set. Clearing them keeps half a board from being
      // taken for a loaded one.
      board.Clear();
      return;
    }
    self->dataReady(tab);
  });
  GameServices::http().send(request);
}

// The answer may belong to a tab the player has since left. It then stays in boards_ undrawn, and
// reload shows it when that tab is selected again.
void LeaderboardLayer::dataReady(int tab) {
  if (tab != tabs_->selectedTab() || tab < 0 || tab >= static_cast<int>(boards_.size())) return;
  const LeaderboardPacket& board = boards_[static_cast<size_t>(tab)];
  if (!board.IsInitialized()) return;

  // With 3000 minutes remaining, hours is 50.0, days is 2 and the rest is 50 - 48 = 2, so the
  // label reads "2 DAYS, 02 HOURS LEFT". Minutes below a full hour are cut off.
  const double hours = board.minutes_remaining() / 60.0;
  const int days = static_cast<int>(hours / 24);
  char left[64];
  std::snprintf(left, sizeof left, "%d DAYS, %02d HOURS LEFT", days, static_cast<int>(hours - 24.0 * days));
  time_->setString(left);
  time_->setVisible(true);

  list_->reset(board.entry_size(), kRowHeight);
  const float width = list_->getViewSize().width;
  // The id is widened with its sign before it becomes unsigned, so -1 turns into the largest
  // 64-bit value rather than the largest 32-bit one.
  const uint64_t me = static_cast<uint64_t>(static_cast<int64_t>(User::getInstance()->getUserId()));
  // Stays -1 when none of the rows belongs to the player.
  int own = -1;
  for (int i = 0; i < board.entry_size(); ++i) {
    const auto& entry = board.entry(i);
    engine::Node* row = engine::Node::create();
    row->setContentSize(Size(width, kRowHeight));
    char rankText[16];
    std::snprintf(rankText, sizeof rankText, "%d.", entry.rank());
    engine::Label* rank = engine::Label::createWithBMFont(kSmallFont, rankText);
    engine::Label* name = engine::Label::createWithBMFont(kSmallFont, entry.user_name());
    engine::Label* score = engine::Label::createWithBMFont(kFont, Utils::currency(static_cast<double>(entry.score())));
    if (!rank || !name || !score) return;
    row->addChild(rank);
    Position::parent(rank, 0, 50, 0, 0.5f);
    Position::shift(rank, 30, -5);
    row->addChild(name);
    Position::position(name, width * 0.2f, rank->getBoundingBox().getMidY(), 0, 0.5f);
    row->addChild(score);
    Position::parent(score, 100, 50, 1, 0.5f);
    Position::shift(score, -30, -5);
    if (entry.user_id() == me) {
      for (engine::Label* label : {rank, name, score}) label->setColor(engine::Color3B(0, 0, 0));
      own = i;
    }
    list_->addItem(row);
  }
  list_->selectItem(own);
}

void LeaderboardLayer::crossClicked(engine::Ref*) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect("sound/click_soft.mp3");
  // Removal from the parent can drop the last reference to the layer while its own button callback
  // is still running.
  engine::RefPtr<LeaderboardLayer> keepAlive(this);
  removeFromParent();
}
