/*
 * Draws the betting table, creates one RRSpot per table id and runs the touch that places or drags
 * the player's stake. Construction goes from lines to labels to spots, and a spot's index in
 * spots_ is its id, which the lookups, callbacks and saved bets rely on. A touch starts in
 * internalTouchBegan(), moves the stake from spot to spot through moveDragTo(), and ends in
 * finishTouch(), whether by release, cancel, closed betting or leaving the scene. Stakes live in
 * the spots even while dragged; the callbacks ask for chips and report where they ended.
 */
#include "roulette/RRBoard.h"

#include <cstdio>
#include <string>

#include "engine/actions/ActionEase.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

using engine::Vec2;
using roulette::SpotTable;

namespace {

constexpr const char* kLabelFont = "roulette/belwe-40.fnt";
constexpr float kLineRadius = 1;  // lines 2 points thick
const engine::Color4F kLineColor(1, 1, 1, 1);
// Starting value for the nearest-spot search, far beyond the distances within the layout, so that
// the first spot compared replaces it.
constexpr float kNoSpotDistance = 1000000;

// The six even-money boxes along the bottom, left to right, and the spots they are.
constexpr const char* kEvenMoneyTexts[] = {"1 to 18", "EVEN", "RED", "BLACK", "ODD", "19 to 36"};
// Entry i belongs to the same box as kEvenMoneyTexts[i], so the two arrays must be reordered
// together; addSpots() also uses the index found here as the box's place from the left.
constexpr int kEvenMoneySpots[] = {SpotTable::kLow, SpotTable::kEven,  SpotTable::kRed,
                                   SpotTable::kBlack, SpotTable::kOdd, SpotTable::kHigh};
constexpr const char* kDozenTexts[] = {"1st 12", "2nd 12", "3rd 12"};

// Column s counts from the left and row r from the bottom. With CW = 64 and RH about 110.7, cell
// (0, 0) has its centre at (96, 223.3).
Vec2 cellCentre(int s, int r) {
  return {RRBoard::L + s * RRBoard::CW + RRBoard::CW / 2, RRBoard::B + r * RRBoard::RH + RRBoard::RH / 2};
}

}  // namespace

RRBoard* RRBoard::create(RouletteGametype type) {
  return engine::create<RRBoard>(type);
}

RRBoard::~RRBoard() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
}

bool RRBoard::init(RouletteGametype type) {
  if (!Node::init()) return false;
  type_ = type;
  setContentSize(engine::Size(W, H));
  highlight_ = engine::DrawNode::create();
  lines_ = engine::DrawNode::create();
  // Order matters: at equal z-order the lines are drawn over the highlight, and the labels, added
  // later, over both. The red and black bases use kBaseZ to stay beneath the highlight.
  addChild(highlight_);
  addChild(lines_);
  drawLines();
  addLabels();
  addRemoveBox();
  engine::log("Total Spots %d", static_cast<int>(spots_.size()));
  return true;
}

void RRBoard::drawLines() {
  const auto line = [this](float x0, float y0, float x1, float y1) {
    lines_->drawSegment(Vec2(x0, y0), Vec2(x1, y1), kLineRadius, kLineColor);
  };
  line(L, 0, R, 0);
  line(L, 0, L, H);
  line(R, 0, R, H);
  line(L - kNotch, B, W, B);
  line(L - kNotch, H, W, H);
  line(W, B, W, H);
  line(L, B + RH, W, B + RH);
  line(L, B + 2 * RH, W, B + 2 * RH);
  // Only the 11 inner column lines; the outer two are the edges at L and R drawn above.
  for (int i = 1; i <= 11; ++i) line(L + i * CW, B, L + i * CW, H);
  // The dozen borders, x = 320 and 576, run the full height of the bottom strip. The lines at 192,
  // 448 and 704 further down stop at half height, so the lower half has six boxes 128 wide and the
  // upper half three 256 wide.
  for (float x : {L + 4 * CW, L + 8 * CW}) line(x, 0, x, B);
  line(L, B / 2, R, B / 2);
  for (float x : {L + 2 * CW, L + 6 * CW, L + 10 * CW}) line(x, 0, x, B / 2);

  // The zero area, left of the grid.
  const float zoneHeight = H - B;
  if (type_ == com::quorvinlabs::ROULETTE_AMERICAN) {
    line(0, B + zoneHeight / 4, L - kNotch, B);
    line(0, B + zoneHeight / 4, L - kNotch, B + zoneHeight / 2);
    line(0, B + 3 * zoneHeight / 4, L - kNotch, B + zoneHeight / 2);
    line(0, B + 3 * zoneHeight / 4, L - kNotch, H);
    line(L - kNotch, B + zoneHeight / 2, L, B + zoneHeight / 2);
    // The points follow the outline in order because fillNumber() draws them as a polygon. Here
    // the zone is 332 high, so the tip of 0 lies at y = 168 + 83 = 251 and that of 00 at 417.
    zeroShape_ = {Vec2(L, B), Vec2(L - kNotch, B), Vec2(0, B + zoneHeight / 4), Vec2(L - kNotch, B + zoneHeight / 2),
                  Vec2(L, B + zoneHeight / 2)};
    doubleZeroShape_ = {Vec2(L, B + zoneHeight / 2), Vec2(L - kNotch, B + zoneHeight / 2),
                        Vec2(0, B + 3 * zoneHeight / 4), Vec2(L - kNotch, H), Vec2(L, H)};
  } else {
    line(0, B + zoneHeight / 2, L - kNotch, B);
    line(0, B + zoneHeight / 2, L - kNotch, H);
    zeroShape_ = {Vec2(0, B + 1.5f * RH), Vec2(L - kNotch, H), Vec2(L, H), Vec2(L, B), Vec2(L - kNotch, B)};
  }
}

engine::Label* RRBoard::addLabel(const std::string& text, const Vec2& position, float scale, float rotation) {
  engine::Label* label = engine::Label::createWithBMFont(kLabelFont, text);
  if (!label) return nullptr;
  label->setPosition(position);
  label->setScale(scale);
  label->setRotation(rotation);
  addChild(label);
  return label;
}

void RRBoard::addLabels() {
  const bool american = type_ == com::quorvinlabs::ROULETTE_AMERICAN;
  const float zoneHeight = H - B;
  // These centres serve twice: they place the labels and are handed to addSpots() as the origins
  // of the zero spots.
  const Vec2 zero = american ? Vec2(L / 2, B + zoneHeight / 4) : Vec2(L / 2, B + 1.5f * RH);
  const Vec2 doubleZero(L / 2, B + 3 * zoneHeight / 4);
  addLabel("0", zero, 1, -90);
  if (american) addLabel("00", doubleZero, 1, -90);

  for (int s = 0; s < 12; ++s) {
    for (int r = 0; r < 3; ++r) {
      // Numbers run up a column, then on to the next: s = 5, r = 1 gives 3 * 5 + 1 + 1 = 17.
      // addSpots() and fillNumber() invert this with (n - 1) / 3 and (n - 1) % 3.
      const int n = 3 * s + r + 1;
      if (engine::Sprite* base =
              engine::Sprite::createWithSpriteFrameName(roulette::isRed(n, type_) ? "red_base.png" : "black_base.png")) {
        base->setPosition(cellCentre(s, r));
        addChild(base, kBaseZ);
      }
      addLabel(std::to_string(n), cellCentre(s, r) + Vec2(-1, -1), 1.1f, -90);
    }
  }
  for (int i = 0; i < 3; ++i) addLabel(kDozenTexts[i], Vec2(L + 2 * CW + i * 4 * CW, 0.75f * B), 1.1f, 0);
  for (int i = 0; i < 6; ++i) {
    engine::Label* label = addLabel(kEvenMoneyTexts[i], Vec2(L + CW + i * 2 * CW, 0.25f * B), 0.7f, 0);
    if (!label) continue;
    if (kEvenMoneySpots[i] == SpotTable::kRed) label->setColor(engine::Color3B(237, 28, 36));
    if (kEvenMoneySpots[i] == SpotTable::kBlack) label->setColor(engine::Color3B::BLACK);
  }
  for (int i = 0; i < 3; ++i) {
    if (engine::Label* label = addLabel("2 to 1", Vec2(R + (W - R) / 2, B + i * RH + RH / 2), 0.77f, -90)) {
      label->setAdditionalKerning(-2);
    }
  }
  addSpots(zero, doubleZero);
}

void RRBoard::addRemoveBox() {
  removeBox_ = engine::Scale9Sprite::createWithSpriteFrameName("remove_box.png", engine::Rect(10, 10, 80, 80));
  if (!removeBox_) return;
  // Anchored at its top left corner, the box covers x from 64 to 448 and y from -20 down to -120,
  // outside the board. The label and the origin of the remove spot share its middle, (256, -70),
  // so these numbers must change together.
  removeBox_->setContentSize(engine::Size((R - L) / 2, 100));
  removeBox_->setAnchorPoint(Vec2(0, 1));
  removeBox_->setPosition(L, -20);
  removeBox_->setVisible(false);
  addChild(removeBox_, kRemoveBoxZ);
  removeLabel_ = engine::Label::createWithBMFont(kLabelFont, "REMOVE BET");
  if (!removeLabel_) return;
  removeLabel_->setPosition(L + (R - L) / 4, -20 - 50);
  removeLabel_->setVisible(false);
  addChild(removeLabel_, kRemoveBoxZ);
}

// Turns each id into the point that findSpot() measures against. The branches test ascending id
// ranges, so their order matters. Inside bets sit on the grid lines they straddle: splits on a
// cell edge, corners on a crossing, streets and six lines on the bottom edge of the grid.
void RRBoard::addSpots(const Vec2& zero, const Vec2& doubleZero) {
  const SpotTable& table = SpotTable::of(roulette::variantOf(type_));
  spots_.reserve(static_cast<size_t>(table.size()));
  for (int id = 0; id < table.size(); ++id) {
    Vec2 origin;
    if (id == 0) {
      origin = zero;
    } else if (id <= 36) {
      origin = cellCentre((id - 1) / 3, (id - 1) % 3) + Vec2(-1, -1);
    } else if (id < SpotTable::kFirstUpSplit) {
      const int i = id - SpotTable::kFirstLeftSplit;
      // The integer division must come before the multiplication by CW. For i = 4 the column is 1
      // and the row 1, giving (128, 334), the middle of that cell's left edge.
      origin = Vec2(L + i / 3 * CW, B + i % 3 * RH + RH / 2);
    } else if (id < SpotTable::kFirstCorner) {
      const int i = id - SpotTable::kFirstUpSplit;
      origin = Vec2(L + i / 2 * CW + CW / 2, B + (i % 2 + 1) * RH);
    } else if (id < SpotTable::kFirstStreet) {
      const int i = id - SpotTable::kFirstCorner;
      origin = Vec2(L + i / 2 * CW, B + (i % 2 + 1) * RH);
    } else if (id < SpotTable::kFirstSixLine) {
      origin = Vec2(L + (id - SpotTable::kFirstStreet) * CW + CW / 2, B);
    } else if (id < SpotTable::kEven) {
      origin = Vec2(L + (id - SpotTable::kFirstSixLine) * CW, B);
    } else if (id < SpotTable::kFirstDozen || id == SpotTable::kLow || id == SpotTable::kHigh) {
      // The search has no bound of its own, so an id admitted by this branch must be present in
      // kEvenMoneySpots.
      int box = 0;
      while (kEvenMoneySpots[box] != id) ++box;
      origin = Vec2(L + CW + box * 2 * CW, 0.25f * B);
    } else if (id < SpotTable::kFirstColumn) {
      origin = Vec2(L + 2 * CW + (id - SpotTable::kFirstDozen) * 4 * CW, 0.75f * B);
    } else if (id < SpotTable::kLow) {
      origin = Vec2(R + (W - R) / 2, B + (id - SpotTable::kFirstColumn) * RH + RH / 2);
    } else if (id == table.removeSpot()) {
      origin = Vec2(L + CW + 2 * CW, -70);  // the middle of the remove box, below the EVEN label
    } else {
      origin = doubleZero;
    }
    addSpot(id, origin);
  }
}

// Appends, so it has to be called in ascending id order without gaps for the index to remain the
// id.
void RRBoard::addSpot(int id, const Vec2& origin) {
  RRSpot* spot = RRSpot::create();
  const SpotTable& table = SpotTable::of(roulette::variantOf(type_));
  for (int n : table.spot(id).numbers) spot->addNumber(n);
  spot->setOrigin(origin);
  spots_.pushBack(spot);
}

RRSpot* RRBoard::getSpot(int id) const {
  return id < 0 ? nullptr : spots_.at(static_cast<size_t>(id));
}

// The bounds apply to the start of a touch; a drag passes anywhere, since the remove box lies
// below y = 0. The strict comparison keeps the lowest id on a tie.
int RRBoard::findSpot(const Vec2& p, bool anywhere) const {
  if (!anywhere && !(p.x > 0 && p.x < W && p.y > 0 && p.y < H + kTouchMargin)) return -1;
  int best = -1;
  float bestDistance = kNoSpotDistance;
  for (size_t id = 0; id < spots_.size(); ++id) {
    const float distance = p.distance(spots_.at(id)->getOrigin());
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(id);
    }
  }
  return best;
}

// Adds to what is already highlighted, so several numbers can be lit together. A number that the
// board does not have, such as the double zero on a European one, draws nothing.
void RRBoard::fillNumber(int n) {
  if (n >= 1 && n <= 36) {
    const int s = (n - 1) / 3, r = (n - 1) % 3;
    highlight_->drawSolidRect(Vec2(L + s * CW, B + r * RH), Vec2(L + (s + 1) * CW, B + (r + 1) * RH),
                              highlightColor_);
  } else if (n == 0) {
    highlight_->drawSolidPoly(zeroShape_.data(), zeroShape_.size(), highlightColor_);
  } else if (n == roulette::kDoubleZero && type_ == com::quorvinlabs::ROULETTE_AMERICAN) {
    highlight_->drawSolidPoly(doubleZeroShape_.data(), doubleZeroShape_.size(), highlightColor_);
  }
}

void RRBoard::highlightNumber(int n) {
  fillNumber(n);
}

void RRBoard::clearHighlight() {
  highlight_->clear();
}

// An unknown spot, -1 included, leaves the present highlight as it is; otherwise the old one is
// cleared first.
void RRBoard::highlightSpot(int id) {
  const RRSpot* spot = getSpot(id);
  if (!spot) return;
  clearHighlight();
  for (int n : spot->getNumbers()) fillNumber(n);
}

// Also correct during a drag, because moveDragTo() subtracts from one spot exactly what it adds to
// another.
int64_t RRBoard::getTotalPlacedBet() const {
  int64_t total = 0;
  for (const RRSpot* spot : spots_) total += spot->getMyBet();
  return total;
}

void RRBoard::setUserBetAmount(int64_t amount) {
  userBetAmount_ = amount;
  // Betting closed under a finger: the stake stays where it is and is reported now, since the
  // release that would report it is no longer heard.
  if (amount <= 0 && isTouching()) finishTouch(false);
}

void RRBoard::placeOtherBet(int id, int64_t amount) {
  if (RRSpot* spot = getSpot(id)) spot->setOtherBet(amount, this, true);
}

// Sets the stake outright instead of adding to it, and neither asks onChipsRequest nor calls
// onSpotBetChanged from here; the caller has to account for the chips.
void RRBoard::placeMyBet(int id, int64_t amount, bool playSound) {
  if (RRSpot* spot = getSpot(id)) spot->setMyBet(amount, this, true, playSound);
}

int64_t RRBoard::getWinnings(int n) const {
  int64_t total = 0;
  for (const RRSpot* spot : spots_) {
    // The multiplication is done in 64 bits. Overlapping bets add up: 10 on a spot with multiplier
    // 36 and 20 on one with multiplier 2, both covering n, give 360 + 40 = 400.
    if (spot->contains(n)) total += spot->getMyBet() * int64_t{spot->multiplier()};
  }
  return total;
}

void RRBoard::removeBetsExcept(int n, float seconds, bool alsoOthers) {
  for (RRSpot* spot : spots_) {
    if (n != -1 && spot->contains(n)) continue;
    // The chip and label are fetched and held before the stake is set to 0, so both can still be
    // animated afterwards. RemoveSelf takes each one off its parent when the flight ends.
    engine::RefPtr<engine::Sprite> chip(spot->getMyChip());
    engine::RefPtr<engine::Label> label(spot->getMyLabel());
    spot->setMyBet(0, this, seconds <= 0, false);
    // Other players' bets do not take part in the flight: this call is the same whatever the value
    // of seconds.
    if (alsoOthers) spot->setOtherBet(0, this, true);
    if (seconds <= 0) continue;
    for (engine::Node* node : {static_cast<engine::Node*>(chip.get()), static_cast<engine::Node*>(label.get())}) {
      if (!node) continue;
      node->runAction(engine::Sequence::create(engine::EaseOut::create(engine::MoveTo::create(seconds, hole_), 2),
                                               engine::RemoveSelf::create(), nullptr));
    }
  }
}

// Takes no part in refunds: onChipsRequest is not called here, unlike when a stake is dropped on
// the remove box.
void RRBoard::clearMyBets() {
  for (RRSpot* spot : spots_) spot->setMyBet(0, this, true, false);
}

void RRBoard::clearOtherBets() {
  for (RRSpot* spot : spots_) spot->setOtherBet(0, this, true);
}

void RRBoard::loadBets(std::map<int, uint64_t>& bets) const {
  for (size_t id = 0; id < spots_.size(); ++id) {
    const int64_t bet = spots_.at(id)->getMyBet();
    if (bet > 0) bets[static_cast<int>(id)] = static_cast<uint64_t>(bet);
  }
}

void RRBoard::onEnter() {
  Node::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return internalTouchBegan(t, e); };
  touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { internalTouchMoved(t, e); };
  touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { internalTouchEnded(t, e); };
  touchListener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { internalTouchCancelled(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void RRBoard::onExit() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  touchListener_.reset();
  // A stake still held is settled and reported here, because with the listener gone no release
  // will arrive.
  if (isTouching()) finishTouch(false);
  Node::onExit();
}

// Claims one finger at a time, and only while betting is open. Spots without numbers cannot start
// a touch. On an empty spot the chip is requested and placed at once, and a refusal leaves the
// touch unclaimed; on an existing stake nothing is added yet, since the touch may still become a
// drag.
bool RRBoard::internalTouchBegan(engine::Touch* touch, engine::Event* event) {
  if (isTouching() || userBetAmount_ < 1) return false;
  const int id = findSpot(convertTouchToNodeSpace(touch), false);
  RRSpot* spot = getSpot(id);
  if (!spot || spot->getNumbersCount() == 0) return false;
  moved_ = false;
  startStake_ = spot->getMyBet();
  if (startStake_ == 0) {
    if (onChipsRequest && !onChipsRequest(userBetAmount_)) return false;
    spot->setMyBet(userBetAmount_, this, true, true);
  }
  touchId_ = touch->getId();
  if (onDragBegan) onDragBegan();
  // Read after the placement above, so it is the new chip on an empty spot and the whole existing
  // stake otherwise.
  draggedAmount_ = spot->getMyBet();
  dragSpot_ = startSpot_ = id;
  highlightSpot(id);
  event->stopPropagation();
  return true;
}

// Moves only the dragged amount, so stakes passed on the way survive: dragging 50 over a spot
// holding 20 shows 70 there, and moving on leaves 70 - 50 = 20. Nothing happens while the nearest
// spot stays the same, which keeps a slightly shaky tap a tap.
void RRBoard::moveDragTo(const Vec2& p) {
  const int id = findSpot(p, true);
  RRSpot* from = getSpot(dragSpot_);
  RRSpot* to = getSpot(id);
  if (!to || !from || id == dragSpot_) return;
  if (removeBox_) removeBox_->setVisible(true);
  if (removeLabel_) removeLabel_->setVisible(true);
  if (onDragMoved) onDragMoved();
  moved_ = true;
  highlightSpot(id);
  from->setMyBet(from->getMyBet() - draggedAmount_, this, true, false);
  to->setMyBet(to->getMyBet() + draggedAmount_, this, true, true);
  dragSpot_ = id;
}

void RRBoard::internalTouchMoved(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != touchId_) return;
  if (userBetAmount_ <= 0) {
    finishTouch(false);
    return;
  }
  moveDragTo(convertTouchToNodeSpace(touch));
}

void RRBoard::internalTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != touchId_ || userBetAmount_ <= 0) return;
  // The release point may differ from the last move, so the stake is brought there before the
  // touch is settled.
  moveDragTo(convertTouchToNodeSpace(touch));
  finishTouch(true);
}

// The stake stays at the last point and is reported, but a cancelled tap adds no chip.
void RRBoard::internalTouchCancelled(engine::Touch* touch, engine::Event*) {
  if (touch->getId() != touchId_) return;
  moveDragTo(convertTouchToNodeSpace(touch));
  finishTouch(false);
}

void RRBoard::finishTouch(bool allowTapAdd) {
  // Cleared before the callbacks run, so isTouching() is already false if one of them closes
  // betting, and the touch is not finished a second time.
  touchId_ = -1;
  RRSpot* drag = getSpot(dragSpot_);
  // A tap that never moved on an existing stake adds a chip: 20 on the spot and a chip of 5 give
  // 25, if onChipsRequest agrees. With startStake_ at 0 the chip was already placed at the start
  // of the touch.
  if (allowTapAdd && !moved_ && startStake_ > 0 && drag && onChipsRequest && onChipsRequest(userBetAmount_)) {
    drag->setMyBet(userBetAmount_ + startStake_, this, true, true);
  }
  if (drag && dragSpot_ == getRemoveSpot()) {
    // Chips dropped on the remove box go back to the player.
    if (onChipsRequest) onChipsRequest(-drag->getMyBet());
    drag->setMyBet(0, this, true, false);
  }
  if (onSpotBetChanged && drag) {
    // A spot without numbers is not reported, so after a drop there only the starting spot is. A
    // drag between two betting spots reports both, each with its full remaining stake.
    if (drag->getNumbersCount() > 0) onSpotBetChanged(dragSpot_, drag->getMyBet());
    if (startSpot_ != dragSpot_) onSpotBetChanged(startSpot_, getSpot(startSpot_)->getMyBet());
  }
  clearHighlight();
  dragSpot_ = -1;
  if (onDragEnded) onDragEnded();
  for (engine::Node* node : {static_cast<engine::Node*>(removeBox_), static_cast<engine::Node*>(removeLabel_)}) {
    if (!node) continue;
    node->stopAllActions();
    node->setVisible(false);
  }
}
