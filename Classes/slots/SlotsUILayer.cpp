/*
 * Builds the control bar of the slot screen and keeps the line bet and the number of lines in
 * play. Taps pass through small handlers into setBet and setLines, which bring the values into
 * range, rewrite the labels and switch the arrow buttons; the owning screen hears of lines and
 * spins through callbacks. The setters write to labels and buttons without checking them, so init
 * builds both halves of the bar before it calls one. Balance and level come from User and follow
 * two custom events while the layer is on stage.
 */
#include "slots/SlotsUILayer.h"

#include <algorithm>
#include <limits>

#include "core/GameServices.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "slots/SlotMachine.h"
#include "slots/SlotsPaytable.h"

using engine::Size;
using engine::Vec2;

namespace {

// Does nothing when there is no audio service, so the handlers can call it without a check.
void play(const char* file) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(file);
}

engine::MenuItemImage* button(const std::string& stem, bool disabled, engine::MenuItem::Callback callback) {
  return disabled ? engine::MenuItemImage::createWithSpriteFrameNames(stem + "_normal.png", stem + "_clicked.png",
                                                                      stem + "_disabled.png", std::move(callback))
                  : engine::MenuItemImage::createWithSpriteFrameNames(stem + "_normal.png", stem + "_clicked.png",
                                                                      std::move(callback));
}

}  // namespace

SlotsUILayer* SlotsUILayer::create(const std::string& machineName, uint64_t minimumLineBet) {
  return engine::create<SlotsUILayer>(machineName, minimumLineBet);
}

bool SlotsUILayer::init(const std::string& machineName, uint64_t minimumLineBet) {
  if (!Layer::init()) return false;
  machineName_ = SlotMachine::playableName(machineName);
  // A minimum of 0 is raised to 1, which keeps the line bet from ever being 0.
  minimumLineBet_ = std::max<uint64_t>(minimumLineBet, 1);
  if (!buildTop() || !buildBottom()) {
    engine::log(engine::LogLevel::Error, "SlotsUILayer: a picture or font of the control bar is missing");
    return false;
  }
  // These calls fill the labels and set the arrows for the first time. With a minimum of 100 the
  // total reads 13 x 100 = 1300. No callback fires here, as the setters themselves report nothing.
  setBet(minimumLineBet_);
  setLines(kMaxLines);
  setWin(0);
  return true;
}

// Creates the required pictures and labels first and returns false if one is missing, so the
// layout code below each check can use the pointers freely.
bool SlotsUILayer::buildTop() {
  const Size window = engine::Director::getInstance()->getWinSize();
  const float W = window.width, H = window.height;
  engine::Scale9Sprite* bar =
      engine::Scale9Sprite::createWithSpriteFrameName("topbg_bar.png", engine::Rect(45, 0, 75, 74));
  engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("slot_coin.png");
  engine::Sprite* progressPicture = engine::Sprite::createWithSpriteFrameName("slot_progress_bar.png");
  balance_ = engine::Label::createWithBMFont("fonts/din_32.fnt", "0", engine::TextHAlignment::Left, 250);
  level_ = engine::Label::createWithBMFont("fonts/din_32.fnt", "1");
  if (!bar || !coin || !progressPicture || !balance_ || !level_) return false;
  bar->setContentSize(Size(790, 74));
  bar->setPosition(W / 2 + 10, H - 47);
  addChild(bar);
  coin->setAnchorPoint(Vec2(0, 0.5f));
  coin->setPosition(30, 37);
  bar->addChild(coin);
  balance_->setColor(engine::Color3B(255, 255, 208));
  balance_->setAnchorPoint(Vec2(0, 0.5f));
  // Measured from the coin's right edge, so the coin must be anchored and positioned before this
  // line.
  balance_->setPosition(coin->getBoundingBox().getMaxX() + 10, 37);
  bar->addChild(balance_);
  progress_ = engine::ProgressTimer::create(progressPicture);
  progress_->setType(engine::ProgressTimer::Type::Bar);
  // With the midpoint at the left and a change rate of 1 across and 0 upwards, the bar grows from
  // left to right at full height.
  progress_->setMidpoint(Vec2(0, 0.5f));
  progress_->setBarChangeRate(Vec2(1, 0));
  progress_->setAnchorPoint(Vec2(1, 0.5f));
  // These are the bar's own coordinates: its width of 790 less a margin of 25 puts the right edge
  // of the progress picture at 765.
  progress_->setPosition(790 - 25, 37);
  bar->addChild(progress_);

  engine::MenuItemImage* buy = engine::MenuItemImage::createWithSpriteFrameNames(
      "slot_buy_btn.png", "slot_buy_btn.png", [this](engine::Ref*) { buyclicked(); });
  engine::MenuItemImage* menuButton = button("slot_menu", false, [this](engine::Ref*) { menuClicked(); });
  engine::MenuItemImage* info = button("slot_info", false, [this](engine::Ref*) { showPaytable(); });
  engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("slot_star.png");
  if (!buy || !menuButton || !info || !star) return false;
  buy->setAnchorPoint(Vec2(0.5f, 1));
  buy->setPosition(W / 2, H - 4);
  // The coins are only decoration on the button, so a missing picture is passed over instead of
  // failing the build.
  if (engine::Sprite* coins = engine::Sprite::createWithSpriteFrameName("slot_buy_coins.png")) {
    const Size b = buy->getContentSize();
    coins->setPosition(b.width / 2 + 1, b.height / 2 + 2);
    buy->addChild(coins);
  }
  // The star is placed from the buy button's box and the level label from the star's box. Keep
  // this order, since each step reads the position set in the one before.
  star->setAnchorPoint(Vec2(0, 0.5f));
  star->setPosition(buy->getBoundingBox().getMaxX() + 3, buy->getBoundingBox().getMidY() + 2);
  addChild(star, 1);
  level_->setAnchorPoint(Vec2(0, 0.5f));
  level_->setPosition(star->getBoundingBox().getMaxX() + 5, star->getPositionY() - 5);
  addChild(level_, 1);
  menuButton->setAnchorPoint(Vec2(0, 1));
  menuButton->setPosition(10, H - 10);
  info->setAnchorPoint(Vec2(1, 1));
  info->setPosition(W - 10, H - 10);
  buy->setName("slots_buy");
  menuButton->setName("slots_menu");
  info->setName("slots_paytable");
  engine::Menu* menu = engine::Menu::create({buy, menuButton, info});
  // With the menu at the origin, the item positions above count from the window's corner.
  menu->setPosition(0, 0);
  addChild(menu, 2);
  return true;
}

bool SlotsUILayer::buildBottom() {
  const Size window = engine::Director::getInstance()->getWinSize();
  const float W = window.width;
  engine::MenuItemImage* autoOff =
      engine::MenuItemImage::createWithSpriteFrameNames("autospin_normal.png", "autospin_normal.png");
  engine::MenuItemImage* autoOn =
      engine::MenuItemImage::createWithSpriteFrameNames("autospin_clicked.png", "autospin_clicked.png");
  spin_ = button("spin", true, [this](engine::Ref*) { spinClicked(); });
  maxLines_ = button("max_bet", true, [this](engine::Ref*) { maxLinesClicked(); });
  // All four arrows share the left-pointing picture; placePair turns the two "up" ones by 180
  // degrees.
  betDown_ = button("left_arrow", true, [this](engine::Ref*) { betChanged(-1); });
  betUp_ = button("left_arrow", true, [this](engine::Ref*) { betChanged(+1); });
  linesDown_ = button("left_arrow", true, [this](engine::Ref*) { lineChanged(-1); });
  linesUp_ = button("left_arrow", true, [this](engine::Ref*) { lineChanged(+1); });
  if (!autoOff || !autoOn || !spin_ || !maxLines_ || !betDown_ || !betUp_ || !linesDown_ || !linesUp_) return false;
  // The order of the items matters: index 0 is off and index 1 is on, which isAutoSpinOn and
  // setAutoSpin rely on.
  auto_ = engine::MenuItemToggle::createWithCallback([this](engine::Ref*) { autoClicked(); }, {autoOff, autoOn});

  const Size toggle = auto_->getContentSize();
  auto_->setAnchorPoint(Vec2(1, 0));
  auto_->setPosition(W - 10, 10);
  spin_->setAnchorPoint(Vec2(1, 0));
  // The spin button stands on top of the toggle, 5 above its upper edge, so its height depends on
  // the toggle's picture.
  spin_->setPosition(W - 10, 10 + toggle.height + 5);
  maxLines_->setAnchorPoint(Vec2(1, 0));
  maxLines_->setPosition(W - 10 - toggle.width - 20, 5);

  // Arrows are placed by their centres so that the turned ones stay in their slots.
  const Size arrow = betDown_->getContentSize();
  float x = 10;
  // Lays out arrow, value box and arrow from x, then moves x on for the next group. With arrows 50
  // wide and x = 10, the down arrow covers 10 to 60, the box starts at 65, the up arrow covers 145
  // to 195 and x ends at 205. If the box picture is missing, value stays null and the check after
  // the layout fails the build.
  auto placePair = [&](engine::MenuItemSprite* down, engine::MenuItemSprite* up, engine::RefPtr<engine::Label>& value,
                       const char* caption) {
    down->setPosition(x + arrow.width / 2, 20 + arrow.height / 2);
    const float boxLeft = x + arrow.width + 5;
    x += arrow.width + 85;
    up->setRotation(180);
    up->setPosition(x + arrow.width / 2, 20 + arrow.height / 2);
    if (engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("label_box.png")) {
      box->setScale(0.6f);
      box->setAnchorPoint(Vec2(0, 0.5f));
      box->setPosition(boxLeft, 20 + arrow.height / 2 + 20);
      addChild(box);
      // Read after scaling and positioning, so the labels are centred on the box as it appears at
      // 0.6 of its size.
      const engine::Rect b = box->getBoundingBox();
      value = engine::Label::createWithSystemFont("", "Helvetica-Bold", 24);
      value->setPosition(b.getMidX(), b.getMidY());
      addChild(value, 1);
      engine::Label* name = engine::Label::createWithSystemFont(caption, "Helvetica-Bold", 20);
      name->setPosition(b.getMidX(), b.getMidY() - 25);
      addChild(name, 1);
    }
    x += arrow.width + 10;
  };
  placePair(betDown_, betUp_, betLabel_, "BET");
  placePair(linesDown_, linesUp_, linesLabel_, "LINES");
  x += 20;  // 30 after lines up
  // Places a box without arrows at x and moves x to 10 past its right edge. It leaves value null
  // when the picture is missing, as placePair does.
  auto display = [&](engine::RefPtr<engine::Label>& value, const char* caption, float captionSize) {
    engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("label_box.png");
    if (!box) return;
    box->setAnchorPoint(Vec2(0, 0.5f));
    box->setPosition(x, 20 + arrow.height / 2 + 20);
    addChild(box);
    const engine::Rect b = box->getBoundingBox();
    value = engine::Label::createWithSystemFont("", "Helvetica-Bold", 24);
    value->setPosition(b.getMidX(), b.getMidY());
    addChild(value, 1);
    engine::Label* name = engine::Label::createWithSystemFont(caption, "Helvetica-Bold", captionSize);
    name->setPosition(b.getMidX(), b.getMinY() - 14);
    addChild(name, 1);
    x = b.getMaxX() + 10;
  };
  display(totalLabel_, "TOTAL BET", 20);
  display(winLabel_, "WIN", 24);
  // setBet, setLines and setWin use these labels unchecked, so the build must not succeed without
  // them.
  if (!betLabel_ || !linesLabel_ || !totalLabel_ || !winLabel_) return false;

  spin_->setName("slots_spin");
  maxLines_->setName("slots_max_lines");
  auto_->setName("slots_auto");
  betDown_->setName("slots_bet_down");
  betUp_->setName("slots_bet_up");
  linesDown_->setName("slots_lines_down");
  linesUp_->setName("slots_lines_up");
  engine::Menu* menu = engine::Menu::create(
      {auto_.get(), spin_.get(), maxLines_.get(), betDown_.get(), betUp_.get(), linesDown_.get(), linesUp_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 2);
  return true;
}

uint64_t SlotsUILayer::getCurrentBet() const {
  const uint64_t lines = static_cast<uint64_t>(std::max(lines_, 0));
  // Dividing the limit by the line count finds an overflow before the multiplication could wrap
  // around. The test for 0 lines keeps the division valid, and the total is then 0.
  if (lines != 0 && lineBet_ > std::numeric_limits<uint64_t>::max() / lines)
    return std::numeric_limits<uint64_t>::max();
  return lines * lineBet_;
}

// Raises a bet below the minimum to the minimum but sets no upper limit; betChanged compares a
// step up with the user's coins. The down arrow goes dead at the minimum.
void SlotsUILayer::setBet(uint64_t bet) {
  lineBet_ = std::max(bet, minimumLineBet_);
  betLabel_->setString(Utils::currency(double(lineBet_)));
  refreshTotal();
  betUp_->setEnabled(true);
  betDown_->setEnabled(lineBet_ > minimumLineBet_);
}

// The clamp absorbs steps past the end: 13 + 1 stays 13. The down arrow goes dead at 1, although
// the clamp itself reaches down to 0.
void SlotsUILayer::setLines(int n) {
  lines_ = std::clamp(n, 0, kMaxLines);
  linesLabel_->setString(std::to_string(lines_));
  refreshTotal();
  linesDown_->setEnabled(lines_ != 1);
  linesUp_->setEnabled(lines_ != kMaxLines);
}

// Only stores and shows the amount; the user's coins are not touched here.
void SlotsUILayer::setWin(uint64_t win) {
  win_ = win;
  winLabel_->setString(Utils::currency(double(win)));
}

// lineBet_ and lines_ change only in setBet and setLines, and both end up here, so the total
// cannot lag behind them.
void SlotsUILayer::refreshTotal() {
  if (totalLabel_) totalLabel_->setString(Utils::currency(double(getCurrentBet())));
}

void SlotsUILayer::betChanged(int direction) {
  play("sound/click_sharp.mp3");
  if (direction > 0) {
    const uint64_t next = Utils::nextBet(lineBet_);
    // The new line bet must be strictly below the coins: a step to 500 is refused with exactly 500
    // coins, and the bet stays as it was.
    if (next < User::getInstance()->getCoins()) setBet(next);
  } else {
    // No check is needed going down, because setBet stops at the minimum.
    setBet(Utils::prevBet(lineBet_));
  }
}

void SlotsUILayer::lineChanged(int delta) {
  play("sound/click_sharp.mp3");
  setLines(lines_ + delta);
  // Reports the clamped count rather than the requested one, even when it has not changed.
  if (linesChangedCallback) linesChangedCallback(lines_);
}

// The lines are set and reported before the spin is requested, so the spin callback already finds
// 13 lines. The line bet stays as it is.
void SlotsUILayer::maxLinesClicked() {
  setLines(kMaxLines);
  if (linesChangedCallback) linesChangedCallback(lines_);
  if (spinCallback) spinCallback(false);
}

void SlotsUILayer::spinClicked() {
  if (spinCallback) spinCallback(false);
}

// Only switching on asks for a spin. Switching off calls nothing, so code that keeps spinning has
// to ask isAutoSpinOn.
void SlotsUILayer::autoClicked() {
  if (isAutoSpinOn() && spinCallback) spinCallback(true);
}

bool SlotsUILayer::isAutoSpinOn() const {
  return auto_->getSelectedIndex() == 1;
}

void SlotsUILayer::setAutoSpin(bool on) {
  auto_->setSelectedIndex(on ? 1 : 0);
}

void SlotsUILayer::menuClicked() {
  play("sound/click_soft.mp3");
  if (menuCallback) menuCallback();
}

// Only announces the wish to buy; a listener to the event has to act on it.
void SlotsUILayer::buyclicked() {
  play("sound/click_soft.mp3");
  getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
}

void SlotsUILayer::showPaytable() {
  SlotsPaytable* paytable = SlotsPaytable::create(machineName_);
  if (!paytable) return;
  // The paytable is added beside the bar, one z-order higher, so it is drawn over it. Without a
  // parent the bar hosts it itself.
  engine::Node* host = getParent() ? getParent() : this;
  host->addChild(paytable, getLocalZOrder() + 1);
}

// Lowers the line bet step by step until the total fits the coins, leaving the lines alone. With
// 13 lines, 1000 coins and a bet of 100 the total is 1300; if the next step down is 50, it becomes
// 650 and the loop ends. At the minimum it stops even if the total is still too high.
void SlotsUILayer::adjustBetToUserCoins() {
  const uint64_t coins = User::getInstance()->getCoins();
  while (getCurrentBet() > coins && lineBet_ > minimumLineBet_) {
    const uint64_t before = lineBet_;
    setBet(Utils::prevBet(lineBet_));
    // Without this exit an unchanged bet would repeat the loop forever.
    if (lineBet_ == before) break;  // an amount off the ladder
  }
}

// The auto-spin toggle is left out, so it can still be switched off meanwhile. setBet and setLines
// switch arrows themselves, so calling them after this can enable some again.
void SlotsUILayer::disableActions() {
  for (engine::MenuItemSprite* item :
       {spin_.get(), maxLines_.get(), betDown_.get(), betUp_.get(), linesDown_.get(), linesUp_.get()})
    item->setEnabled(false);
}

void SlotsUILayer::enableActions() {
  spin_->setEnabled(true);
  maxLines_->setEnabled(true);
  // Setting the current values again gives each arrow the state its limits allow, instead of
  // enabling all four.
  setLines(lines_);
  setBet(lineBet_);
}

void SlotsUILayer::refreshBalance() {
  balance_->setString(Utils::fullCurrency(double(User::getInstance()->getCoins())));
}

void SlotsUILayer::refreshLevel() {
  User* user = User::getInstance();
  level_->setString(std::to_string(user->getLevel()));
  // The progress is a fraction and the timer takes a percentage: 0.25 becomes 25.
  progress_->setPercentage(user->getLevelProgress() * 100);
}

// Changes made while the layer was off stage reached no listener, so both displays are also
// refreshed once directly.
void SlotsUILayer::onEnter() {
  Layer::onEnter();
  engine::EventDispatcher* events = getEventDispatcher();
  moneyListener_ =
      events->addCustomEventListener("qv_money_changed", [this](engine::EventCustom*) { refreshBalance(); });
  xpListener_ = events->addCustomEventListener("qv_xp_changed", [this](engine::EventCustom*) { refreshLevel(); });
  refreshBalance();
  refreshLevel();
}

// The listeners capture this layer, so they are removed when it leaves the stage. Clearing the
// pointers keeps a later exit from removing them twice, and onEnter registers new ones.
void SlotsUILayer::onExit() {
  for (engine::RefPtr<engine::EventListenerCustom>* listener : {&moneyListener_, &xpListener_}) {
    if (*listener) getEventDispatcher()->removeEventListener(listener->get());
    *listener = nullptr;
  }
  Layer::onExit();
}
