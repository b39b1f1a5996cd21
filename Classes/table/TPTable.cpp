/*
 * Builds a card table as one scene layer: felt, seats, card piles, bet markers, pot, shared cards
 * and messages, with the animations that move them. Callers name a seat by its actual number, and
 * localSeat turns that into a place on screen using focus_, the seat drawn at the bottom; seats_,
 * tablePiles_, betMarkers_ and betLabels_ are indexed by that place. init runs the builders in a
 * fixed order, since later ones measure what earlier ones made. Shared cards use slots laid out by
 * setNumCommonCards, and checkSlot rejects slots beyond that count. Taps go out through callbacks
 * carrying actual seat or slot numbers.
 */
#include "table/TPTable.h"

#include <algorithm>
#include <cstdio>

#include "core/Position.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "table/TPCard.h"
#include "table/TPCardsSeat.h"
#include "table/TPFocusSeat.h"
#include "table/TPSeat.h"
#include "table/TableSound.h"

using engine::Vec2;

namespace {

constexpr int kBackgroundZ = 0;
// Below the felt, because the stretched side strips run kStripWidth in under its edges.
constexpr int kStripZ = -1;
constexpr int kPotZ = 1;
constexpr float kPotGap = 6;  // between the pot's chips picture and its amount
constexpr int kDecorationZ = 2;
// Below kCommonZ, so the joker lies partly under the card in slot 0.
constexpr int kJokerZ = 4;
constexpr int kCommonZ = 5;
constexpr int kDrawnCardZ = 5;
// Bet markers slide above the pot and the shared cards but beneath the seats.
constexpr int kBetZ = 6;
constexpr int kSeatZ = 7;
constexpr int kMessageBoxZ = 10;
constexpr float kStripWidth = 100;
// The tag lets startTurn stop its own pulse and leave other actions on the seat view running.
constexpr int kPulseTag = 0x7075;

// Where the seats and their things sit, by local seat.
constexpr Vec2 kPileShift[] = {{-105, -10}, {-25, -85}, {25, -85}, {105, -10}, {0, 100}};
// Measured from the centre of the seat's bounding box, like kPileShift.
constexpr Vec2 kBetShift[] = {{-60, 0}, {-10, -50}, {10, -50}, {60, 0}, {0, 0}};
// Measured from the pile's position, not from the seat, so moving a pile shift moves the dealer
// marker too.
constexpr Vec2 kDealerShift[] = {{10, -45}, {60, -20}, {55, 10}, {-10, 40}, {-10, 40}};

// Shared-card slots, by the number of slots: x offsets and perspective pictures.
constexpr float kSlotDx[6][5] = {{}, {0}, {-20, 90}, {-60, 0, 60}, {-120, -60, 60, 120}, {-180, -90, 0, 90, 180}};
// Row n belongs with row n of the x offsets. Entries past the n-th are zero-filled, and the values
// must stay within 0 to 4 because they also index kSuitShiftX and kRankShiftX.
constexpr int kSlotPerspective[6][5] = {{}, {2}, {2, 3}, {1, 2, 3}, {1, 2, 3, 4}, {0, 1, 2, 3, 4}};
// Suit and rank marks on the perspective fronts, by perspective picture.
constexpr float kSuitShiftX[5] = {-18, -10, -5, -10, -9};
// Counted from the front's left edge, while the suit shifts are counted from its right edge and so
// are negative.
constexpr float kRankShiftX[5] = {32, 22, 13, 9, 6};

engine::Size winSize() {
  return engine::Director::getInstance()->getWinSize();
}

// The centre in the parent's coordinates, worked out from the bounding box so that the node's
// anchor point does not matter.
Vec2 boxCentre(const engine::Node* node) {
  const engine::Rect box = node->getBoundingBox();
  return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
}

bool isBlackSuitLetter(char suit) {
  return suit == 's' || suit == 'c';
}

// Any letter other than the four lower-case suits gives the joker mark, including the '?' that
// makeCommonPicture passes for a card string with no suit.
const char* persSuitName(char suit) {
  switch (suit) {
    case 'h':
      return "heart";
    case 's':
      return "spade";
    case 'c':
      return "club";
    case 'd':
      return "diamond";
    default:
      return "joker";
  }
}

// Null for an unknown suit, which showJoker takes as a reason to show nothing.
const char* sideCardFrame(char suit) {
  switch (suit) {
    case 'c':
      return "side_card_club.png";
    case 'd':
      return "side_card_diamonds.png";
    case 'h':
      return "side_card_hearts.png";
    case 's':
      return "side_card_spade.png";
    default:
      return nullptr;
  }
}

// The pattern must hold exactly one int conversion. Results longer than 63 characters are cut off
// by snprintf, so keep frame names short.
std::string format(const char* pattern, int value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

engine::ActionInterval* easeOut(engine::ActionInterval* action) {
  return engine::EaseExponentialOut::create(action);
}

}  // namespace

TPTable* TPTable::create(TPTableStyle style, float verticalOffset) {
  return engine::create<TPTable>(style, verticalOffset);
}

// Covers a table destroyed while its listener is still registered; the listener's lambdas hold
// this table's address. After onExit the pointer is already empty and nothing happens here.
TPTable::~TPTable() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
}

bool TPTable::init(TPTableStyle style, float verticalOffset) {
  if (!Layer::init()) return false;
  // The style and offset are stored before any builder runs, because the builders read them.
  style_ = style;
  verticalOffset_ = verticalOffset;
  // The order matters: buildPilesAndMarkers places its sprites around the bounding boxes of the
  // seats that buildSeats created. The first builder to fail stops the rest.
  if (!buildBackground() || !buildMessages() || !buildSeats() || !buildPilesAndMarkers() || !buildPot()) {
    engine::log(engine::LogLevel::Error, "TPTable: the table art is missing");
    return false;
  }
  return true;
}

bool TPTable::buildBackground() {
  const engine::Size win = winSize();
  engine::Sprite* felt = engine::Sprite::create("table/blue.jpg");
  if (!felt) return false;
  felt->setAnchorPoint(Vec2(0.5f, 0));
  felt->setPosition(win.width / 2, verticalOffset_);
  addChild(felt, kBackgroundZ);
  const engine::Size picture = felt->getContentSize();
  // A window no wider than the picture needs no side strips, as the centred felt already covers
  // it.
  if (win.width <= picture.width) return true;
  // The felt's plain outer columns, stretched to fill a wider window.
  const float stretch = ((win.width - picture.width) / 2 + kStripWidth) / kStripWidth;
  // Each strip has to cover the gap on its side plus kStripWidth hidden under the felt. With a
  // 1400 wide window and a 1200 wide picture the gap is 100, the stretch is (100 + 100) / 100 = 2,
  // and the strip becomes 200 wide.
  engine::Sprite* right = engine::Sprite::create(
      "table/blue.jpg", engine::Rect(picture.width - kStripWidth, 0, kStripWidth, picture.height));
  engine::Sprite* left = engine::Sprite::create("table/blue.jpg", engine::Rect(0, 0, kStripWidth, picture.height));
  if (!right || !left) return false;
  right->setAnchorPoint(Vec2(1, 0));
  right->setPosition(win.width, 0);
  right->setScaleX(stretch);
  left->setAnchorPoint(Vec2(0, 0));
  left->setPosition(0, 0);
  left->setScaleX(stretch);
  addChild(right, kStripZ);
  addChild(left, kStripZ);
  return true;
}

bool TPTable::buildMessages() {
  const engine::Size win = winSize();
  messageBox_ = engine::Sprite::createWithSpriteFrameName("message_box.png");
  messageLabel_ = engine::Label::createWithBMFont("table/conduit_24.fnt", "");
  bottomMessage_ = engine::Label::createWithBMFont("table/conduit_24.fnt", "");
  if (!messageBox_ || !messageLabel_ || !bottomMessage_) return false;
  const engine::Size box = messageBox_->getContentSize();
  messageLabel_->setScale(0.9f);
  messageLabel_->setAnchorPoint(Vec2(0.5f, 0));
  messageLabel_->setPosition(box.width / 2, 26);
  messageBox_->addChild(messageLabel_);
  // The shown and hidden centres are one box height apart. For a window 640 high and a box 80 high
  // they are 620 and 700: shown, the top 20 units stick out above the window; hidden, the lower
  // edge is 20 above it.
  messageShown_ = Vec2(win.width / 2, win.height + 20 - box.height / 2);
  messageHidden_ = Vec2(win.width / 2, win.height + 20 + box.height / 2);
  messageBox_->setPosition(messageHidden_);
  addChild(messageBox_, kMessageBoxZ);
  bottomMessage_->setPosition(Position::getWindow(50, 35) + Vec2(0, verticalOffset_));
  addChild(bottomMessage_);
  return true;
}

// Creates the view for one screen place without adding it to the table. The last place, at the
// bottom, gets either a focus seat with a hand or a TPCardsSeat; the others get a plain TPSeat.
// Null means creation failed.
TPSeat* TPTable::makeSeat(int local) {
  const float y = verticalOffset_;
  if (local == kSeats - 1) {
    if (focusSeatHasHand()) {
      TPFocusSeat* seat = TPFocusSeat::create();
      // Half the seat's height is added so that its lower edge, for a centre anchor, rests 180
      // above the window's bottom plus the table's offset.
      if (seat) seat->setPosition(Position::getWindow(50, 0) + Vec2(0, 180 + y + seat->getContentSize().height / 2));
      return seat;
    }
    return TPCardsSeat::create(y);
  }
  TPSeat* seat = TPSeat::create();
  if (!seat) return nullptr;
  // Places 0 to 3 run from the right side over the top to the left side. The list has no entry for
  // the bottom place, which must have returned before this point.
  const Vec2 places[] = {Position::getWindow(50, 55) + Vec2(420, 0), Position::getWindow(50, 80) + Vec2(200, 0),
                         Position::getWindow(50, 80) + Vec2(-200, 0), Position::getWindow(50, 55) + Vec2(-420, 0)};
  seat->setPosition(places[local] + Vec2(0, y));
  return seat;
}

bool TPTable::buildSeats() {
  for (int local = 0; local < kSeats; ++local) {
    TPSeat* seat = makeSeat(local);
    if (!seat) return false;
    seats_[local] = seat;
    addChild(seat, kSeatZ);
    const bool bottom = local == kSeats - 1;
    if (bottom) {
      // The bottom seat shows its chips in every style. Elsewhere only RummyPool and Test start
      // with chips visible; in other styles they wait for setChipsVisible.
      seat->setChipsLayout(focusSeatHasHand() ? TPChipsLayout::Large : TPChipsLayout::Inside);
      seat->setChipsVisible(true);
    } else if (style_ == TPTableStyle::RummyPool || style_ == TPTableStyle::Test) {
      seat->setChipsLayout(style_ == TPTableStyle::RummyPool ? TPChipsLayout::Plain : TPChipsLayout::Large);
      seat->setChipsVisible(true);
    } else {
      seat->setChipsVisible(false);
    }
    // The lambda captures the screen place, which never changes for a view, and works out the
    // actual seat at the moment of the tap. Capturing the actual number here would go stale after
    // setFocus.
    seat->cardsTappedCallback = [this, local] {
      // The outer callback is looked up on each tap, so it may be set or replaced after the table
      // is built.
      if (cardsClickedCallback) cardsClickedCallback(actualSeat(local));
    };
    seat->selectionChangedCallback = [this, local](int selected) {
      if (cardsSelectedCallback) cardsSelectedCallback(actualSeat(local), selected);
    };
  }
  return true;
}

bool TPTable::buildPilesAndMarkers() {
  const Vec2 lift(0, verticalOffset_);
  for (int local = 0; local < kSeats; ++local) {
    const Vec2 seatCentre = boxCentre(seats_[local]);
    // Every screen place has its own pile picture, numbered by place and not by actual seat.
    engine::Sprite* pile = engine::Sprite::createWithSpriteFrameName(format("tablecard_%d.png", local));
    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName("place_bet.png");
    engine::Label* label =
        engine::Label::createWithBMFont("table/conduit_black_20.fnt", "0", engine::TextHAlignment::Center);
    if (!pile || !marker || !label) return false;
    pile->setPosition(seatCentre + kPileShift[local] + lift);
    pile->setVisible(false);
    addChild(pile);
    tablePiles_[local] = pile;

    const engine::Size size = marker->getContentSize();
    label->setAnchorPoint(Vec2(0.5f, 1));
    label->setPosition(size.width / 2 + 10, size.height - 8);
    marker->addChild(label);
    // The resting position is remembered because the marker itself travels to the pot and back;
    // placeBet and winPot start or end here.
    betPositions_[local] = seatCentre + kBetShift[local] + lift;
    marker->setPosition(betPositions_[local]);
    marker->setVisible(false);
    addChild(marker, kBetZ);
    betMarkers_[local] = marker;
    betLabels_[local] = label;
  }
  dealerMarker_ = engine::Sprite::createWithSpriteFrameName("dealer.png");
  if (!dealerMarker_) return false;
  dealerMarker_->setVisible(false);
  addChild(dealerMarker_);
  return true;
}

bool TPTable::buildPot() {
  potBox_ = engine::Sprite::createWithSpriteFrameName("total_bet_bg.png");
  potChips_ = engine::Sprite::createWithSpriteFrameName("pot_chips.png");
  potLabel_ = engine::Label::createWithBMFont("table/archive_green_40.fnt", "0", engine::TextHAlignment::Right);
  if (!potBox_ || !potChips_ || !potLabel_) return false;
  potBox_->setPosition(Position::getWindow(50, 68) + Vec2(0, verticalOffset_));
  addChild(potBox_, kPotZ);
  // Taken after the box is positioned, since the chips picture is a child of the table and is
  // placed in table coordinates.
  const engine::Rect box = potBox_->getBoundingBox();
  potChips_->setAnchorPoint(Vec2(0, 0.5f));
  potChips_->setPosition(box.origin.x + 20, box.origin.y + box.size.height / 2 + 2 + verticalOffset_);
  potChips_->setVisible(false);
  addChild(potChips_, kPotZ);
  // The label is a child of the box and so uses the box's own coordinates, unlike the chips
  // picture. placePotLabel needs both the box and the chips picture to exist.
  potBox_->addChild(potLabel_);
  placePotLabel();
  return true;
}

void TPTable::placePotLabel() {
  const engine::Size box = potBox_->getContentSize();
  // Anchored at the right, so a shrinking amount keeps its right edge 20 from the box's edge.
  potLabel_->setAnchorPoint(Vec2(1, 0.5f));
  potLabel_->setPosition(box.width - 20, box.height / 2 + verticalOffset_);
  // A long amount shrinks into the room right of the chips picture instead of running under it.
  const float room = box.width - 20 - (20 + potChips_->getContentSize().width + kPotGap);
  // With a box 260 wide and chips 60 wide the room is 260 - 20 - (20 + 60 + 6) = 154, so a label
  // 200 wide is scaled to 0.77, while one of 150 keeps scale 1.
  const float width = potLabel_->getContentSize().width;
  potLabel_->setScale(width > room ? room / width : 1);
}

// Seat numbers.

int TPTable::localSeat(int actual) const {
  // Floored, and in 64 bits so that no number from outside overflows.
  long long offset = (static_cast<long long>(actual) - focus_) % kSeats;
  // The remainder keeps the sign of the dividend, so a seat numbered below focus_ needs one more
  // turn round the table to land in 0 to kSeats - 1.
  if (offset < 0) offset += kSeats;
  // The focus seat has offset 0 and lands on the last place, the bottom; higher numbers go to
  // lower places. With five seats and focus_ at 2, seat 2 gives 4, seat 3 gives 3, and seat 0 has
  // offset -2 + 5 = 3 and gives 1.
  return kSeats - 1 - static_cast<int>(offset);
}

// Finds the inverse by trying every seat through localSeat, so the two cannot drift apart. A place
// in range always has exactly one match; a number outside comes back unchanged.
int TPTable::actualSeat(int local) const {
  for (int actual = 0; actual < kSeats; ++actual) {
    if (localSeat(actual) == local) return actual;
  }
  return local;
}

// The shared guard for seat numbers from callers. It logs and returns false, after which setters
// do nothing and getters return an empty value, null, false or 0.
bool TPTable::checkSeat(int seat, const char* operation) const {
  if (seat >= 0 && seat < kSeats) return true;
  engine::log(engine::LogLevel::Error, "assertion failed: %s: seat %d", operation, seat);
  return false;
}

// The limit is the current number of slots, not kMaxCommonCards, so a slot becomes usable only
// once setNumCommonCards has counted it in.
bool TPTable::checkSlot(int slot, const char* operation) const {
  if (slot >= 0 && slot < numCommon_) return true;
  engine::log(engine::LogLevel::Error, "assertion failed: %s: slot %d of %d", operation, slot, numCommon_);
  return false;
}

// Does not check the seat number; the callers here loop over 0 to kSeats - 1.
bool TPTable::matches(int seat, TPSeatFilter filter) const {
  switch (filter) {
    case TPSeatFilter::Occupied:
      return !seatView(seat)->isOpen();
    case TPSeatFilter::Empty:
      return seatView(seat)->isOpen();
    case TPSeatFilter::All:
      break;
  }
  return true;
}

// Players.

void TPTable::sitPlayer(int seat, const std::string& name, const std::string& avatar) {
  engine::log(engine::LogLevel::Info, "sitPlayer %s", name.c_str());
  if (!checkSeat(seat, "sitPlayer")) return;
  seatView(seat)->sitPlayer(name, avatar);
}

void TPTable::leavePlayer(int seat) {
  if (checkSeat(seat, "leavePlayer")) seatView(seat)->openSeat();
}

void TPTable::leaveAllPlayers() {
  for (int seat = 0; seat < kSeats; ++seat) leavePlayer(seat);
}

bool TPTable::isSitting(int seat) const {
  return checkSeat(seat, "isSitting") && !seatView(seat)->isOpen();
}

// Empty for an open seat or a bad number. The seat equal to me is reported as "You" instead of its
// stored name.
std::string TPTable::getPlayerName(int seat, int me) const {
  if (!isSitting(seat)) return {};
  return seat == me ? "You" : seatView(seat)->getPlayerName();
}

std::string TPTable::getPlayerAvatar(int seat) const {
  return isSitting(seat) ? seatView(seat)->getPlayerAvatar() : std::string();
}

TPSeat* TPTable::getSeat(int seat) const {
  return checkSeat(seat, "getSeat") ? seatView(seat) : nullptr;
}

void TPTable::setPlayerOpacity(int seat, uint8_t opacity) {
  if (checkSeat(seat, "setPlayerOpacity")) seatView(seat)->setOpacity(opacity);
}

uint8_t TPTable::getPlayerOpacity(int seat) const {
  return checkSeat(seat, "getPlayerOpacity") ? seatView(seat)->getOpacity() : 0;
}

void TPTable::setAllPlayersOpacity(uint8_t opacity, TPSeatFilter filter) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (matches(seat, filter)) seatView(seat)->setOpacity(opacity);
  }
}

void TPTable::playerMessage(int seat, const std::string& text, float seconds) {
  if (checkSeat(seat, "playerMessage")) seatView(seat)->showMessage(text, seconds);
}

void TPTable::setAllPlayerMessages(TPSeatFilter filter, const std::string& text, float seconds) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (matches(seat, filter)) seatView(seat)->showMessage(text, seconds);
  }
}

void TPTable::clearPlayerMessage(int seat) {
  if (checkSeat(seat, "clearPlayerMessage")) seatView(seat)->hideMessage();
}

void TPTable::clearAllPlayerMessages(TPSeatFilter filter) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (matches(seat, filter)) seatView(seat)->hideMessage();
  }
}

void TPTable::showChatMessage(int seat, const std::string& text, float seconds) {
  if (!checkSeat(seat, "showChatMessage")) return;
  const int local = localSeat(seat);
  // Places 0 and 1 are those right of centre. The bottom seat counts with them only when it is the
  // kind that holds a hand.
  const bool left = local == 0 || local == 1 || (local == kSeats - 1 && focusSeatHasHand());
  seats_[local]->showChatMessage(text, left, seconds);
}

void TPTable::setChips(int seat, long long chips) {
  if (checkSeat(seat, "setChips")) seatView(seat)->setChips(chips);
}

void TPTable::setChipsVisible(int seat, bool visible) {
  if (checkSeat(seat, "setChipsVisible")) seatView(seat)->setChipsVisible(visible);
}

void TPTable::setAnnotation(int seat, const std::string& frameName) {
  if (checkSeat(seat, "setAnnotation")) seatView(seat)->addAnnotation(frameName);
}

void TPTable::clearAnnotation(int seat) {
  if (checkSeat(seat, "clearAnnotation")) seatView(seat)->removeAnnotation();
}

void TPTable::clearAllAnnotations(TPSeatFilter filter) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (matches(seat, filter)) seatView(seat)->removeAnnotation();
  }
}

void TPTable::startTurn(int seat, float duration, float start, bool sound) {
  if (!checkSeat(seat, "startTurn")) return;
  TPSeat* view = seatView(seat);
  if (seat != focus_) {
    // A new turn restarts the pulse rather than running a second one over it.
    view->stopActionByTag(kPulseTag);
    // Two rounds of half a second up and half a second down, two seconds in all. The scales are
    // absolute, so a pulse cut short in mid-swing still ends at normal size once its successor
    // finishes.
    engine::Action* pulse =
        engine::Repeat::create(engine::Sequence::create(easeOut(engine::ScaleTo::create(0.5f, 1.1f)),
                                                        easeOut(engine::ScaleTo::create(0.5f, 1))),
                               2);
    pulse->setTag(kPulseTag);
    view->runAction(pulse);
  }
  if (sound) playTableSound("table/sound/turn.mp3");
  view->setPlayTickTick(sound);
  view->startTurn(duration, start);
}

void TPTable::endTurn(int seat) {
  if (checkSeat(seat, "endTurn")) seatView(seat)->endTurn(false);
}

// Goes over the views directly, so the result does not depend on focus_; setFocus relies on that
// when it calls this just after changing the focus.
void TPTable::endAllTurns() {
  for (TPSeat* seat : seats_) seat->endTurn(false);
}

void TPTable::showWinnerEffect(int seat, float seconds) {
  if (checkSeat(seat, "showWinnerEffect")) seatView(seat)->showWinner(seconds);
}

// Focus.

void TPTable::setFocus(int seat) {
  // Views stay where they are on screen; what moves is their content. The state of every actual
  // seat is copied out under the old focus_, then written into the views that stand for those
  // seats under the new one. Writing while still reading would overwrite seats not yet copied.
  if (!checkSeat(seat, "setFocus")) return;
  struct Record {
    std::string name;
    std::string avatar;
    uint8_t opacity = 255;
    bool pile = false;
    int cards = 0;
    bool open = false;
    std::string hand;
    float duration = 0;
    float start = 0;
    std::string message;
  };
  // Indexed by actual seat, the one numbering that means the same before and after the change.
  std::array<Record, kSeats> records;
  for (int actual = 0; actual < kSeats; ++actual) {
    const TPSeat* view = seatView(actual);
    Record& r = records[actual];
    if (!view->isOpen()) {
      r.name = view->getPlayerName();
      r.avatar = view->getPlayerAvatar();
    }
    r.opacity = view->getOpacity();
    r.pile = tablePiles_[localSeat(actual)]->isVisible();
    r.cards = view->numCards();
    r.open = view->isCardsOpen();
    r.hand = view->spec();
    r.duration = view->getTurnDuration();
    r.start = view->getTurnStart();
    r.message = view->getMessage();
  }
  // From here on localSeat answers for the new focus, so all reading of the old layout must be
  // done above.
  focus_ = seat;
  endAllTurns();
  for (int actual = 0; actual < kSeats; ++actual) {
    const Record& r = records[actual];
    TPSeat* view = seatView(actual);
    // Clears out whoever the view showed before. An empty name in the record stands for an open
    // seat, and the view then stays open.
    view->openSeat();
    if (!r.name.empty()) view->sitPlayer(r.name, r.avatar);
    view->setOpacity(r.opacity);
    removeCards(actual, false);
    view->setCardsOpen(false);
    // The face-down count is restored first; a hand that was open is then shown again from its
    // card string.
    view->showCards(r.cards);
    if (r.open) {
      view->setCardsOpen(true);
      view->showCards(r.hand);
    }
    // Must follow the showing of cards, because cardsOnTable removes them in favour of the pile.
    // If this seat is now the focus and has a hand, it gets three face-down cards instead.
    if (r.pile) cardsOnTable(actual);
    // A duration above zero marks a turn that was running. It resumes with its recorded start
    // value and without sound, so a change of focus does not replay the turn signal.
    if (r.duration > 0) startTurn(actual, r.duration, r.start, false);
    // The time a message had left is not recorded, so -1 is passed in its place.
    r.message.empty() ? view->hideMessage() : view->showMessage(r.message, -1);
  }
}

// Cards at the seats.

void TPTable::cardsOnTable(int seat) {
  if (!checkSeat(seat, "cardsOnTable")) return;
  // A focus seat with a hand has its cards dealt straight into it, face down, and no pile is
  // shown.
  if (seat == focus_ && focusSeatHasHand()) {
    cardsInHand(seat, 3);
    return;
  }
  removeCards(seat, false);
  tablePiles_[localSeat(seat)]->setVisible(true);
}

void TPTable::cardsInHand(int seat, int count) {
  if (!checkSeat(seat, "cardsInHand")) return;
  // Hides the pile as well as the old cards, which keeps a seat from showing both at once.
  removeCards(seat, false);
  seatView(seat)->setCardsOpen(false);
  seatView(seat)->showCards(count);
}

void TPTable::cardsVisible(int seat, const std::string& hand, bool sound) {
  if (!checkSeat(seat, "cardsVisible")) return;
  removeCards(seat, false);
  // The open flag is set before the hand is passed, here and in setFocus.
  seatView(seat)->setCardsOpen(true);
  seatView(seat)->showCards(hand);
  if (sound) playTableSound("table/sound/cards_see.mp3");
}

void TPTable::removeCards(int seat, bool sound) {
  if (!checkSeat(seat, "removeCards")) return;
  tablePiles_[localSeat(seat)]->setVisible(false);
  seatView(seat)->removeCards();
  if (sound) playTableSound("table/sound/fold.mp3");
}

void TPTable::removeAllCards(TPSeatFilter filter) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (matches(seat, filter)) removeCards(seat, false);
  }
}

void TPTable::setAllowClicksOnCards(int seat, bool allow) {
  if (checkSeat(seat, "setAllowClicksOnCards")) seatView(seat)->setAllowClicksOnCards(allow);
}

void TPTable::setAllowCardsSelection(int seat, bool allow) {
  if (checkSeat(seat, "setAllowCardsSelection")) seatView(seat)->setAllowCardsSelection(allow);
}

void TPTable::sort(int seat) {
  if (checkSeat(seat, "sort")) seatView(seat)->sort();
}

void TPTable::groupSelected(int seat) {
  if (checkSeat(seat, "groupSelected")) seatView(seat)->groupSelected();
}

int TPTable::countSelected(int seat) const {
  return checkSeat(seat, "countSelected") ? seatView(seat)->countSelected() : 0;
}

TPCard* TPTable::getSelectedCard(int seat) const {
  return checkSeat(seat, "getSelectedCard") ? seatView(seat)->getSelectedCard() : nullptr;
}

std::string TPTable::getHand(int seat) const {
  return checkSeat(seat, "getHand") ? seatView(seat)->spec() : "";
}

// Sends a card from a shared slot to a seat. A non-empty card string is shown face up, and an
// empty one stands for a card whose face is not known.
void TPTable::drawCard(int seat, int slot, const std::string& card, bool sound) {
  if (!checkSeat(seat, "drawCard") || !checkSlot(slot, "drawCard")) return;
  TPSeat* view = seatView(seat);
  const TPCardStyle seatStyle = view->getCardStyle();
  TPCard* picture = nullptr;
  if (!card.empty()) {
    // A small seat gets a normal-sized picture for a card drawn face up; other styles are used as
    // they are.
    picture = TPCard::create(card, seatStyle == TPCardStyle::Small ? TPCardStyle::Normal : seatStyle);
    if (picture) picture->open();
  } else {
    // The "Ah" only fills the constructor's argument. The picture is not opened here, so the
    // string says nothing about the card drawn.
    picture = TPCard::create("Ah", seatStyle);
  }
  if (!picture) return;
  addChild(picture, kDrawnCardZ);
  // Starts the card at the height of a shared card, whatever its style: a picture twice
  // kCommonCardHeight high begins at scale 0.5.
  picture->setScale(kCommonCardHeight / picture->getContentSize().height);
  // Slot positions are in the table's coordinates, which fits because the picture was just added
  // to the table.
  picture->setPosition(commonSlots_[slot]);
  view->addCard(picture, 1);
  if (sound) playTableSound("table/sound/card_draw.mp3");
}

void TPTable::discardSelectedCard(int seat, int slot, bool sound) {
  if (!checkSeat(seat, "discardSelectedCard") || !checkSlot(slot, "discardSelectedCard")) return;
  TPSeat* view = seatView(seat);
  // The scale at which a card of this seat's style is as high as a shared card, so that it matches
  // the slot it flies to.
  const float scale = kCommonCardHeight / TPCard::getSize(view->getCardStyle()).height;
  // The seat has its own coordinate system, so the slot is handed over in world coordinates.
  view->removeSelectedCard(convertToWorldSpace(commonSlots_[slot]), 1, scale);
  if (sound) playTableSound("table/sound/card_discard.mp3");
}

void TPTable::discardAnyCard(int seat, int slot, bool sound) {
  if (!checkSeat(seat, "discardAnyCard") || !checkSlot(slot, "discardAnyCard")) return;
  TPSeat* view = seatView(seat);
  const float scale = kCommonCardHeight / TPCard::getSize(view->getCardStyle()).height;
  view->removeAnyCard(convertToWorldSpace(commonSlots_[slot]), 1, scale);
  if (sound) playTableSound("table/sound/card_discard.mp3");
}

// Pot and bets.

void TPTable::setPot(long long amount) {
  // A pot never goes below zero, even when winPot takes out more than it holds.
  pot_ = std::max(amount, 0LL);
  if (amount == 0) {
    potLabel_->setString("0");
    return;
  }
  potChips_->setVisible(true);
  potLabel_->setString(Utils::currency(static_cast<double>(pot_)));
  placePotLabel();
}

void TPTable::setPotVisible(bool visible) {
  potBox_->setVisible(visible);
  // The chips picture is a child of the table, not of the box, so it has to be switched
  // separately.
  potChips_->setVisible(visible);
  potLabel_->setVisible(visible);
}

void TPTable::placeBet(int seat, long long amount, float seconds, bool sound) {
  if (!checkSeat(seat, "placeBet")) return;
  if (sound) playTableSound("table/sound/chips_drop.mp3");
  // The amount counts at once, while the label waits until the chips arrive. A second bet or a
  // winPot during the flight therefore works from the full total.
  pot_ += amount;
  const int local = localSeat(seat);
  engine::Sprite* marker = betMarkers_[local];
  // A new bet from the same seat cuts off the earlier flight along with its label update. Nothing
  // is lost, as pot_ already includes that bet and the new flight ends by showing the sum.
  marker->stopAllActions();
  marker->setPosition(betPositions_[local]);
  betLabels_[local]->setString(Utils::currency(static_cast<double>(amount)));
  marker->setVisible(true);
  // The last step reads pot_ when it runs rather than a total captured now. With a pot of 100 and
  // bets of 20 and 30 in flight together, the first to land already shows 150.
  marker->runAction(engine::Sequence::create(easeOut(engine::MoveTo::create(seconds, potChips_->getPosition())),
                                             engine::Hide::create(),
                                             engine::CallFunc::create([this] { setPot(pot_); })));
}

void TPTable::winPot(int seat, long long amount, bool sound) {
  if (!checkSeat(seat, "winPot")) return;
  // Brings the label up to date before the marker's actions are stopped, so a bet still flying
  // from this seat can be dropped without its amount missing from the display.
  setPot(pot_ - amount);
  const int local = localSeat(seat);
  engine::Sprite* marker = betMarkers_[local];
  marker->stopAllActions();
  marker->setPosition(potBox_->getPosition());
  betLabels_[local]->setString(Utils::currency(static_cast<double>(amount)));
  marker->setVisible(true);
  marker->runAction(engine::Sequence::create(engine::MoveTo::create(1, betPositions_[local]), engine::Hide::create()));
  if (sound) playTableSound("table/sound/chips_allin.mp3");
}

// Shared cards.

void TPTable::setNumCommonCards(int count) {
  // Sets the range that checkSlot accepts, so call this before showing, drawing or discarding at a
  // slot. Counts outside 0 to kMaxCommonCards are clamped, which keeps the row index valid for the
  // two slot tables.
  numCommon_ = std::clamp(count, 0, kMaxCommonCards);
  for (int slot = 0; slot < kMaxCommonCards; ++slot) {
    // Only the stored positions change. Pictures already on the table stay put until
    // showCommonCard replaces them.
    commonSlots_[slot] = Position::getWindow(50, 57) + Vec2(kSlotDx[numCommon_][slot], verticalOffset_);
    commonPerspective_[slot] = kSlotPerspective[numCommon_][slot];
  }
}

// Returns an unattached picture for perspective p, which must be 0 to 4. An empty card gives a
// back. Otherwise the first character is the rank and the second the suit: "Ts" with p 2 combines
// pers_card_front_2.png, pers_spade_2.png and pers_label_2_T.png.
engine::Sprite* TPTable::makeCommonPicture(int p, const std::string& card) const {
  if (card.empty()) return engine::Sprite::createWithSpriteFrameName(format("pers_card_back_%d.png", p));
  engine::Sprite* front = engine::Sprite::createWithSpriteFrameName(format("pers_card_front_%d.png", p));
  if (!front) return nullptr;
  const engine::Size size = front->getContentSize();
  const char suit = card.size() > 1 ? card[1] : '?';
  engine::Sprite* suitMark =
      engine::Sprite::createWithSpriteFrameName(std::string("pers_") + persSuitName(suit) + format("_%d.png", p));
  // A missing mark is left out and the front is still used; only a missing front makes the whole
  // picture fail.
  if (suitMark) {
    suitMark->setAnchorPoint(Vec2(1, 0));
    suitMark->setPosition(size.width + kSuitShiftX[p], 10);
    front->addChild(suitMark);
  }
  engine::Sprite* rankMark = engine::Sprite::createWithSpriteFrameName(format("pers_label_%d_", p) + card[0] + ".png");
  if (rankMark) {
    rankMark->setAnchorPoint(Vec2(0, 1));
    rankMark->setPosition(kRankShiftX[p], size.height - 5);
    // The rank picture is tinted black for spades and clubs and otherwise keeps its own colour.
    if (isBlackSuitLetter(suit)) rankMark->setColor(engine::Color3B::BLACK);
    front->addChild(rankMark);
  }
  return front;
}

void TPTable::showCommonCard(int slot, const std::string& card) {
  if (!checkSlot(slot, "showCommonCard")) return;
  // The old picture goes first, so a slot never holds two. If the new one cannot be made, the slot
  // ends up empty.
  if (commonCards_[slot]) commonCards_[slot]->removeFromParent();
  commonCards_[slot] = nullptr;
  commonTexts_[slot] = card;
  engine::Sprite* picture = makeCommonPicture(commonPerspective_[slot], card);
  if (!picture) return;
  picture->setPosition(commonSlots_[slot]);
  addChild(picture, kCommonZ);
  commonCards_[slot] = picture;
}

void TPTable::hideCommonCard(int slot) {
  if (!checkSlot(slot, "hideCommonCard")) return;
  if (commonCards_[slot]) commonCards_[slot]->removeFromParent();
  commonCards_[slot] = nullptr;
}

void TPTable::clearCommonCards() {
  // Runs over every slot, including those beyond numCommon_, so pictures left from a larger count
  // are cleared too. The reference lets the loop reset the stored pointer itself.
  for (engine::Sprite*& picture : commonCards_) {
    if (picture) picture->removeFromParent();
    picture = nullptr;
  }
}

void TPTable::showJoker(const std::string& card) {
  // Removing the old joker before checking the string means that a short string or an unknown suit
  // leaves the table with no joker.
  hideJoker();
  if (card.size() < 2) return;
  const char* frame = sideCardFrame(card[1]);
  if (!frame) return;
  joker_ = engine::Sprite::createWithSpriteFrameName(frame);
  if (!joker_) return;
  engine::Sprite* rank = engine::Sprite::createWithSpriteFrameName(std::string("pers_label_2_") + card[0] + ".png");
  if (rank) {
    rank->setAnchorPoint(Vec2(0, 0));
    // Turned a quarter to match the side card's sideways picture; the rank art is borrowed from
    // perspective 2.
    rank->setRotation(-90);
    rank->setScale(1.2f);
    rank->setPosition(13, 7);
    if (isBlackSuitLetter(card[1])) rank->setColor(engine::Color3B::BLACK);
    joker_->addChild(rank);
  }
  // The joker's right edge goes 20 inside the right edge of the card in slot 0. The position is
  // read once, so show that card first; with slot 0 empty the joker goes to the middle of the
  // window.
  if (commonCards_[0]) {
    const engine::Rect deck = commonCards_[0]->getBoundingBox();
    joker_->setAnchorPoint(Vec2(1, 0));
    joker_->setPosition(deck.origin.x + deck.size.width - 20, deck.origin.y);
  } else {
    joker_->setPosition(winSize().width / 2, winSize().height / 2);
  }
  addChild(joker_, kJokerZ);
}

void TPTable::hideJoker() {
  if (joker_) joker_->removeFromParent();
  joker_ = nullptr;
}

// Dealer, messages, decorations.

void TPTable::setDealerPosition(int seat) {
  if (!checkSeat(seat, "setDealerPosition")) return;
  dealer_ = seat;
  const int local = localSeat(seat);
  // A pile keeps its position while hidden, so it can serve as a reference whether or not it is
  // showing.
  const Vec2 target = tablePiles_[local]->getPosition() + kDealerShift[local];
  dealerMarker_->stopAllActions();
  dealerMarker_->runAction(engine::MoveTo::create(0.5f, target));
}

// Slides the box in from above. A negative time leaves it there until another call moves it; zero
// slides it in and straight out again, unlike tableMessageBottom, where zero also means stay.
void TPTable::tableMessageTop(const std::string& text, float seconds) {
  // Otherwise the slide-out of an earlier message could still run and carry off the new text.
  messageBox_->stopAllActions();
  messageLabel_->setString(text);
  auto* show = easeOut(engine::MoveTo::create(1, messageShown_));
  if (seconds < 0) {
    messageBox_->runAction(show);
    return;
  }
  messageBox_->runAction(
      engine::Sequence::create(show, engine::DelayTime::create(seconds),
                               engine::EaseExponentialIn::create(engine::MoveTo::create(1, messageHidden_))));
}

void TPTable::tableMessageBottom(const std::string& text, float seconds) {
  bottomMessage_->stopAllActions();
  // An earlier timed message or clearTableMessage ends with Hide, so the label has to be made
  // visible again before fading in.
  bottomMessage_->setVisible(true);
  bottomMessage_->setString(text);
  auto* fadeIn = engine::FadeTo::create(0.5f, 255);
  if (seconds <= 0) {
    bottomMessage_->runAction(fadeIn);
    return;
  }
  bottomMessage_->runAction(engine::Sequence::create(fadeIn, engine::DelayTime::create(seconds),
                                                     engine::FadeOut::create(0.5f), engine::Hide::create()));
}

void TPTable::clearTableMessage() {
  messageBox_->stopAllActions();
  messageBox_->runAction(engine::EaseExponentialIn::create(engine::MoveTo::create(0.5f, messageHidden_)));
  bottomMessage_->stopAllActions();
  bottomMessage_->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create()));
}

// The name serves as the handle for finding the previous decoration, so no pointer is kept.
// Passing null only removes what is there.
void TPTable::setCentralDecoration(engine::Node* sprite, float shift) {
  removeChildByName("d-c");
  if (!sprite) return;
  sprite->setName("d-c");
  sprite->setPosition(winSize().width / 2, winSize().height / 2 + shift);
  addChild(sprite, kDecorationZ);
}

void TPTable::setSideDecoration(engine::Node* left, engine::Node* right, const Vec2& offset) {
  removeChildByName("d-l");
  removeChildByName("d-r");
  const Vec2 centre(winSize().width / 2, winSize().height / 2);
  if (left) {
    left->setName("d-l");
    left->setAnchorPoint(Vec2(1, 0.5f));
    // The x offset is mirrored and y is shared, with both anchors facing the middle. For a centre
    // of (640, 360) and an offset of (200, 30), the left piece ends at x 440 and the right one
    // starts at 840, both at y 390.
    left->setPosition(centre + Vec2(-offset.x, offset.y));
    addChild(left, kDecorationZ);
  }
  if (right) {
    right->setName("d-r");
    right->setAnchorPoint(Vec2(0, 0.5f));
    right->setPosition(centre + offset);
    addChild(right, kDecorationZ);
  }
}

// Taps on the shared cards.

int TPTable::commonSlotAt(const Vec2& worldPoint) const {
  // Searches by rising slot, so where two cards overlap the lower slot wins.
  for (int slot = 0; slot < kMaxCommonCards; ++slot) {
    const engine::Sprite* picture = commonCards_[slot];
    if (!picture || !picture->isVisible()) continue;
    // The bounding box is in the table's coordinates, hence the conversion of the world point.
    if (picture->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint))) return slot;
  }
  return -1;
}

void TPTable::onEnter() {
  Layer::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  // Swallowing applies only to touches that onTouchBegan accepts, so those that miss the shared
  // cards still reach other listeners.
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    return commonCardClickedCallback && commonSlotAt(touch->getLocation()) >= 0;
  };
  touchListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // The slot is looked up again at release. Sliding off the cards cancels the tap, and releasing
    // over another shared card reports that one.
    const int slot = commonSlotAt(touch->getLocation());
    if (slot >= 0 && commonCardClickedCallback) commonCardClickedCallback(slot);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void TPTable::onExit() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  // Emptied so that the destructor does not remove the listener a second time; onEnter makes a new
  // one whenever the table comes back.
  touchListener_.reset();
  Layer::onExit();
}
