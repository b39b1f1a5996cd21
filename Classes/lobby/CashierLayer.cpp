/*
 * Shows the chip packs for sale beside a timed free-bonus card. Building the screen lays out the
 * background, buttons and list, then fills the list from the purchase service, retrying while that
 * reports an error. The pack rows, product ids, badge data and labels are parallel sequences in
 * list order, so a selected row index leads straight to the product to buy. The bonus card is
 * rebuilt from the saved bonus time whenever its state changes, and a one-second timer drives its
 * countdown. While the layer is on stage, purchase events lock, unlock or close it, and one touch
 * listener serves the bonus card and the corner gesture.
 */
#include "lobby/CashierLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Dialogs.h"
#include "engine/services/UserDefault.h"
#include "lobby/QuorvinPurchases.h"
#include "ui/QVListLayer.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr const char* kBigFont = "fonts/din_80.fnt";
constexpr const char* kFont = "fonts/din_40.fnt";
constexpr const char* kSmallFont = "fonts/din_32.fnt";
// The time of the last collected bonus is both read and written here; the waiting minutes and the
// coin amount are only read, with defaults of 120 and 500 where they are used.
constexpr const char* kLastBonusKey = "last_bonus";
constexpr const char* kBonusMinutesKey = "bonus_mins";
constexpr const char* kBonusCoinsKey = "bonus_coins";
// Shared by the pack rows and the bonus card, which stretch the same frame to very different
// sizes; the insets mark the middle part that may stretch, so the corners keep their shape.
const Rect kCardInsets(20, 20, 38, 36);
const engine::Color3B kTextColour(229, 229, 229);
const engine::Color3B kBadgeColour(114, 207, 20);
const engine::Color3B kPlateText(50, 50, 0);

#ifdef QUORVIN_DEVELOPER_CORNER_CHIPS
// The build flag only sets the starting value; setCornerChipsEnabled can still change it at run
// time, and the value is shared by every cashier layer in the process.
bool cornerChips = true;
#else
bool cornerChips = false;
#endif

engine::UserDefault& store() {
  return GameServices::userDefault();
}

double now() {
  return engine::Director::getInstance()->now();
}

// Both terms are in seconds, so the saved minutes are multiplied by 60. With a bonus collected at
// 10000 and the default 120 minutes, the next one is due after 10000 + 7200 = 17200.
double nextBonus() {
  return store().getDoubleForKey(kLastBonusKey, 0) + store().getIntegerForKey(kBonusMinutesKey, 120) * 60.0;
}

}  // namespace

CashierLayer* CashierLayer::create() {
  return engine::create<CashierLayer>();
}

void CashierLayer::setCornerChipsEnabled(bool enabled) {
  cornerChips = enabled;
}

bool CashierLayer::isCornerChipsEnabled() {
  return cornerChips;
}

// The order matters: the list is sized from the buttons' final boxes, loadProducts needs the list
// and the buy button, and createBonusCard takes its place from the list's box. A missing picture
// or font stops the setup before anything is added to the layer.
bool CashierLayer::init() {
  if (!Layer::init()) return false;
  window_ = engine::Director::getInstance()->getWinSize();
  setName("cashier");

  background_ = engine::Sprite::create("onboarding/cards_texture.jpg");
  title_ = engine::Label::createWithBMFont(kBigFont, "CASHIER");
  close_ = engine::MenuItemImage::createWithSpriteFrameNames("red_cross_normal.png", "red_cross_clicked.png");
  buy_ = engine::MenuItemImage::createWithSpriteFrameNames("buy_normal.png", "buy_clicked.png");
  engine::Label* buyText = engine::Label::createWithBMFont(kFont, "Buy Chips");
  if (!background_ || !title_ || !close_ || !buy_ || !buyText) {
    engine::log(engine::LogLevel::Error, "CashierLayer: a picture or font of the cashier is missing");
    return false;
  }

  const Size picture = background_->getContentSize();
  // Taking the larger ratio makes the picture cover the window, cropping one direction rather than
  // leaving bars. For a 1280 by 720 window and a 1000 by 750 picture the ratios are 1.28 and 0.96,
  // so 1.28 is used and the picture becomes 1280 by 960.
  background_->setScale(std::max(window_.width / picture.width, window_.height / picture.height));
  addChild(background_);
  Position::position(background_, window_.width / 2, window_.height / 2, 0.5f, 0.5f);
  title_->setScale(0.8f);
  addChild(title_);
  Position::position(title_, window_.width / 2, window_.height - 30, 0.5f, 1);

  close_->setCallback([this](engine::Ref* sender) { crossClicked(sender); });
  close_->setName("cashier_close");
  buy_->setCallback([this](engine::Ref* sender) { buyBtnClicked(sender); });
  buy_->setName("cashier_buy");
  buy_->addChild(buyText);
  // The caption keeps 12 points clear on each side of the button, and the cap of 1 means that a
  // short caption is never enlarged.
  buyText->setScale(std::min(1.0f, (buy_->getContentSize().width - 24) / buyText->getContentSize().width));
  Position::parent(buyText, 50, 50, 0.5f, 0.5f);
  engine::Menu* menu = engine::Menu::create({close_.get(), buy_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 1);
  Position::position(close_, window_.width - 10, window_.height - 10, 1, 1);
  Position::position(buy_, window_.width - 50, 10, 1, 0);
  // Hidden until loadProducts succeeds, since there is nothing to buy before the packs are known.
  buy_->setVisible(false);

  const float buyTop = buy_->getBoundingBox().getMaxY();
  // The list starts 15 points above the buy button and loses 50 in height, so its top lies 35
  // points plus the cross's height below the window's top. The cross itself hangs 10 points below
  // that edge, which leaves 25 points between the two.
  list_ = QVListLayer::create(
      Size(window_.width - 300, window_.height - buyTop - close_->getBoundingBox().size.height - 50));
  list_->setEmptyMessage("PLEASE CHECK YOUR INTERNET CONNECTION.");
  list_->setDrawLine(false);
  list_->setItemSelectSprite("check_mark.png", 2, Vec2(11, 5));
  list_->setName("cashier_list");
  addChild(list_);
  Position::position(list_, 300, buyTop + 15, 0, 0);

  loadProducts(0);
  createBonusCard();
  return true;
}

// Fills the list from the purchase service. On an error it hides the buy button and schedules
// itself again in 2 seconds under kLoadKey, so the attempts go on until the service reports no
// error. The unused parameter lets the scheduler's time step be passed in; init passes 0.
void CashierLayer::loadProducts(float) {
  QuorvinPurchases* purchases = QuorvinPurchases::getInstance();
  if (purchases->hasError()) {
    buy_->setVisible(false);
    scheduleOnce([this](float dt) { loadProducts(dt); }, 2, kLoadKey);
    return;
  }
  // Drops a retry that is still pending, so that it cannot rebuild the list a second time after
  // this successful load.
  unschedule(kLoadKey);
  buy_->setVisible(true);

  const int count = purchases->numProducts();
  list_->reset(count, kRowHeight);
  // The vectors must be emptied together with the list: row i, productIds_[i], badges_[i],
  // badgePrices_[i] and badgeChips_[i] have to describe the same pack.
  productIds_.clear();
  badges_.clear();
  badgePrices_.clear();
  badgeChips_.clear();
  chipLabels_.clear();
  priceLabels_.clear();
  float widestPrice = 0;
  const float itemWidth = list_->getViewSize().width - 20;
  // The service's order is reversed, so its last product becomes row 0. The ids are pushed in this
  // same loop and therefore follow the list's order, not the service's.
  for (int i = count - 1; i >= 0; --i) {
    QuorvinPurchases::Product product = purchases->productAtIndex(i);
    const std::string id = product["productId"];
    const int64_t chips = QuorvinPurchases::getCoins(id);
    productIds_.push_back(id);

    engine::Scale9Sprite* item = engine::Scale9Sprite::createWithSpriteFrameName("red_small_bg.png", kCardInsets);
    engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("check_box.png");
    engine::Sprite* stack = engine::Sprite::createWithSpriteFrameName("item_coins_stack.png");
    engine::Label* chipsLabel = engine::Label::createWithBMFont(kBigFont, Utils::fullCurrency(static_cast<double>(chips)),
                                                                engine::TextHAlignment::Left);
    engine::Label* price = engine::Label::createWithBMFont(kBigFont, product["productDisplayPrice"]);
    engine::Label* badge = engine::Label::createWithBMFont(kFont, "0", engine::TextHAlignment::Right);
    if (!item || !box || !stack || !chipsLabel || !price || !badge) {
      engine::log(engine::LogLevel::Error, "CashierLayer: a picture or font of a pack is missing");
      return;
    }
    item->setContentSize(Size(itemWidth, 76));
    item->addChild(box);
    Position::parent(box, 0, 50, 0, 0.5f);
    Position::shift(box, 15, 0);
    item->addChild(stack);
    Position::relative(stack, box, 100, 50, 0, 0.5f);
    Position::shift(stack, 22, -2);
    // 160 wide, but never wrapped: a wrapped amount would be cut between its digits.
    chipsLabel->setWidth(std::max(160.0f, chipsLabel->getContentSize().width));
    chipsLabel->setScale(0.7f);
    chipsLabel->setColor(kTextColour);
    chipLabels_.emplace_back(chipsLabel);
    priceLabels_.emplace_back(price);
    item->addChild(chipsLabel);
    Position::relative(chipsLabel, stack, 100, 50, 0, 0.5f);
    Position::shift(chipsLabel, 16, -7);
    price->setScale(0.7f);
    price->setColor(kTextColour);
    item->addChild(price);
    Position::parent(price, 100, 50, 1, 0.5f);
    Position::shift(price, -20, -8);
    // Measured after scaling, because the bounding box is what the price really takes up in the
    // row. The widest price decides one common column for the badges of all rows.
    widestPrice = std::max(widestPrice, price->getBoundingBox().size.width);
    badge->setScale(0.95f);
    badge->setColor(kBadgeColour);
    item->addChild(badge);
    // Only the height is settled here; the horizontal place depends on the widest price, which is
    // known once the loop has ended, so placeBadges sets it.
    Position::positionY(badge, price->getBoundingBox().getMidY(), 0.5f);
    badges_.emplace_back(badge);
    // Text that does not begin with a number gives 0, which placeBadges treats as a price it
    // cannot compare with.
    badgePrices_.push_back(std::strtod(product["productPrice"].c_str(), nullptr));
    badgeChips_.push_back(chips);
    list_->addItem(item);
  }
  // The badges come first: fitChipLabels needs to know which of them are visible and where their
  // right edges are.
  placeBadges(widestPrice);
  fitChipLabels();
  // Preselects the fourth row, or the last one in a shorter list: 6 packs select row 3, 2 packs
  // select row 1, and an empty list selects nothing.
  if (count > 0) selectItem(count > 3 ? 3 : count - 1);
}

// Each pack against the cheapest chips at the cheapest price. A price that is not a positive
// number gives no reference to compare with, so such badges stay hidden instead of dividing by 0.
void CashierLayer::placeBadges(double widestPrice) {
  // The two minimums are taken separately, so the reference rate is the smallest chip amount over
  // the lowest price even if they come from different packs. Both start at huge values that a real
  // pack replaces.
  int64_t minChips = std::numeric_limits<int64_t>::max();
  double minPrice = 2147483647.0;
  for (size_t i = 0; i < badges_.size(); ++i) {
    minChips = std::min(minChips, badgeChips_[i]);
    minPrice = std::min(minPrice, badgePrices_[i]);
  }
  const bool comparable = std::isfinite(minPrice) && minPrice > 0 && minChips > 0;
  for (size_t i = 0; i < badges_.size(); ++i) {
    engine::Label* badge = badges_[i].get();
    const double price = badgePrices_[i];
    // The chips this price would buy at the reference rate. With 1000 chips for 1.00 as the
    // reference, a pack at 5.00 is expected to hold 5000; if it holds 6000, the badge reads 20%
    // EXTRA.
    const int64_t expected =
        comparable && std::isfinite(price) && price > 0 ? static_cast<int64_t>(minChips / minPrice * price) : 0;
    const long percent =
        expected > 0 ? std::lround(static_cast<double>(badgeChips_[i] - expected) / expected * 100) : 0;
    // A pack at or below the reference rate has no extra to show, and that includes the reference
    // pack itself, whose result is 0.
    if (percent <= 0) {
      badge->setVisible(false);
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "%ld%% EXTRA", percent);
      badge->setString(text);
    }
    Position::parentX(badge, 100, 1);
    // The prices end 20 points from the row's right edge, so moving the badge by 30 plus the
    // widest price leaves 10 points between it and the widest price, and the badges of all rows
    // line up on the right.
    Position::shift(badge, -(30 + static_cast<float>(widestPrice)), 0);
  }
}

// On a narrow window the amount would run under its badge (or the price): the two shrink alike
// until 10 points stay clear between them, the badge keeping its right edge.
void CashierLayer::fitChipLabels() {
  for (size_t i = 0; i < chipLabels_.size(); ++i) {
    engine::Label* chips = chipLabels_[i].get();
    engine::Label* badge = badges_[i].get();
    const engine::Rect amount = chips->getBoundingBox();
    const bool withBadge = badge->isVisible();
    const engine::Rect badgeBox = badge->getBoundingBox();
    const float right = withBadge ? badgeBox.getMaxX() : priceLabels_[i]->getBoundingBox().getMinX() - 10;
    const float taken = amount.size.width + (withBadge ? badgeBox.size.width : 0);
    // With a badge, the room for both texts runs from the amount's left edge to the badge's right
    // edge less the 10-point gap. If the amount starts at 100 and the badge ends at 400, the room
    // is 290; texts 200 and 150 wide take 350, so both are scaled by 290/350, to about 166 and
    // 124.
    const float room = right - amount.getMinX() - (withBadge ? 10 : 0);
    if (taken <= room || room <= 0 || taken <= 0) continue;
    const float factor = room / taken;
    chips->setScale(chips->getScale() * factor);
    // Scaling may move the edges, so the label is put back by the left edge and middle height
    // measured before the change. The badge is likewise put back by its right edge.
    Position::position(chips, amount.getMinX(), amount.getMidY(), 0, 0.5f);
    if (!withBadge) continue;
    badge->setScale(badge->getScale() * factor);
    Position::position(badge, badgeBox.getMaxX(), badgeBox.getMidY(), 1, 0.5f);
  }
}

void CashierLayer::selectItem(int index) {
  list_->selectItem(index);
}

// Relies on productIds_ being in list order. An index outside the ids, such as a negative one, is
// ignored, so no purchase starts without a valid row.
void CashierLayer::buyBtnClicked(engine::Ref*) {
  const int index = list_->getSelectedItemIndex();
  if (index < 0 || index >= static_cast<int>(productIds_.size())) return;
  QuorvinPurchases::getInstance()->purchase(productIds_[static_cast<size_t>(index)]);
}

void CashierLayer::crossClicked(engine::Ref*) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
  // Removal may release the last reference held on this layer; the local one keeps the object
  // alive until the function returns.
  engine::RefPtr<CashierLayer> keepAlive(this);
  removeFromParent();
}

bool CashierLayer::bonusReady() const {
  return now() > nextBonus();
}

// Builds the card anew in one of two forms, collect or countdown, as bonusReady decides. It is
// called at setup, when the countdown runs out and after a bonus is paid, so it first clears the
// old card, its countdown label and its timer; without that, cards and timers from the previous
// state would linger.
void CashierLayer::createBonusCard() {
  if (bonusCard_) bonusCard_->removeFromParent();
  bonusCard_ = nullptr;
  countdown_ = nullptr;
  unschedule(kTimerKey);

  bonusCard_ = engine::Scale9Sprite::createWithSpriteFrameName("red_small_bg.png", kCardInsets);
  engine::Label* caption = engine::Label::createWithBMFont(kFont, "BONUS");
  if (!bonusCard_ || !caption) return;
  bonusCard_->setContentSize(Size(240, 240));
  bonusCard_->setName("cashier_bonus");
  addChild(bonusCard_);
  const Rect list = list_->getBoundingBox();
  // The card's right edge sits 20 points left of the list. With the list starting at 300, the
  // 240-wide card spans 40 to 280.
  Position::position(bonusCard_, list.getMinX() - 20, list.getMaxY(), 1, 1);
  bonusCard_->addChild(caption);
  Position::parent(caption, 50, 100, 0.5f, 1);
  Position::shift(caption, 0, -20);

  if (bonusReady()) {
    engine::Sprite* chest = engine::Sprite::createWithSpriteFrameName("chest_open.png");
    engine::Scale9Sprite* plate = engine::Scale9Sprite::createWithSpriteFrameName("btn_yellow.png", Rect(10, 10, 125, 29));
    engine::Label* collect = engine::Label::createWithBMFont(kSmallFont, "COLLECT");
    engine::Label* amount = engine::Label::createWithBMFont(
        kSmallFont, Utils::currency(store().getIntegerForKey(kBonusCoinsKey, 500)));
    if (!chest || !plate || !collect || !amount) return;
    bonusCard_->addChild(chest);
    Position::parent(chest, 50, 50, 0.5f, 0.5f);
    Position::shift(chest, 0, 5);
    plate->setContentSize(Size(150, 49));
    bonusCard_->addChild(plate);
    Position::parent(plate, 50, 0, 0.5f, 0);
    Position::shift(plate, 0, 10);
    collect->setColor(kPlateText);
    plate->addChild(collect);
    Position::parent(collect, 50, 50, 0.5f, 0.5f);
    Position::shift(collect, 0, -5);
    amount->setColor(kPlateText);
    bonusCard_->addChild(amount);
    Position::relative(amount, chest, 50, 50, 0.5f, 0.5f);
    Position::shift(amount, 0, -5);
    return;
  }

  // Taken from the clock once, then counted down by updateTimer with the elapsed time of each
  // step.
  remaining_ = nextBonus() - now();
  engine::Label* wait =
      engine::Label::createWithBMFont(kSmallFont, "Please wait to collect your bonus", engine::TextHAlignment::Center, 200);
  countdown_ = engine::Label::createWithBMFont(kFont, "00:00:00");
  if (!wait || !countdown_) return;
  wait->setColor(engine::Color3B(200, 200, 200));
  bonusCard_->addChild(wait);
  Position::relative(wait, caption, 50, 0, 0.5f, 1);
  Position::shift(wait, 0, -20);
  bonusCard_->addChild(countdown_);
  // The real time is set before the label is placed, so the placeholder zeros are never what is
  // shown.
  setCountdownText();
  Position::parent(countdown_, 50, 0, 0.5f, 0);
  Position::shift(countdown_, 0, 20);
  schedule([this](float dt) { updateTimer(dt); }, 1, kTimerKey);
}

// The divisions are cut to whole numbers, so fractions of a second are dropped: 7325.6 seconds
// gives 2 hours, 2 minutes and 5 seconds, shown as 02:02:05. Does nothing when the card is in its
// collect form and has no countdown label.
void CashierLayer::setCountdownText() {
  if (!countdown_) return;
  const int hours = static_cast<int>(remaining_ / 3600);
  const int minutes = static_cast<int>((remaining_ - 3600.0 * hours) / 60);
  const int seconds = static_cast<int>(remaining_ - 3600.0 * hours - 60.0 * minutes);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  countdown_->setString(text);
}

void CashierLayer::updateTimer(float dt) {
  remaining_ -= dt;
  if (remaining_ < 0) {
    unschedule(kTimerKey);
    // The rebuild asks the clock again instead of trusting the counted time. If the bonus is still
    // not due, the card comes back with a fresh countdown, so drift in the steps corrects itself.
    createBonusCard();
    return;
  }
  setCountdownText();
}

// Checks readiness itself, since a touch on the card arrives here in both of its forms. The coins
// come from the same key and default as the amount on the card, so what is shown is what is paid.
void CashierLayer::bonusTouched() {
  if (!bonusReady()) {
    GameServices::dialogs().showMessageBox("Please wait for your bonus. It's not ready yet.", "Your Bonus is Not Ready");
    return;
  }
  User::getInstance()->addCoins(store().getIntegerForKey(kBonusCoinsKey, 500));
  // Must be stored before the card is rebuilt: createBonusCard works out the next bonus from this
  // value and would otherwise offer the same bonus again.
  store().setDoubleForKey(kLastBonusKey, now());
  store().flush();
  getEventDispatcher()->dispatchCustomEvent("qv_bonus");
  createBonusCard();
}

// Expects the corners in the order bottom left, bottom right, top right, top left, with corner_
// holding the next one wanted. A touch outside the corners starts the sequence over, while a touch
// in another corner leaves it as it is: after 0 and 1, a second touch in corner 1 still waits for
// corner 2. The fourth match resets the count and adds kCornerChips.
void CashierLayer::checkHack(const Vec2& point) {
  if (!cornerChips) return;
  const bool left = point.x < kCornerSize;
  const bool right = point.x > window_.width - kCornerSize;
  const bool bottom = point.y < kCornerSize;
  const bool top = point.y > window_.height - kCornerSize;
  int corner = -1;
  if (left && bottom) corner = 0;
  if (right && bottom) corner = 1;
  if (right && top) corner = 2;
  if (left && top) corner = 3;
  if (corner < 0) {
    corner_ = 0;
    return;
  }
  if (corner != corner_) return;
  if (++corner_ == 4) {
    corner_ = 0;
    User::getInstance()->addCoins(kCornerChips);
  }
}

// The list is locked along with the button, so the selected pack cannot change while a purchase is
// under way.
void CashierLayer::setBuyingEnabled(bool enabled) {
  list_->setEnabled(enabled);
  buy_->setEnabled(enabled);
}

// A purchase start locks the controls, a failure unlocks them, and a success closes the cashier.
// The listeners are kept in members because onExit has to remove exactly these.
void CashierLayer::onEnter() {
  Layer::onEnter();
  engine::EventDispatcher* events = getEventDispatcher();
  listeners_.emplace_back(events->addCustomEventListener(
      "qv_inapp_start", [this](engine::EventCustom*) { setBuyingEnabled(false); }, this));
  listeners_.emplace_back(events->addCustomEventListener(
      "qv_inapp_success", [this](engine::EventCustom*) { removeFromParent(); }, this));
  listeners_.emplace_back(events->addCustomEventListener(
      "qv_inapp_failed", [this](engine::EventCustom*) { setBuyingEnabled(true); }, this));

  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    // Converted to the layer's own coordinates, in which both the corner test and the card's
    // bounding box are expressed.
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    checkHack(point);
    if (bonusCard_ && bonusCard_->getBoundingBox().containsPoint(point)) bonusTouched();
    // The touch is handled in full when it begins, so the listener returns false and does not
    // follow it further; stopping the event keeps it from listeners that come later, such as those
    // of the screen beneath.
    event->stopPropagation();
    return false;
  };
  events->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void CashierLayer::onExit() {
  engine::EventDispatcher* events = getEventDispatcher();
  for (const auto& listener : listeners_) events->removeEventListener(listener);
  listeners_.clear();
  events->removeEventListener(touchListener_);
  touchListener_ = nullptr;
  Layer::onExit();
}
