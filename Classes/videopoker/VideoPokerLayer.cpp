/*
 * Runs the video poker table: it builds the screen, takes the stake, deals five cards, lets the
 * player hold some, replaces the rest and pays the result. phase_ guards this loop, going from
 * Idle through Dealing, Holding and Drawing back to Idle; the deal and draw buttons start the two
 * turning phases, and a repeating timer that reveals the cards ends them in finishTurning.
 * Paytable rows stand in the order of the rules' results, so one index serves to judge the hand,
 * pay it and light its row. stakedBet_ holds what was really withdrawn, apart from the bet_ on
 * display.
 */
#include "videopoker/VideoPokerLayer.h"

#include <algorithm>
#include <limits>

#include "com/quorvinlabs/messages.pb.h"
#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/MenuLayerSide.h"
#include "ui/PopupLayer.h"
#include "ui/QVEffects.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerTutorial.h"

using com::quorvinlabs::VideoPokerGameType;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "Helvetica-Bold";
constexpr float kCaptionSize = 25, kValueSize = 30, kRowFontSize = 20, kTopRowFontSize = 40, kTitleSize = 64;
constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr const char* kFlipSound = "videopoker/sound/card_flip_1.mp3";
constexpr const char* kHeldSound = "videopoker/sound/held.mp3";
constexpr const char* kWinSound = "videopoker/sound/game_win.mp3";
constexpr const char* kBetSound = "videopoker/sound/bet.mp3";

const Rect kValueBoxInsets(5, 5, 129, 41);
const Rect kPanelInsets(10, 10, 118, 113);
const Rect kResultBoxInsets(30, 0, 2, 45);

constexpr float kBalanceX = 50, kBalanceWidth = 150;
constexpr float kBetX = 300, kBetWidth = 80;
constexpr float kWinX = 500, kWinWidth = 150;
constexpr float kValuePadding = 12;
constexpr float kDealInset = 20;
constexpr float kMenuInset = 10;
constexpr int kSideMenuZ = 1010;
constexpr float kMenuGap = 4;               // between a squeezed menu button and the paytable
constexpr float kSmallestMenuShare = 0.5f;  // a menu button squeezed beside the paytable stays tappable
constexpr float kCardLeft = 15, kCardGap = 25, kCardLift = 20;
constexpr float kRowTextInset = 20, kTopRowTextInset = 40, kTopRowExtraLift = 10;
// The first height goes with the royal box, the second with the plain top row of a table of more
// than 12 results.
constexpr float kTopRowHeight = 88, kTallTopRowHeight = 46;
constexpr size_t kMostResultsForTheRoyalBox = 12;
constexpr float kTitlePadX = 40, kTitlePadY = 20;
constexpr uint8_t kTitleOpacity = 200;
constexpr float kFloatRise = 100, kFloatMoveTime = 4, kFloatFadeTime = 5;
// The win has to exceed this multiple of the stake: with 100 staked, 500 gets no big win effect
// and 501 does.
constexpr int64_t kBigWinFactor = 5;
constexpr int64_t kLargestBet = std::numeric_limits<int64_t>::max();

void playEffect(const char* file) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(file);
}

engine::Label* makeLabel(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, size);
}

// A button with its pressed picture and a greyed copy of the normal one for the disabled state.
engine::MenuItemSprite* makeButton(const std::string& normal, const std::string& clicked) {
  engine::Sprite* up = engine::Sprite::createWithSpriteFrameName(normal);
  engine::Sprite* down = engine::Sprite::createWithSpriteFrameName(clicked);
  // The disabled picture is a sprite of its own from the same frame, so that the grey tint leaves
  // the normal one alone.
  engine::Sprite* off = engine::Sprite::createWithSpriteFrameName(normal);
  if (!up || !down || !off) return nullptr;
  off->setColor(engine::Color3B(110, 110, 110));
  return engine::MenuItemSprite::create(up, down, off);
}

// Text centred in a value box, shrunk when it is wider than the box.
void showValue(engine::Label* label, const engine::Node* box, const std::string& text) {
  // The text is set before measuring, since the width depends on it. In a box 150 wide the room is
  // 138, so a text 200 wide is scaled to 0.69; a shorter one goes back to 1.
  label->setString(text);
  const float room = box->getContentSize().width - kValuePadding;
  const float width = label->getContentSize().width;
  label->setScale(width > room ? room / width : 1);
}

std::string amountText(int64_t amount) {
  // For display: a double holds whole numbers exactly up to 2^53, so amounts are kept and added up
  // as integers elsewhere.
  return Utils::currency(static_cast<double>(amount));
}

// The pictures and type of one kind of paytable row.
struct RowLook {
  const char* box;
  const char* highlight;
  Rect insets;
  float fontSize;
  float textInset;  // of both labels from the box's ends
};
const RowLook kResultRow{"vp_result_box.png", "vp_result_win_box.png", kResultBoxInsets, kRowFontSize, kRowTextInset};
const RowLook kRoyalRow{"vp_royal_box.png", "vp_royal_win_box.png", Rect::ZERO, kTopRowFontSize, kTopRowTextInset};
const RowLook kLongTableTopRow{"vp_result_box.png", "vp_result_win_box.png", kResultBoxInsets, kRowFontSize,
                               kTopRowTextInset};

// A row's box with its hidden highlight, the hand's name on the left and its payout on the right;
// an empty row when a picture is missing.
VideoPokerLayer::PaytableRow makeRow(const RowLook& look, const Size& size, int result) {
  VideoPokerLayer::PaytableRow row;
  row.box = engine::Scale9Sprite::createWithSpriteFrameName(look.box, look.insets);
  row.highlight = engine::Scale9Sprite::createWithSpriteFrameName(look.highlight, look.insets);
  row.name = makeLabel(VideoPokerHand::stringFromType(static_cast<VideoPokerHandType>(result)), look.fontSize);
  row.payout = makeLabel("0", look.fontSize);
  row.inset = look.textInset;
  // Callers test box alone, so a row with one part missing is returned with none.
  if (!row.box || !row.highlight || !row.name || !row.payout) return {};
  row.box->setContentSize(size);
  row.highlight->setContentSize(size);
  row.box->addChild(row.highlight);
  Position::parent(row.highlight, 50, 50, 0.5f, 0.5f);
  row.highlight->setVisible(false);
  row.box->addChild(row.name);
  Position::position(row.name, row.inset, size.height / 2, 0, 0.5f);
  row.box->addChild(row.payout);
  // Anchored at its right end, the payout grows towards the name as the amount gets longer;
  // fitPayout keeps the two apart.
  Position::position(row.payout, size.width - row.inset, size.height / 2, 1, 0.5f);
  return row;
}

}  // namespace

VideoPokerLayer* VideoPokerLayer::create(VideoPokerGameType variant) {
  return engine::create<VideoPokerLayer>(variant);
}

VideoPokerLayer::~VideoPokerLayer() = default;

const char* VideoPokerLayer::gameTypeToString(VideoPokerGameType variant) {
  return VideoPokerVariant::nameOf(variant);
}

bool VideoPokerLayer::init(VideoPokerGameType variant) {
  if (!Layer::init()) return false;
  setName("videopoker");
  variant_ = variant;
  rules_ = VideoPokerVariant::load(variant);
  // Success is reported although nothing is built, so that the layer can be shown and onEnter can
  // send the player back to the lobby. Until then the labels, buttons and deck are unset, which is
  // why several methods test rules_ or balance_ first.
  if (!rules_) {
    engine::log(engine::LogLevel::Error, "VideoPokerLayer: \"%s\" cannot be played; back to the lobby when shown",
                gameTypeToString(variant));
    return true;
  }
  // A seeded session (GameSettings::seed) deals alike: the hands start from the seed, whatever
  // drew from the generator before this screen.
  if (const std::optional<uint32_t>& seed = GameServices::settings().seed) engine::seedRandomEngine(*seed);
  // The five cards shown at start come from this deck before shuffleDeck has run; the first deal
  // restacks it.
  deck_ = rules_->createDeck();
  if (!setupUI()) {
    engine::log(engine::LogLevel::Error, "VideoPokerLayer: the screen's pictures or fonts are missing");
    return false;
  }
  return true;
}

// The order matters: the paytable stands on the panel's bounding box, the title is centred on a
// placed card, the menu button is measured against finished rows, and setBet writes payouts into
// those rows. A builder that returns false stops the rest and makes init fail.
bool VideoPokerLayer::setupUI() {
  if (!buildBottomBar() || !buildCardPanel() || !buildPaytable() || !buildTitleAndBlocks()) return false;
  fitMenuBesidePaytable();
  setBet(1);
  // The bet starts at 1, the lowest setBet allows, so there is nothing to step down to.
  betDown_->setEnabled(false);
  refreshBalance();
  return true;
}

bool VideoPokerLayer::buildBottomBar() {
  const Size visible = engine::Director::getInstance()->getVisibleSize();
  const Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();

  engine::Sprite* background = engine::Sprite::create("videopoker/background.jpg");
  engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName("vp_bottombg.png");
  if (!background || !bar) return false;
  addChild(background);
  // One scale for both directions keeps the picture's proportions. It is pinned to the top edge,
  // so a difference in height from the window falls at the bottom.
  background->setScale(visible.width / background->getContentSize().width);
  Position::position(background, origin.x + visible.width / 2, origin.y + visible.height, 0.5f, 1);
  addChild(bar);
  bar->setScaleX(visible.width / bar->getContentSize().width);
  Position::position(bar, origin.x + visible.width / 2, origin.y, 0.5f, 0);
  // Taken after scaling and positioning, so the boxes and buttons below can be placed from the
  // bar's real edges on screen.
  const Rect barBox = bar->getBoundingBox();

  struct ValueBox {
    const char* caption;
    float x, width;
    engine::Scale9Sprite** box;
    engine::Label** value;
  };
  // Each entry carries the addresses of the two members it fills, so one loop can build the three
  // boxes. The caption stands on top of its box and the value in its centre.
  const ValueBox boxes[] = {{"BALANCE", kBalanceX, kBalanceWidth, &balanceBox_, &balance_},
                            {"BET", kBetX, kBetWidth, &betBox_, &betValue_},
                            {"WIN", kWinX, kWinWidth, &winBox_, &winValue_}};
  for (const ValueBox& spec : boxes) {
    engine::Scale9Sprite* box = engine::Scale9Sprite::createWithSpriteFrameName("vp_dark_blue_bg.png", kValueBoxInsets);
    engine::Label* caption = makeLabel(spec.caption, kCaptionSize);
    engine::Label* value = makeLabel("0", kValueSize);
    if (!box || !caption || !value) return false;
    box->setContentSize(Size(spec.width, barBox.size.height / 2));
    addChild(box);
    Position::position(box, barBox.getMinX() + spec.x, barBox.getMidY(), 0, 0.5f);
    addChild(caption);
    Position::relative(caption, box, 50, 100, 0.5f, 0);
    addChild(value);
    Position::relative(value, box, 50, 50, 0.5f, 0.5f);
    *spec.box = box;
    *spec.value = value;
  }

  deal_ = makeButton("vp_deal_btn_normal.png", "vp_deal_btn_clicked.png");
  draw_ = makeButton("vp_draw_btn_normal.png", "vp_draw_btn_clicked.png");
  betDown_ = makeButton("vp_left_btn.png", "vp_left_btn.png");
  betUp_ = makeButton("vp_right_btn.png", "vp_right_btn.png");
  menu_ = makeButton("blue_menu_normal.png", "blue_menu_clicked.png");
  if (!deal_ || !draw_ || !betDown_ || !betUp_ || !menu_) return false;
  deal_->setCallback([this](engine::Ref*) { dealClicked(); });
  draw_->setCallback([this](engine::Ref*) { drawClicked(); });
  betDown_->setCallback([this](engine::Ref*) { leftClicked(); });
  betUp_->setCallback([this](engine::Ref*) { rightClicked(); });
  menu_->setCallback([this](engine::Ref*) { menuClicked(); });
  deal_->setName("videopoker_deal");
  draw_->setName("videopoker_draw");
  betDown_->setName("videopoker_bet_down");
  betUp_->setName("videopoker_bet_up");
  menu_->setName("videopoker_menu");
  engine::Menu* buttons = engine::Menu::create({deal_, draw_, betDown_, betUp_, menu_});
  // With the menu at the origin, button positions can be given in the layer's own coordinates, the
  // same as barBox.
  buttons->setPosition(0, 0);
  addChild(buttons, 10);

  // DEAL and DRAW share one place, so one of them has to be hidden at a time; finishTurning swaps
  // them when a turning phase ends.
  Position::position(deal_, barBox.getMaxX() - kDealInset, barBox.getMidY(), 1, 0.5f);
  Position::position(draw_, barBox.getMaxX() - kDealInset, barBox.getMidY(), 1, 0.5f);
  draw_->setVisible(false);
  // The arrows flank the bet box: measured from the bar's left edge, the box runs from 300 to 380,
  // the left arrow ends at 300 and the right one starts at 380.
  const float betLeft = barBox.getMinX() + kBetX;
  Position::position(betDown_, betLeft, barBox.getMidY(), 1, 0.5f);
  Position::position(betUp_, betLeft + kBetWidth, barBox.getMidY(), 0, 0.5f);
  Position::position(menu_, origin.x + kMenuInset, origin.y + visible.height - kMenuInset, 0, 1);
  return true;
}

bool VideoPokerLayer::buildCardPanel() {
  const Size visible = engine::Director::getInstance()->getVisibleSize();
  const Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  panel_ = engine::Scale9Sprite::createWithSpriteFrameName("vp_light_blue_bg.png", kPanelInsets);
  if (!panel_) return false;
  panel_->setContentSize(Size(kPanelWidth, kPanelHeight));
  addChild(panel_);
  Position::position(panel_, origin.x + visible.width / 2, origin.y + kPanelLift, 0.5f, 0);

  // Fills the slots before the first deal. Later code uses cards_ without null checks, so a
  // missing card here fails the whole setup.
  for (int i = 0; i < kCards; ++i) {
    CardNode* node = newCardNode();
    if (!node) return false;
    placeCard(i, node);
  }
  return true;
}

// The card width comes from slot 0, so that slot has to be filled first. With cards 100 wide the
// left edges are at 15, 140, 265 and so on.
Vec2 VideoPokerLayer::cardPosition(int index) const {
  const float width = cards_[0] ? cards_[0]->getContentSize().width : 0;
  return Vec2(kCardLeft + static_cast<float>(index) * (width + kCardGap), kCardLift);
}

CardNode* VideoPokerLayer::newCardNode() {
  Card* card = drawCard();
  return card ? CardNode::create(card) : nullptr;
}

// Replaces the card in a slot. The old node leaves the panel while the slot still holds it; the
// new one goes into the slot before cardPosition is asked, so that even for index 0 there is a
// width to measure.
void VideoPokerLayer::placeCard(int index, CardNode* node) {
  auto& slot = cards_[static_cast<size_t>(index)];
  if (slot) slot->removeFromParent();
  slot = node;
  slot->setName("videopoker_card_" + std::to_string(index));
  panel_->addChild(slot.get());
  const Vec2 at = cardPosition(index);
  Position::position(slot.get(), at.x, at.y, 0, 0);
}

// Lays the rows out upwards from the panel, lowest-paying first: the right column, then the left,
// then a full-width row if one is left over, then the top result. With 10 results, 0 to 3 go
// right, 4 to 7 left, 8 across and 9 on top. There has to be at least one result, because n - 1 is
// unsigned.
bool VideoPokerLayer::buildPaytable() {
  const std::vector<int>& results = rules_->getResults();
  const size_t n = results.size();
  const size_t lower = n - 1;  // every result but the top one
  const size_t perColumn = lower / 2;
  const Rect panel = panel_->getBoundingBox();
  const float top = panel.getMaxY();
  const Size half(kPanelWidth / 2 - 10, kRowHeight);
  const Size full(kPanelWidth, kRowHeight);

  rows_.clear();
  for (size_t i = 0; i < lower; ++i) {
    // With two results perColumn is 0 and the single lower row counts as full width, so the
    // remainder by perColumn below is not reached.
    const bool fullWidth = i == 2 * perColumn;  // the odd one out when n - 1 is odd
    PaytableRow row = makeRow(kResultRow, fullWidth ? full : half, results[i]);
    if (!row.box) return false;
    addChild(row.box);
    if (fullWidth) {
      Position::position(row.box, panel.getMidX(), top + static_cast<float>(perColumn) * kRowPitch + kRowLift, 0.5f, 0);
    } else {
      const bool right = i < perColumn;
      const float y = top + static_cast<float>(i % perColumn) * kRowPitch + kRowLift;
      if (right) {
        Position::position(row.box, panel.getMaxX(), y, 1, 0);
      } else {
        Position::position(row.box, panel.getMinX(), y, 0, 0);
      }
    }
    // Rows are added in the order of results, which lets highlight and setBet use a result's index
    // as a row index.
    rows_.push_back(row);
  }

  // The leftover row takes up a level of its own: 9 lower rows make 4 levels of pairs and 1 more,
  // so the top row starts 5 pitches up.
  const size_t levels = perColumn + lower % 2;
  const bool royal = n <= kMostResultsForTheRoyalBox;
  PaytableRow topRow = makeRow(royal ? kRoyalRow : kLongTableTopRow,
                               Size(kPanelWidth, royal ? kTopRowHeight : kTallTopRowHeight), results[lower]);
  if (!topRow.box) return false;
  addChild(topRow.box);
  Position::position(topRow.box, panel.getMidX(),
                     top + static_cast<float>(levels) * kRowPitch + kRowLift + kTopRowExtraLift, 0.5f, 0);
  rows_.push_back(topRow);
  return true;
}

void VideoPokerLayer::fitMenuBesidePaytable() {
  // In a window narrower than 4:3 the paytable reaches under the top-left menu button: the button
  // then shrinks into the margin left of the rows beside it.
  const Rect menu = menu_->getBoundingBox();
  // Starting from the button's own right edge means that no change is made when the rows beside it
  // begin further right.
  float left = menu.getMaxX();
  for (const PaytableRow& row : rows_) {
    const Rect box = row.box->getBoundingBox();
    // Rows above or below the button cannot collide with it, so just those sharing some of its
    // height count.
    if (box.getMaxY() > menu.getMinY() && box.getMinY() < menu.getMaxY()) left = std::min(left, box.getMinX());
  }
  if (left >= menu.getMaxX()) return;
  const float room = left - kMenuGap - menu.getMinX();
  // For a button 100 wide at x 10 and a row starting at 74, the room is 60 and the scale 0.6. A
  // row at 40 would leave 26, so the floor of 0.5 applies and the button may reach under the row.
  menu_->setScale(std::max(room, kSmallestMenuShare * menu.size.width) / menu.size.width);
  // Placed again by the corner measured before scaling, so the button shrinks towards the top left
  // and keeps its margins.
  Position::position(menu_, menu.getMinX(), menu.getMaxY(), 0, 1);
}

bool VideoPokerLayer::buildTitleAndBlocks() {
  gameOver_ = engine::Sprite::createWithSpriteFrameName("vp_game_over_block.png");
  title_ = engine::Scale9Sprite::createWithSpriteFrameName("vp_dark_blue_bg.png", kValueBoxInsets);
  engine::Label* name = makeLabel(gameTypeToString(variant_), kTitleSize);
  floatingBet_ = makeLabel("", kValueSize);
  if (!gameOver_ || !title_ || !name || !floatingBet_) return false;

  const Rect panel = panel_->getBoundingBox();
  // Three z levels keep the order over the table: the game over block at 1, the title at 2 and the
  // floating bet at 3.
  addChild(gameOver_, 1);
  Position::position(gameOver_, panel.getMidX(), panel.getMaxY(), 0.5f, 1);
  gameOver_->setVisible(false);

  const Size text = name->getContentSize();
  title_->setContentSize(Size(text.width + kTitlePadX, text.height + kTitlePadY));
  title_->setOpacity(kTitleOpacity);
  title_->addChild(name);
  Position::parent(name, 50, 50, 0.5f, 0.5f);
  title_->setName("videopoker_title");
  addChild(title_, 2);
  const CardNode* middle = cards_[kCards / 2].get();
  const Rect card = middle->getBoundingBox();
  // The card's box is in the panel's coordinates while the title is a child of the layer, so the
  // centre goes through world space. That fits as long as the layer itself sits unscaled at the
  // world origin.
  const Vec2 centre = panel_->convertToWorldSpace(Vec2(card.getMidX(), card.getMidY()));
  Position::position(title_, centre.x, centre.y, 0.5f, 0.5f);

  floatingBet_->setColor(engine::Color3B(255, 80, 80));
  // Invisible until floatBet shows it for a stake.
  floatingBet_->setOpacity(0);
  addChild(floatingBet_, 3);
  return true;
}

void VideoPokerLayer::onEnter() {
  Layer::onEnter();
  // Without rules there is no table to play on; the listeners are not added, and onExit copes with
  // their absence.
  if (!rules_) {
    MainMenuLayer::launchLobby();
    return;
  }
  touches_ = engine::EventListenerTouchOneByOne::create();
  touches_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    // Taps hold cards only while DEAL is hidden: the hold phase and the drawing that follows it.
    if (activeTouch_ >= 0 || deal_->isVisible()) return false;
    activeTouch_ = touch->getId();
    return true;
  };
  touches_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    activeTouch_ = -1;
    if (!deal_->isVisible()) cardTouched(touch->getLocation());  // the hand may have ended meanwhile
  };
  touches_->onTouchCancelled = [this](engine::Touch*, engine::Event*) { activeTouch_ = -1; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches_.get(), this);
  // Coins can also change outside a hand, so the balance follows this event as well as the layer's
  // own payments.
  moneyChanged_ = getEventDispatcher()->addCustomEventListener("qv_money_changed",
                                                               [this](engine::EventCustom*) { refreshBalance(); });
  // The wallet may have changed between init and the moment the layer is shown.
  refreshBalance();
}

// Removes what onEnter added, so that entering again does not leave two listeners answering one
// tap.
void VideoPokerLayer::onExit() {
  if (touches_) getEventDispatcher()->removeEventListener(touches_.get());
  if (moneyChanged_) getEventDispatcher()->removeEventListener(moneyChanged_.get());
  touches_ = nullptr;
  moneyChanged_ = nullptr;
  // A touch cut short by leaving gets no end event here; without this reset onTouchBegan would
  // refuse touches after the next entry.
  activeTouch_ = -1;
  Layer::onExit();
}

Card* VideoPokerLayer::drawCard() {
  return deck_ ? deck_->draw() : nullptr;
}

// Not Deck::reset, which shuffles from the clock's second: hands dealt within one second would come
// out of the same shuffle, and a seeded session would not replay. Each deal shuffles a restacked
// deck from the shared generator, seeded once per process or by the session's seed.
void VideoPokerLayer::shuffleDeck() {
  deck_->restack();
  deck_->shuffle(static_cast<long>(engine::randomEngine()()));
}

// Starts a hand in the Idle phase. The steps go from those that can fail to those that cost money:
// check the coins, draw five new cards, then withdraw the bet and change the table.
void VideoPokerLayer::dealClicked() {
  if (!rules_ || phase_ != Phase::Idle) return;
  playEffect(kClickSound);
  User* user = User::getInstance();
  if (user->getCoins() < static_cast<uint64_t>(bet_)) {
    // The title still comes back: no hand is dealt.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
    return;
  }

  // The new hand is drawn before the wallet is touched: a deck that cannot give five cards leaves
  // the last hand on the table and the bet in the wallet.
  shuffleDeck();
  // These references keep the new nodes alive until placeCard puts them into their slots; on an
  // early return they go and the old cards stay.
  std::array<engine::RefPtr<CardNode>, kCards> hand;
  for (auto& node : hand) {
    node = newCardNode();
    if (!node) {
      engine::log(engine::LogLevel::Error, "VideoPokerLayer: the deck cannot deal five cards; nothing is staked");
      return;
    }
  }

  // checkResults of the last hand may still have the title waiting on this timer; a quick new deal
  // would otherwise get it over its cards.
  unschedule(kTitleTimer);
  // The payout is worked out from the amount withdrawCoins returns and not from bet_, so the win
  // matches what left the wallet.
  stakedBet_ = static_cast<int64_t>(user->withdrawCoins(static_cast<uint64_t>(bet_)));
  lastWin_ = 0;
  resetHighlight();
  title_->setVisible(false);
  floatBet(stakedBet_);
  refreshBalance();
  gameOver_->setVisible(false);
  // The bet stays fixed until the hand is paid; the click handlers check the phase as well.
  betDown_->setEnabled(false);
  betUp_->setEnabled(false);
  showValue(winValue_, winBox_, "0");

  for (int i = 0; i < kCards; ++i) placeCard(i, hand[static_cast<size_t>(i)].get());
  draw_->setVisible(false);
  // DEAL is greyed but stays visible while the cards turn, and that visibility is what keeps taps
  // from holding cards during the deal.
  deal_->setEnabled(false);
  phase_ = Phase::Dealing;
  startTurning();
}

// Replaces the cards that are not held. Held ones stay revealed, so the turning that follows
// passes over them and stops at the replacements.
void VideoPokerLayer::drawClicked() {
  if (phase_ != Phase::Holding) return;
  playEffect(kClickSound);
  for (int i = 0; i < kCards; ++i) {
    if (cards_[static_cast<size_t>(i)]->isHeld()) continue;
    CardNode* node = newCardNode();
    if (!node) {
      // The dealt card stays: the hand is judged on five cards whatever happens.
      engine::log(engine::LogLevel::Error, "VideoPokerLayer: no card to draw; card %d is kept", i);
      continue;
    }
    placeCard(i, node);
  }
  // DRAW stays in view but disabled until finishTurning. Taps still reach the cards in this phase,
  // but the replacements are already chosen, so a changed hold no longer affects the hand.
  draw_->setEnabled(false);
  phase_ = Phase::Drawing;
  startTurning();
}

void VideoPokerLayer::startTurning() {
  // The index goes back to the first slot before the timer starts, because animateCards just moves
  // it forward.
  revealIndex_ = 0;
  schedule([this](float dt) { animateCards(dt); }, kTurnTimer, kTurnInterval, engine::Scheduler::kRepeatForever,
           kFirstTurn);
}

// Each tick reveals at most one card, skipping those already face up. With cards 0, 1 and 3 held,
// the first tick turns 2 and moves on to 4; the second turns 4 and finishes. If the player holds
// all five, the first tick has nothing to turn and finishes at once.
void VideoPokerLayer::animateCards(float) {
  const auto faceDown = [this] {
    while (revealIndex_ < kCards && cards_[static_cast<size_t>(revealIndex_)]->isRevealed()) ++revealIndex_;
  };
  faceDown();
  if (revealIndex_ < kCards) {
    playEffect(kFlipSound);
    cards_[static_cast<size_t>(revealIndex_++)]->setRevealed(true);
    // Skipping ahead again ends the phase in the same tick as the last card turned, without
    // waiting for another interval.
    faceDown();
  }
  if (revealIndex_ == kCards) finishTurning();
}

// Stops the timer and moves on by phase: after a deal the player may hold and draw; after a draw
// the hand is judged and paid, and the table opens for the next bet.
void VideoPokerLayer::finishTurning() {
  unschedule(kTurnTimer);
  if (phase_ == Phase::Dealing) {
    deal_->setVisible(false);
    draw_->setVisible(true);
    draw_->setEnabled(true);
    phase_ = Phase::Holding;
  } else if (phase_ == Phase::Drawing) {
    checkResults();
    draw_->setVisible(false);
    // Showing DEAL again also ends the holding of cards, as the touch handlers test its
    // visibility.
    deal_->setVisible(true);
    deal_->setEnabled(true);
    gameOver_->setVisible(true);
    enableBetButtons();
    phase_ = Phase::Idle;
  }
}

void VideoPokerLayer::cardTouched(const Vec2& worldPoint) {
  // The cards are children of the panel, so their boxes can be compared with the touch just in the
  // panel's coordinates.
  const Vec2 point = panel_->convertToNodeSpace(worldPoint);
  for (const auto& card : cards_) {
    if (!card->getBoundingBox().containsPoint(point)) continue;
    // A card still face down cannot be held, which matters while replacements are being turned.
    if (!card->isRevealed()) return;
    playEffect(kHeldSound);
    card->setHeld(!card->isHeld());
    return;
  }
}

// Judges the five cards on the table and pays the stake's win. The title is scheduled first
// because a losing hand returns early and needs it too.
void VideoPokerLayer::checkResults() {
  scheduleOnce([this](float) { showTitle(); }, kTitleDelay, kTitleTimer);
  engine::RefPtr<VideoPokerHand> hand(VideoPokerHand::create());
  for (const auto& card : cards_) hand->addCard(card->getCard());
  const int row = hand->resultIndex(rules_->getResults());
  // The win box and lastWin_ still hold the zeros dealClicked put there, so a losing hand has
  // nothing to update.
  if (row < 0) {
    engine::log(engine::LogLevel::Info, "VideoPokerLayer: %s pays nothing", Card::writeList(hand->getCards()).c_str());
    return;
  }

  const int64_t win = rules_->win(stakedBet_, row);
  lastWin_ = win;
  engine::log(
      engine::LogLevel::Info, "VideoPokerLayer: %s is %s and pays %lld", Card::writeList(hand->getCards()).c_str(),
      VideoPokerHand::stringFromType(static_cast<VideoPokerHandType>(rules_->getResults()[static_cast<size_t>(row)])),
      static_cast<long long>(win));
  User::getInstance()->addCoins(win);
  // 5 x bet may not fit: then no win can exceed it.
  if (stakedBet_ <= kLargestBet / kBigWinFactor && win > kBigWinFactor * stakedBet_) {
    if (QVEffects* effects = QVEffects::getInstance()) effects->bigwin(static_cast<unsigned long long>(win));
  }
  refreshBalance();
  showValue(winValue_, winBox_, amountText(win));
  playEffect(kWinSound);
  highlight(row);
}

// Lights one row at most, since the previous one is cleared first. An index outside the table
// leaves every row plain.
void VideoPokerLayer::highlight(int row) {
  resetHighlight();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const PaytableRow& line = rows_[static_cast<size_t>(row)];
  line.highlight->setVisible(true);
  line.name->setColor(engine::Color3B::BLACK);
  line.payout->setColor(engine::Color3B::BLACK);
  highlighted_ = row;
}

// Goes through all the rows, not just highlighted_, so the result does not depend on that index
// being right. White is the colour of a row that has not won.
void VideoPokerLayer::resetHighlight() {
  for (const PaytableRow& line : rows_) {
    line.highlight->setVisible(false);
    line.name->setColor(engine::Color3B::WHITE);
    line.payout->setColor(engine::Color3B::WHITE);
  }
  highlighted_ = -1;
}

// Sets the bet and rewrites each payout for it through the same win function that pays the hand,
// so the table shows what a full stake would earn. Values below 1 become 1, which also keeps the
// casts to unsigned valid.
void VideoPokerLayer::setBet(int64_t value) {
  bet_ = std::max<int64_t>(1, value);
  if (!rules_) return;
  showValue(betValue_, betBox_, amountText(bet_));
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].payout->setString(Utils::fullCurrency(static_cast<double>(rules_->win(bet_, static_cast<int>(i)))));
    fitPayout(rows_[i]);
  }
}

// Very large bets make long amounts: the payout shrinks so that it never runs into the name.
void VideoPokerLayer::fitPayout(const PaytableRow& row) const {
  const Size box = row.box->getContentSize();
  // In a row 300 wide with an inset of 20 and a name 100 wide, the room is 300 - 40 - 100 - 20 =
  // 140, so a payout 175 wide is scaled to 0.8. When the name leaves no room the scale stays 1, as
  // zero or a negative one would make no sense.
  const float room = box.width - 2 * row.inset - row.name->getContentSize().width - kRowTextInset;
  const float width = row.payout->getContentSize().width;
  row.payout->setScale(width > room && room > 0 ? room / width : 1);
  Position::position(row.payout, box.width - row.inset, box.height / 2, 1, 0.5f);
}

void VideoPokerLayer::leftClicked() {
  playEffect(kBetSound);
  // The click is heard even when a running hand or the lowest bet makes it have no effect.
  if (phase_ != Phase::Idle || bet_ <= 1) return;
  setBet(static_cast<int64_t>(Utils::prevBet(static_cast<uint64_t>(bet_))));
  if (betDown_) betDown_->setEnabled(bet_ > 1);
}

void VideoPokerLayer::rightClicked() {
  playEffect(kBetSound);
  if (phase_ != Phase::Idle) return;
  const uint64_t next = Utils::nextBet(static_cast<uint64_t>(bet_));
  // A next step beyond the signed 64-bit range would turn negative in the cast, and setBet would
  // then make it 1; the current bet is kept instead.
  setBet(next > static_cast<uint64_t>(kLargestBet) ? bet_ : static_cast<int64_t>(next));
  if (betDown_) betDown_->setEnabled(bet_ > 1);
}

// Called when a hand is over. The down button comes back just when there is a lower bet to go to.
void VideoPokerLayer::enableBetButtons() {
  betUp_->setEnabled(true);
  betDown_->setEnabled(bet_ > 1);
}

void VideoPokerLayer::refreshBalance() {
  // A layer without rules has no balance label, and refreshBalance is called from several places.
  if (!balance_) return;
  showValue(balance_, balanceBox_, Utils::currency(static_cast<double>(User::getInstance()->getCoins())));
}

void VideoPokerLayer::showTitle() {
  title_->setVisible(true);
}

// Shows the stake as a negative amount rising from the balance box while it fades.
void VideoPokerLayer::floatBet(int64_t amount) {
  // An earlier run may still be moving the label. It is stopped and the label put back on the
  // balance box, because MoveBy counts from wherever the label stands.
  floatingBet_->stopAllActions();
  floatingBet_->setString(Utils::currency(-static_cast<double>(amount)));
  Position::relative(floatingBet_, balanceBox_, 50, 50, 0.5f, 0.5f);
  floatingBet_->setOpacity(255);
  // Both actions run together: the rise of 100 takes 4 seconds and the fade 5, so the text
  // finishes fading after it has stopped.
  floatingBet_->runAction(engine::Spawn::create(
      engine::EaseExponentialOut::create(engine::MoveBy::create(kFloatMoveTime, Vec2(0, kFloatRise))),
      engine::EaseExponentialOut::create(engine::FadeOut::create(kFloatFadeTime))));
}

// Opens the side menu in whatever phase the hand is; nothing here stops the turning timer or
// changes the stake.
void VideoPokerLayer::menuClicked() {
  playEffect(kClickSound);
  MenuLayerSide* side = MenuLayerSide::create(true, 5);
  if (!side) return;
  side->addCustomItem("icon_help.png", "HELP", [this] { showHelp(); });
  side->addItem(MENU_SIDE_MUSIC);
  side->addItem(MENU_SIDE_VOLUME);
  side->addItem(MENU_SIDE_GET_CHIPS);
  side->addPopupItem("icon_back.png", "BACK TO LOBBY", [] { MainMenuLayer::launchLobby(); });
  // Its z of 1010 puts the menu above the table's own children, of which the buttons are highest
  // at 10.
  addChild(side, kSideMenuZ);
}

void VideoPokerLayer::showHelp() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  if (VideoPokerTutorial* help = VideoPokerTutorial::create(variant_, true, true, 200)) {
    // The help goes on the running scene and not on this layer, one step below the popups' z, so a
    // popup added to the same scene at that z still covers it.
    scene->addChild(help, PopupLayer::kZOrder - 1);
  }
}
