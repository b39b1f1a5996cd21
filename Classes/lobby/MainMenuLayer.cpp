/*
 * Runs the lobby: a scrolling grid of cards between a top bar and the player's balance bar.
 * lobbies_ is a stack whose last name is the open lobby; drill and backClicked change it and then
 * call load. load has a downloader fill message_, processPacket turns that packet into cards, and
 * layoutCards packs them into two rows. Touches reach the cards through the scroll view's delegate
 * methods, which separate a tap from a drag. Along the bottom, a changed balance flows from
 * refreshBalance to layoutBottom and on to placePlayersOnline, since each position depends on the
 * one before.
 */
#include "lobby/MainMenuLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/Position.h"
#include "core/QVDownloader.h"
#include "core/User.h"
#include "core/Utils.h"
#include "core/resource_manager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Device.h"
#include "engine/services/Dialogs.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/UserDefault.h"
#include "lobby/BonusWheelLayer.h"
#include "lobby/LeaderboardLayer.h"
#include "lobby/MenuLayerSide.h"
#include "lobby/OBCardNode.h"
#include "table/AvatarNode.h"

using com::quorvinlabs::LobbyPacket2;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using quorvin::Analytics;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr const char* kMusic = "sound/lobby1.mp3";
constexpr const char* kLoading = "Loading ...";
constexpr const char* kNoConnection = "Please check your internet connection and try again.";
constexpr const char* kTryAgainKey = "try-again";
// The least width of the balance label, measured before the label's own scale of 0.7 is applied.
constexpr float kBalanceWidth = 120;
constexpr float kPlayersCaptionScale = 0.7f;
constexpr float kPlayersMargin = 8;  // between the players-online labels and their neighbours

engine::Director* director() {
  return engine::Director::getInstance();
}

engine::UserDefault& store() {
  return GameServices::userDefault();
}

void playClick() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
}

void raise(const char* event) {
  director()->getEventDispatcher()->dispatchCustomEvent(event);
}

void sceneOpened(const char* name) {
  Analytics::getInstance()->event(com::quorvinlabs::LogPacket_Event_SCENE_OPEN, "name", name);
}

// Builds a button from the frames name_normal.png and name_clicked.png. It returns null when the
// item cannot be made, and buildWidgets turns that into a failed init.
engine::MenuItem* imageButton(const std::string& name, std::function<void()> onTap) {
  engine::MenuItemImage* item =
      engine::MenuItemImage::createWithSpriteFrameNames(name + "_normal.png", name + "_clicked.png");
  if (item) item->setCallback([onTap = std::move(onTap)](engine::Ref*) { onTap(); });
  return item;
}

}  // namespace

MainMenuLayer* MainMenuLayer::create(const std::vector<std::string>& lobbies) {
  return engine::create<MainMenuLayer>(lobbies);
}

void MainMenuLayer::launchLobby() {
  engine::Scene* scene = engine::Scene::create();
  MainMenuLayer* lobby = create({});
  // If the lobby cannot be built, the scene on screen stays as it is.
  if (!scene || !lobby) return;
  scene->addChild(lobby);
  director()->replaceScene(scene);
}

// Stores the moment of expiry rather than the duration, so it can be compared after a restart.
// Saved at 1000 with 60 seconds, the timeout is 1060, and processPacket drops the address from
// that moment on.
void MainMenuLayer::setResumeURL(GameType game, const std::string& url, double seconds) {
  store().setIntegerForKey("resume_game_type", game);
  store().setStringForKey("resume_url", url);
  store().setDoubleForKey("resume_timeout", director()->now() + seconds);
  store().flush();
}

// The type -1 marks that there is no game to resume. processPacket applies the same test to an
// address it finds.
void MainMenuLayer::clearResumeURL() {
  store().setIntegerForKey("resume_game_type", -1);
  store().setStringForKey("resume_url", "");
  store().setDoubleForKey("resume_timeout", -1);
  store().flush();
}

MainMenuLayer::~MainMenuLayer() = default;

bool MainMenuLayer::init(const std::vector<std::string>& lobbies) {
  if (!Layer::init()) return false;
  // The main lobby always goes to the bottom of the stack. Given {"more"}, the screen opens "more"
  // and its back button leads to the main lobby.
  lobbies_.push_back(kMainLobby);
  lobbies_.insert(lobbies_.end(), lobbies.begin(), lobbies.end());
  assets_ = std::make_unique<QuorvinAssets>();
  assets_->init();
  if (!buildWidgets()) {
    engine::log(engine::LogLevel::Error, "MainMenuLayer: a picture or font of the lobby is missing");
    return false;
  }
  return true;
}

// Creates the widgets first and tests them together, so the code after the test can use them
// without checks. The background is optional, and so are the strips. placePlayersOnline must come
// last, because it reads the boxes of the profile bar, the badge and the buttons.
bool MainMenuLayer::buildWidgets() {
  const Size window = director()->getWinSize();
  background_ = engine::Sprite::create("onboarding/cards_texture.jpg");
  if (background_) {
    const Size picture = background_->getContentSize();
    background_->setScale(std::max(window.width / picture.width, window.height / picture.height));
    addChild(background_);
    Position::window(background_, 50, 50, 0.5f, 0.5f);
  }
  addStrips();

  profileBar_ = engine::Scale9Sprite::createWithSpriteFrameName("new_profile_bar.png", Rect(113, 0, 255, 122));
  avatar_ = AvatarNode::create(User::getInstance()->getAvatar(), "circle_142.png", "border_142.png");
  coinIcon_ = engine::Sprite::createWithSpriteFrameName("coin-medium.png");
  balance_ = engine::Label::createWithBMFont("fonts/din_80.fnt", "", engine::TextHAlignment::Left, kBalanceWidth);
  bonusBadge_ = engine::Sprite::createWithSpriteFrameName("patch.png");
  bonusLabel_ = engine::Label::createWithBMFont("fonts/din_32.fnt", "FREE");
  messageLabel_ = engine::Label::createWithBMFont("fonts/din_40.fnt", "LOADING ...");
  if (messageLabel_) messageLabel_->setName("lobby_message");
  tryAgain_ = Utils::createMenuButton("blue", "TRY AGAIN", 1, 0);
  playersCount_ = engine::Label::createWithBMFont("fonts/din_40.fnt", "5,120");
  playersCaption_ = engine::Label::createWithBMFont("fonts/din_32.fnt", "PLAYERS ONLINE!");
  if (!profileBar_ || !avatar_ || !coinIcon_ || !balance_ || !bonusBadge_ || !bonusLabel_ || !messageLabel_ ||
      !tryAgain_ || !playersCount_ || !playersCaption_) {
    return false;
  }
  addChild(profileBar_);
  avatar_->setScale(0.72f);
  avatar_->setProfileId(User::getInstance()->getUserId());
  addChild(avatar_);
  coinIcon_->setScale(0.75f);
  addChild(coinIcon_);
  balance_->setScale(0.7f);
  addChild(balance_);
  bonusBadge_->setColor(engine::Color3B(240, 225, 0));
  const Size patch = bonusBadge_->getContentSize();
  // Separate factors for width and height bring the badge to 72 by 40 units whatever the picture's
  // size; a patch of 36 by 20 is scaled by 2 both ways.
  bonusBadge_->setScale(72 / patch.width, 40 / patch.height);
  addChild(bonusBadge_);
  bonusLabel_->setColor(engine::Color3B(78, 31, 5));
  addChild(bonusLabel_);

  addButtons();
  if (!menuButton_ || !backButton_ || !settingsButton_ || !giftButton_ || !friendsButton_ || !leaderboardButton_ ||
      !buyButton_) {
    return false;
  }

  container_ = engine::Layer::create();
  // The width is only a start: layoutCards sets it again from the grid.
  container_->setContentSize(Size(1200, kContainerHeight));
  container_->setPosition(0, 0);
  scrollView_ = engine::ScrollView::create(Size(window.width, kContainerHeight), container_);
  scrollView_->setDirection(engine::ScrollView::Direction::Horizontal);
  scrollView_->setSwallowTouches(true);
  // The layer is the scroll view's delegate, and this is how it learns of touches on the cards.
  scrollView_->setDelegate(this);
  scrollView_->setPosition(0, 125);
  addChild(scrollView_);

  addChild(messageLabel_);
  Position::window(messageLabel_, 50, 50, 0.5f, 0.5f);
  addChild(playersCount_, 11);
  playersCount_->setVisible(false);
  addChild(playersCaption_, 11);
  playersCaption_->setVisible(false);
  placePlayersOnline();
  return true;
}

void MainMenuLayer::addStrips() {
  const float visibleWidth = director()->getVisibleSize().width;
  const Size window = director()->getWinSize();
  for (bool top : {true, false}) {
    // Until the tiles reach the right edge (each overlaps the one before by a unit).
    float x = 0;
    // With 1024 visible units and tiles 400 wide, the tiles start at 0, 399 and 798, and the third
    // reaches past the edge. The step is the width less one, so a tile must be wider than one unit
    // for x to advance.
    while (x < visibleWidth) {
      engine::Sprite* tile = engine::Sprite::createWithSpriteFrameName("new_leather_strip.png");
      if (!tile) return;
      if (!top) tile->setRotation(180);
      addChild(tile);
      if (top) {
        Position::position(tile, x, window.height, 0, 1);
      } else {
        Position::position(tile, x, 0, 0, 0);
      }
      strips_.emplace_back(tile);
      const float width = tile->getContentSize().width;
      if (x + width >= visibleWidth) break;
      x += width - 1;
    }
  }
}

// Makes the buttons and their menu. On a missing picture it returns before the menu is built, and
// buildWidgets repeats the test to report the failure. The buy button gets no position here
// because layoutBottom ties it to the profile bar.
void MainMenuLayer::addButtons() {
  menuButton_ = imageButton("red_menu", [this] {
    playClick();
    openSideMenu(false);
  });
  backButton_ = imageButton("new_back", [this] { backClicked(true); });
  settingsButton_ = imageButton("new_settings", [this] {
    playClick();
    sceneOpened("settings");
    openSideMenu(true);
  });
  giftButton_ = imageButton("new_gift", [this] {
    playClick();
    comingSoon("gifts", "Soon you will be able to send/receive gifts. Stay Tuned");
  });
  friendsButton_ = imageButton("new_friends", [this] {
    playClick();
    comingSoon("friends", "Friends Support is coming soon. Stay Tuned");
  });
  leaderboardButton_ = imageButton("new_leaderboard", [this] {
    playClick();
    if (LeaderboardLayer* board = LeaderboardLayer::create()) addChild(board, 500);
  });
  buyButton_ = imageButton("new_buy_btn", [] {
    playClick();
    raise("qv_buy_chips");
    sceneOpened("cashier");
  });
  if (!menuButton_ || !backButton_ || !settingsButton_ || !giftButton_ || !friendsButton_ || !leaderboardButton_ ||
      !buyButton_) {
    return;
  }
  tryAgain_->setCallback([this](engine::Ref*) {
    playClick();
    load();
  });
  engine::Menu* menu = engine::Menu::create({menuButton_.get(), backButton_.get(), settingsButton_.get(),
                                             giftButton_.get(), friendsButton_.get(), leaderboardButton_.get(),
                                             buyButton_.get(), tryAgain_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 10);

  Position::window(menuButton_, 0, 100, 0, 1);
  Position::shift(menuButton_, 20, -15);
  // The back button sits exactly on the menu button. That works because load shows one of the two
  // and hides the other.
  Position::relative(backButton_, menuButton_, 50, 50, 0.5f, 0.5f);
  Position::window(settingsButton_, 100, 100, 1, 1);
  Position::shift(settingsButton_, -20, -15);
  // Dimmed but still enabled: a tap on gifts or friends opens the "Coming Soon" message.
  giftButton_->setOpacity(100);
  Position::window(giftButton_, 100, 0, 1, 0);
  Position::shift(giftButton_, -20, 15);
  friendsButton_->setOpacity(100);
  Position::relative(friendsButton_, giftButton_, 0, 50, 1, 0.5f);
  Position::shift(friendsButton_, -20, 0);
  Position::relative(leaderboardButton_, friendsButton_, 0, 50, 1, 0.5f);
  Position::shift(leaderboardButton_, -20, 0);
  backButton_->setVisible(false);
  tryAgain_->setVisible(false);
}

void MainMenuLayer::comingSoon(const char* analyticsName, const char* text) {
  sceneOpened(analyticsName);
  GameServices::dialogs().showMessageBox(text, "Coming Soon");
}

// Opens the side menu in one of two forms, the settings or the main menu. The settings come from
// the button at the top right, the other form from the menu button, which is shown in the main
// lobby only.
void MainMenuLayer::openSideMenu(bool settings) {
  MenuLayerSide* side = settings ? MenuLayerSide::create(false, 3) : MenuLayerSide::create(true, 4);
  if (!side) return;
  if (settings) {
    for (MenuSideItemType type : {MENU_SIDE_VOLUME, MENU_SIDE_MUSIC, MENU_SIDE_RATE_US, MENU_SIDE_CONTACT_US}) {
      side->addItem(type);
    }
  } else {
    side->addItem(MENU_SIDE_FACEBOOK_LOGIN);
    side->addItem(MENU_SIDE_RATE_US);
    side->addCustomItem("icon_cash.png", "CLAIM LOST CHIPS", [] {
      User* user = User::getInstance();
      char subject[64];
      // The longest 32-bit id takes 11 characters, so the subject needs at most 32 bytes with its
      // terminator.
      std::snprintf(subject, sizeof subject, "User %d has lost chips", user->getUserId());
      char chips[48];
      std::snprintf(chips, sizeof chips, "Chips=%llu", static_cast<unsigned long long>(user->getCoins()));
      const std::string body =
          std::string(chips) + "\n\n Please describe below how many chips you lost and how ?\n\n";
      std::string address = GameServices::settings().supportAddress;
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the setting already carries the scheme. It is added only when absent.
      if (address.rfind("mailto:", 0) != 0) address = "mailto:" + address;
      GameServices::device().openUrl(address + "?subject=" + Utils::UriEncode(subject) +
                                     "&body=" + Utils::UriEncode(body));
    });
    // The menu runs its own actions and keeps itself alive while it does.
    side->addCustomItem("icon_star.png", "MORE GAMES", [this, side] {
      drill("more");
      side->removeFromParent();
    });
  }
  addChild(side, 100);
}

// Registers a handler and remembers it in listeners_. onExit removes what is listed there, so
// handlers that capture this should be added through here.
void MainMenuLayer::listen(const char* event, std::function<void()> handler) {
  listeners_.emplace_back(getEventDispatcher()->addCustomEventListener(
      event, [handler = std::move(handler)](engine::EventCustom*) { handler(); }, this));
}

void MainMenuLayer::refreshBalance() {
  // 120 units wide, but never wrapped: the layout would cut an amount wider than that in two.
  balance_->setWidth(0);
  balance_->setString(Utils::currency(static_cast<double>(User::getInstance()->getCoins())));
  balance_->setWidth(std::max(kBalanceWidth, balance_->getContentSize().width));
  // The bar's length includes the balance's width, so the whole row is laid out again.
  layoutBottom();
}

void MainMenuLayer::onEnter() {
  Layer::onEnter();
  // Unused frames go before unused textures, because a cached frame keeps its texture in use.
  // setupInitial runs in between, so the sheets it loads are in place when the textures are swept.
  engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
  resource_manager::setupInitial();
  engine::TextureCache::getInstance()->removeUnusedTextures();

  listen("qv_logged_in", [this] {
    avatar_->setURL(User::getInstance()->getAvatar());
    refreshBalance();
  });
  listen("qv_money_changed", [this] { refreshBalance(); });
  refreshBalance();

  if (engine::AudioEngine* audio = GameServices::audio()) {
    if (store().getBoolForKey("music", true)) {
      audio->playBackgroundMusic(kMusic, true);
    } else {
      audio->stopBackgroundMusic();
    }
  }
  sceneOpened("lobby");
  messageLabel_->setString(kLoading);
  load();
  // Coming back to the foreground loads the open lobby again, which also returns the grid to its
  // first column.
  listen("qv_foreground", [this] { load(); });
  listen("qv_bonus", [this] { layoutBottom(); });

  User* user = User::getInstance();
  // The welcome bonus is given before the test for zero coins further down, so chips credited by
  // then spare a new player the buy screen.
  user->giveWelcomeBonus();
  const int today = Utils::getEpochDay();
  // The default -1 differs from the current day, so a player without a record gets the wheel on
  // the first visit.
  const int previousBonusDay = store().getIntegerForKey("last_daily_bonus", -1);
  if (previousBonusDay != today) {
    // The day is written and flushed before the wheel opens, so leaving in the middle of a spin
    // does not bring the wheel up again that day.
    store().setIntegerForKey("last_daily_bonus", today);
    store().flush();
    // The wheel decides the streak from the day recorded before today's.
    if (BonusWheelLayer* wheel = BonusWheelLayer::create(previousBonusDay)) addChild(wheel, 100);
  }
  if (user->getCoins() == 0) raise("qv_buy_chips");
  user->maybeShowRatingPopup();
  requestPlayersOnline();
}

// Undoes what onEnter set up. The listeners and the download callback capture the bare layer, so
// they have to go while it still exists.
void MainMenuLayer::onExit() {
  for (const auto& listener : listeners_) getEventDispatcher()->removeEventListener(listener);
  listeners_.clear();
  if (engine::AudioEngine* audio = GameServices::audio()) audio->stopBackgroundMusic();
  assets_->completionCallback = nullptr;
  assets_->cancelDownload();
  Layer::onExit();
}

void MainMenuLayer::requestPlayersOnline() {
  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  request->release();
  request->setRequestType(engine::HttpRequest::Type::Get);
  request->setUrl(GameServices::settings().apiUrl("/master/players"));
  request->setTag("players");
  request->setMaxResponseBytes(kMaxPlayersAnswerBytes);
  engine::RefPtr<MainMenuLayer> self(this);
  request->setResponseCallback([self](engine::HttpClient*, engine::HttpResponse* response) {
    if (response->getResponseCode() != 200 || !self->isRunning()) return;
    self->playersCount_->setString(response->getResponseData());
    // The new text has a different width, so the pair is placed again before it becomes visible.
    // When the request fails, the labels stay as they were, hidden at first.
    self->placePlayersOnline();
    self->playersCount_->setVisible(true);
    self->playersCaption_->setVisible(true);
  });
  GameServices::http().sendImmediate(request);
}

// Sizes the profile bar to its contents and sets them from left to right, each relative to the one
// before: avatar, coin, balance. The buy button hangs on the bar's right end and the badge just
// beyond it. The order matters because each step reads boxes that the earlier steps have set.
void MainMenuLayer::layoutBottom() {
  // With a buy button of 150, a coin of 40 and a balance of 84, the bar is 150 + 141 + 40 + 84 +
  // 30 = 445 units long.
  const float width = buyButton_->getBoundingBox().size.width + 141 + coinIcon_->getBoundingBox().size.width +
                      balance_->getBoundingBox().size.width + 30;
  profileBar_->setContentSize(Size(width, 122));
  Position::position(profileBar_, 0, 0, 0, 0);
  const Rect bar = profileBar_->getBoundingBox();
  Position::position(avatar_, bar.getMinX(), bar.getMinY(), 0, 0);
  Position::shift(avatar_, 10, 10);
  Position::relative(coinIcon_, avatar_, 100, 50, 0, 0.5f);
  Position::shift(coinIcon_, 12, 0);
  Position::relative(balance_, coinIcon_, 100, 50, 0, 0.5f);
  Position::shift(balance_, 5, -7);
  Position::position(buyButton_, bar.getMaxX(), bar.getMidY(), 1, 0.5f);
  Position::shift(buyButton_, -15, 0);
  Position::position(bonusBadge_, bar.getMaxX(), bar.getMidY(), 0, 0.5f);
  Position::shift(bonusBadge_, -5, 0);
  Position::relative(bonusLabel_, bonusBadge_, 50, 50, 0.5f, 0.5f);
  Position::shift(bonusLabel_, 0, -5);

  // bonus_mins is in minutes while last_bonus and now are in seconds. A bonus taken at 1000 with
  // 120 minutes is due at 8200.
  const double next = store().getDoubleForKey("last_bonus", 0) + store().getIntegerForKey("bonus_mins", 120) * 60.0;
  const double now = director()->now();
  if (now > next) {
    bonusLabel_->setString("FREE");
  } else {
    // At 4540 with the bonus due at 8200, r is 3660, so h is 1, m is 1 and the badge shows
    // "01:01". Seconds are dropped, so the last minute reads "00:00". The text is computed only
    // when this method runs and does not tick by itself.
    const double r = next - now;
    const int h = static_cast<int>(r / 3600);
    const int m = static_cast<int>((r - h * 3600.0) / 60);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", h, m);
    bonusLabel_->setString(text);
  }
  // The badge is small: its text shrinks to stay inside it.
  const float room = bonusBadge_->getBoundingBox().size.width - 8;
  // The badge is 72 wide, which leaves 64 for the text; a label 80 wide is scaled to 0.8, and a
  // narrower one is not enlarged. The inner maximum prevents a division by zero for an empty
  // label.
  bonusLabel_->setScale(std::min(1.0f, room / std::max(bonusLabel_->getContentSize().width, 1.0f)));
  // The text and its scale have changed since the first placement, so the label is centred again.
  Position::relative(bonusLabel_, bonusBadge_, 50, 50, 0.5f, 0.5f);
  Position::shift(bonusLabel_, 0, -5);
  placePlayersOnline();
}

// Places the count and its caption left of the leaderboard button, or in the top bar when that
// space is too small. It can be called repeatedly, because it first restores the scales that the
// top bar branch may have reduced.
void MainMenuLayer::placePlayersOnline() {
  playersCount_->setScale(1);
  playersCaption_->setScale(kPlayersCaptionScale);
  Position::relative(playersCount_, leaderboardButton_, 0, 50, 1, 0.5f);
  Position::shift(playersCount_, -60, 7);
  Position::relative(playersCaption_, playersCount_, 50, 0, 0.5f, 1);

  // A short count would put the caption centred under it over the leaderboard button: both move
  // left until it clears the button.
  const float right = leaderboardButton_->getBoundingBox().getMinX() - kPlayersMargin;
  // If the button begins at 700, the limit is 692; a pair reaching to 710 overhangs by 18, and
  // both labels move left by that much, which keeps them centred on each other.
  const float overhang = playersBox().getMaxX() - right;
  if (overhang > 0) {
    Position::shift(playersCount_, -overhang, 0);
    Position::shift(playersCaption_, -overhang, 0);
  }
  // In a narrow window (4:3, 5:4) the balance, the buy button and the badge leave no room before
  // the buttons: the pair goes to the top bar, between the logo and the settings button.
  const float left = std::max(profileBar_->getBoundingBox().getMaxX(), bonusBadge_->getBoundingBox().getMaxX());
  if (playersBox().getMinX() >= left + kPlayersMargin) return;

  // Without a logo, the middle of the window serves as the left limit.
  const float roomLeft = logo_ ? logo_->getBoundingBox().getMaxX() : director()->getWinSize().width / 2;
  const Rect settings = settingsButton_->getBoundingBox();
  const float room = settings.getMinX() - roomLeft - 2 * kPlayersMargin;
  const float width =
      std::max(playersCount_->getContentSize().width, playersCaption_->getContentSize().width * kPlayersCaptionScale);
  // With the left limit at 600 and the settings button at 896, the room is 296 - 16 = 280. A
  // caption 500 wide counts as 350 at 0.7, so the scale is 0.8 and the caption ends up at 0.56.
  const float scale = std::min(1.0f, room / std::max(width, 1.0f));
  playersCount_->setScale(scale);
  playersCaption_->setScale(kPlayersCaptionScale * scale);
  const float height = playersCount_->getBoundingBox().size.height + playersCaption_->getBoundingBox().size.height;
  // The count hangs by its top edge half the pair's height above the settings button's middle,
  // which centres both lines on the button.
  Position::position(playersCount_, (roomLeft + settings.getMinX()) / 2, settings.getMidY() + height / 2, 0.5f, 1);
  Position::relative(playersCaption_, playersCount_, 50, 0, 0.5f, 1);
}

Rect MainMenuLayer::playersBox() const {
  return playersCount_->getBoundingBox().unionWithRect(playersCaption_->getBoundingBox());
}

void MainMenuLayer::placeLogo() {
  Position::window(logo_, 50, 100, 0.5f, 1);
  Position::shift(logo_, 0, -10);
  // In a narrow window the players pair starts from the logo's right edge, so it has to follow
  // when the logo changes.
  placePlayersOnline();
}

// Shows the lobby on top of the stack from scratch. It serves the first opening, the retry button,
// drilling, going back and the return to the foreground. The pending asset download and the old
// downloader are dropped first, so that a late result cannot fill the new lobby with another's
// cards.
void MainMenuLayer::load() {
  assets_->cancelDownload();
  removeChildByTag(kDownloaderTag);
  const std::string& lobby = lobbies_.back();
  engine::log(engine::LogLevel::Info, "MainMenuLayer::load %s", lobby.c_str());
  setName("lobby_" + lobby);  // for scripts and tests
  removeAllCards();
  // Every lobby opens at its first column.
  scrollView_->setContentOffset(Vec2::ZERO);
  messageLabel_->setVisible(true);
  messageLabel_->setString(kLoading);
  Position::window(messageLabel_, 50, 50, 0.5f, 0.5f);
  tryAgain_->setVisible(false);

  const std::string logoName = Utils::mapLogo(lobby);
  // The logo sprite is kept when the next lobby uses the same one. Otherwise the old sprite leaves
  // the tree before its reference is replaced.
  if (logoName != logoName_) {
    if (logo_) logo_->removeFromParent();
    logo_ = engine::Sprite::createWithSpriteFrameName("logo_" + logoName + ".png");
    logoName_ = logoName;
    if (logo_) addChild(logo_, 5);
  }
  if (logo_) placeLogo();
  const bool mainLobby = lobbies_.size() == 1;
  menuButton_->setVisible(mainLobby);
  backButton_->setVisible(!mainLobby);
  unschedule(kTryAgainKey);

  const GameSettings& settings = GameServices::settings();
  // The downloader writes into message_, which processPacket reads once readyCallback fires.
  // message_ therefore has to outlive it, and does as a member of the layer.
  QVDownloader* downloader = QVDownloader::create(
      lobby, settings.apiUrl("/lobby4/" + lobby + "?parent=" + kMainLobby + "&platform=" + Utils::getPlatform()),
      &message_);
  if (!downloader) {
    lobbyFailed();
    return;
  }
  downloader->expiry = kLobbyExpiryMinutes;
  downloader->versionAddress = settings.apiUrl("/lobby4/" + lobby + "/version");
  downloader->readyCallback = [this] { processPacket(); };
  downloader->failureCallback = [this] { lobbyFailed(); };
  // The tag is how the next load finds this downloader and removes it.
  addChild(downloader, 0, kDownloaderTag);
}

// Reached when the downloader cannot be made or reports a failure. The cards are already gone by
// then, so the message and the retry button have the middle of the screen to themselves.
void MainMenuLayer::lobbyFailed() {
  Analytics::getInstance()->event(com::quorvinlabs::LogPacket_Event_DISCONNECTED);
  messageLabel_->setString(kNoConnection);
  messageLabel_->setVisible(true);
  Position::window(messageLabel_, 50, 50, 0.5f, 0.5f);
  placeTryAgain();
}

void MainMenuLayer::placeTryAgain() {
  tryAgain_->setVisible(true);
  // The button hangs below the message, so the message must have its text and position first.
  Position::relative(tryAgain_, messageLabel_, 50, 0, 0.5f, 1);
  Position::shift(tryAgain_, 0, -10);
}

// Turns the received packet into settings and cards. The sheets are loaded before the cards are
// created, so that their frames can be found.
void MainMenuLayer::processPacket() {
  messageLabel_->setVisible(false);
  tryAgain_->setVisible(false);
  for (const std::string& sheet : message_.plist()) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  }
  // Values the packet does not carry keep what was stored earlier. rating_b is taken only together
  // with rating_a.
  if (message_.has_rating_a()) {
    store().setIntegerForKey("rating_a", message_.rating_a());
    if (message_.has_rating_b()) store().setIntegerForKey("rating_b", message_.rating_b());
  }
  if (message_.has_bonus_duration()) store().setIntegerForKey("bonus_mins", message_.bonus_duration());
  if (message_.has_bonus_amount()) store().setIntegerForKey("bonus_coins", message_.bonus_amount());
  store().flush();

  const std::string resume = store().getStringForKey("resume_url", "");
  // An address without a game type, or one whose time has run out, is forgotten. The defaults -1
  // and 0 make an entry with missing fields count as expired. This happens before the cards are
  // made, so they do not see a stale address.
  if (!resume.empty() && (store().getIntegerForKey("resume_game_type", -1) == -1 ||
                          director()->now() >= store().getDoubleForKey("resume_timeout", 0))) {
    store().setStringForKey("resume_url", "");
    store().flush();
  }

  for (const auto& card : message_.card()) {
    OBCardNode* node = OBCardNode::create(card);
    if (!node) continue;
    node->setLobby(this);
    // Cards are added without a layout and arranged once at the end. A card that should not show
    // is not kept at all.
    if (node->shouldShow()) addCard(node, false);
  }
  layoutCards();
}

void MainMenuLayer::addCard(OBCardNode* card, bool relayout) {
  if (!card) return;
  cards_.emplace_back(card);
  container_->addChild(card);
  if (relayout) layoutCards();
}

void MainMenuLayer::removeCard(OBCardNode* card, bool relayout) {
  const auto found = std::find(cards_.begin(), cards_.end(), card);
  if (found == cards_.end()) return;
  // The list and the container both give up their references here, and the caller may still be
  // using the card, so it is held until the method ends.
  engine::RefPtr<OBCardNode> keep(card);
  cards_.erase(found);
  card->removeFromParent();
  if (relayout) layoutCards();
}

void MainMenuLayer::removeAllCards() {
  for (const auto& card : cards_) card->removeFromParent();
  cards_.clear();
}

// Sorts the cards by rising score, while a card with a negative score keeps its place and is
// stepped over. Scores 5, -1, 2 become 2, -1, 5. Equal scores keep their order because only a
// strictly smaller one is swapped. Each pass carries the highest remaining score to the end, so as
// many passes as there are cards are enough.
void MainMenuLayer::reorderCards() {
  const size_t n = cards_.size();
  for (size_t pass = 0; pass < n; ++pass) {
    size_t last = n;  // none yet
    for (size_t i = 0; i < n; ++i) {
      const double score = cards_[i]->score();
      if (score < 0) continue;
      if (last != n && score < cards_[last]->score()) {
        std::swap(cards_[i], cards_[last]);
        // The remembered card moved to i: it stays the last ranked one seen.
      }
      last = i;
    }
  }
}

// Packs the cards into a grid of two rows. Each card takes the first free place, searching column
// by column and the top row before the bottom one, so a later small card can fill a hole left
// earlier. Spans 1x1, 1x2 and 1x1 give the first the top of column 0, the second all of column 1
// and the third the bottom of column 0.
void MainMenuLayer::layoutCards() {
  reorderCards();
  engine::log(engine::LogLevel::Debug, "layoutCards");
  const float height = container_->getContentSize().height;
  // A container 540 high gives a unit of 250.
  const float unit = (height - 40) * 0.5f;
  // The server's spans are bounded: a card wider than kMaxSpan (or empty) fits nowhere, so no lobby
  // can make the grid as wide as it likes.
  const auto spanFits = [](const OBCardNode* card) {
    return card->getXSpan() >= 1 && card->getXSpan() <= kMaxSpan && card->getYSpan() >= 1;
  };
  // The sum of the widths is enough columns even if no two cards share one, so a card that is at
  // most two rows high finds a place.
  int columns = 0;
  for (const auto& card : cards_) {
    if (spanFits(card.get())) columns += card->getXSpan();
  }

  std::vector<std::array<bool, 2>> taken(static_cast<size_t>(columns), {false, false});
  const auto fits = [&](int x, int y, int w, int h) {
    // The limits are written as subtractions because y + h or x + w could overflow for a huge
    // span. This test also turns away cards more than two rows high.
    if (w <= 0 || h <= 0 || h > 2 - y || w > columns - x) return false;
    for (int i = x; i < x + w; ++i) {
      for (int j = y; j < y + h; ++j) {
        if (taken[i][j]) return false;
      }
    }
    return true;
  };
  int used = 0, fresh = 0;
  for (const auto& card : cards_) {
    const int w = card->getXSpan(), h = card->getYSpan();
    bool placed = false;
    if (!spanFits(card.get())) {
      card->setVisible(false);
      continue;
    }
    card->setUnitSize(unit, kGap);
    for (int x = 0; x < columns && !placed; ++x) {
      for (int y = 0; y < 2 && !placed; ++y) {
        if (!fits(x, y, w, h)) continue;
        placed = true;
        for (int i = x; i < x + w; ++i) {
          for (int j = y; j < y + h; ++j) taken[i][j] = true;
        }
        // Tracks the rightmost column in use, since columns is only an upper bound and would leave
        // empty space at the end.
        used = std::max(used, x + w);
        const float cellLeft = kGap + static_cast<float>(x) * (unit + 2 * kGap);
        const float cellTop = height - kGap - static_cast<float>(y) * (unit + 2 * kGap);
        // Heights count upwards and a card is placed by its lower left corner, so the card's
        // height is taken off the top edge of its cell.
        const Vec2 target(cellLeft, cellTop - card->getContentSize().height);
        card->setVisible(true);
        // A card still at the origin has not been placed yet. It fades in, and new cards follow
        // each other by 0.2 seconds: 0, 0.2, 0.4 and so on. A card placed earlier slides to its
        // new cell instead.
        if (card->getPosition() == Vec2::ZERO) {
          card->setPosition(target);
          card->setOpacity(0);
          card->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f * static_cast<float>(fresh++)),
                                                   engine::EaseExponentialOut::create(engine::FadeIn::create(1))));
        } else if (card->getPosition() != target) {
          card->runAction(engine::MoveTo::create(0.2f, target));
        }
      }
    }
    if (!placed) card->setVisible(false);
  }
  // The container is at least as wide as the window, even for a few cards.
  const float width = std::max(static_cast<float>(used) * (unit + 2 * kGap), director()->getWinSize().width);
  container_->setContentSize(Size(width, height));
  // A grid that shrank (a card removed) must not leave the view past its end.
  const Vec2 offset = scrollView_->getContentOffset();
  const float lowest = scrollView_->minContainerOffset().x;
  // With a lowest offset of -276, a view left at -400 moves to -276. The minimum with 0 keeps the
  // container from being pushed to the right.
  if (offset.x < lowest) scrollView_->setContentOffset(Vec2(std::min(0.0f, lowest), offset.y));

  // A packet without cards to show looks the same to the player as a failed connection, including
  // the retry button.
  if (cards_.empty()) {
    messageLabel_->setString(kNoConnection);
    messageLabel_->setVisible(true);
    Position::window(messageLabel_, 50, 50, 0.5f, 0.5f);
    placeTryAgain();
  }
}

// The point is converted into the container's space, which moves with the scrolling and in which
// the cards' boxes are measured. Hidden cards are passed over, and where boxes overlap the later
// card in the list wins.
OBCardNode* MainMenuLayer::cardAt(const Vec2& worldPoint) const {
  const Vec2 p = container_->convertToNodeSpace(worldPoint);
  for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
    if ((*it)->isVisible() && (*it)->getBoundingBox().containsPoint(p)) return it->get();
  }
  return nullptr;
}

void MainMenuLayer::scrollViewDidScroll(engine::ScrollView* view) {
  // Moves that do not come from a finger, such as a reset of the offset, are ignored. The first
  // real drag cancels the pressed card, and moved_ saves repeating that for the rest of the
  // gesture.
  if (!view->isDragging() || moved_) return;
  moved_ = true;
  for (const auto& card : cards_) card->touchCancelled();
}

void MainMenuLayer::scrollViewTouchBegan(engine::ScrollView*, engine::Touch* touch) {
  moved_ = false;
  if (OBCardNode* card = cardAt(touch->getLocation())) {
    card->touchDown(card->convertToNodeSpace(touch->getLocation()));
  }
}

void MainMenuLayer::scrollViewTouchEnded(engine::ScrollView*, engine::Touch* touch) {
  // A gesture that scrolled is not a tap, so the card under the finger is not opened.
  if (moved_) return;
  // touchUp may open another lobby or leave this scene, which can release the layer and the card
  // while this method is still running; both are held until it returns.
  engine::RefPtr<MainMenuLayer> keepAlive(this);
  if (OBCardNode* card = cardAt(touch->getLocation())) {
    engine::RefPtr<OBCardNode> keepCard(card);
    card->touchUp(card->convertToNodeSpace(touch->getLocation()));
  }
}

void MainMenuLayer::scrollViewTouchCancelled(engine::ScrollView*, engine::Touch*) {
  for (const auto& card : cards_) card->touchCancelled();
}

// Opens a lobby below the current one, installing its pack first if needed. The name is still read
// after the cards are removed, so it must not live in a card that nothing else holds.
void MainMenuLayer::drill(const std::string& lobby) {
  removeAllCards();
  if (assets_->isDownloaded(lobby)) {
    // The name joins the stack only once its pack is present, so load does not open a lobby
    // without its pictures.
    lobbies_.push_back(lobby);
    load();
    return;
  }
  messageLabel_->setString(kLoading);
  messageLabel_->setVisible(true);
  Position::window(messageLabel_, 50, 50, 0.5f, 0.5f);
  tryAgain_->setVisible(false);
  assets_->completionCallback = [this, lobby](int code) { onAssetDownloaded(code, lobby); };
  assets_->download(lobby);
}

// On failure the stack is unchanged, so load shows the lobby the player came from and brings back
// the cards that drill removed.
void MainMenuLayer::onAssetDownloaded(int code, const std::string& pack) {
  const std::string lobby = pack;  // the reference may be the callback's own capture
  if (code == 200) {
    lobbies_.push_back(lobby);
  } else {
    GameServices::dialogs().showMessageBox("We had some error connecting with the server", "Try again Later");
  }
  assets_->completionCallback = nullptr;
  load();
}

void MainMenuLayer::backClicked(bool withSound) {
  if (withSound) playClick();
  // The main lobby cannot be left this way, so lobbies_ keeps at least one name and load can rely
  // on back(). From the main lobby and "more", one step back leaves the main lobby alone.
  if (lobbies_.size() < 2) return;
  lobbies_.pop_back();
  load();
}
