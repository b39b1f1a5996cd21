/*
 * Lays out a hand of cards as a row of groups across the window and lets the player tap or drag
 * them. computeSpacings fits the hand to the window, xForSpot turns a group and an index into an
 * x, and the two searches go the other way, from the finger's x to a spot. A drag runs from
 * touchBegan through touchMoved to touchEnded or touchCancelled with its state in drag_, whose
 * reference holds the card while it is in no group. arrangeCards places the other cards and leaves
 * the dragged one to the finger.
 */
#include "table/TPCardsSeat.h"

#include <algorithm>

#include "engine/actions/ActionEase.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"

using engine::Vec2;

namespace {

constexpr int kWoodZ = 1;
constexpr int kLeatherZ = 30;
constexpr int kAvatarZ = 31;
constexpr int kChipsZ = 32;
constexpr float kAvatarScale = 0.8f;
constexpr float kRestY = 60;
constexpr float kSelectedY = 140;
constexpr float kSpotMargin = 50;
constexpr float kTapMovement = 25;  // squared points summed over the moves

float windowWidth() {
  return engine::Director::getInstance()->getWinSize().width;
}

}  // namespace

TPCardsSeat* TPCardsSeat::create(float yShift) {
  return engine::create<TPCardsSeat>(yShift);
}

bool TPCardsSeat::init(float yShift) {
  yShift_ = yShift;
  if (!TPSeat::init()) return false;
  const float width = windowWidth();
  setContentSize(engine::Size(width, kRackHeight));
  setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  for (engine::Node* node : {static_cast<engine::Node*>(avatar_), static_cast<engine::Node*>(emptySeat_)}) {
    node->setLocalZOrder(kAvatarZ);
    node->setScale(kAvatarScale);
    const engine::Size size = node->getContentSize();
    // Half the scaled size plus 5 leaves a margin of 5 points around a node anchored at its
    // middle: one 100 wide is drawn 80 wide and centred at 45.
    node->setPosition(5 + kAvatarScale * size.width / 2, 5 + kAvatarScale * size.height / 2);
  }
  setNameVisible(false);
  setChipsVisible(false);
  nameLabel_->setPosition(width / 2, kRackHeight);
  buildBackground();
  leftX_ = width / 2;
  // A first value from the nominal card height, 1.5 * 180 = 270 plus the shift; computeSpacings
  // replaces it with one from the real cards.
  liftHeight_ = 1.5f * TPCard::getSize(TPCardStyle::Big).height + yShift_;
  return true;
}

void TPCardsSeat::buildBackground() {
  const float width = windowWidth();
  for (float x = 0; x < width;) {
    engine::Sprite* wood = engine::Sprite::createWithSpriteFrameName("wood.jpg");
    // A sprite without width would never move x forward, so the loop stops on it as it does on a
    // missing one.
    if (!wood || wood->getContentSize().width <= 0) break;
    wood->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    wood->setPosition(x, 110);
    addChild(wood, kWoodZ);
    x += wood->getContentSize().width;
  }
  for (float x = 0; x < width;) {
    engine::Sprite* leather = engine::Sprite::createWithSpriteFrameName("bottom_leather_bg.png");
    // Tiles advance by their width less 1, so that neighbours overlap by a point and show no seam;
    // a tile of width 1 or less would make no progress.
    if (!leather || leather->getContentSize().width <= 1) break;
    leather->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    leather->setPosition(x, 0);
    addChild(leather, kLeatherZ);
    x += leather->getContentSize().width - 1;
  }
}

// The rack takes only the Inside layout; another one is logged and the current layout stays.
void TPCardsSeat::setChipsLayout(TPChipsLayout layout) {
  if (layout != TPChipsLayout::Inside) {
    engine::log(engine::LogLevel::Error, "assertion failed: %s", "setChipsLayout");
    return;
  }
  TPSeat::setChipsLayout(layout);
  if (chipsBackground_) chipsBackground_->setLocalZOrder(kChipsZ);
}

Vec2 TPCardsSeat::getCardsCenter() const {
  return {windowWidth() / 2, yShift_ + 150};
}

// Layout.

void TPCardsSeat::computeSpacings() {
  const int n = numCards();
  // The spacing below is divided by n - 1, so a hand of one card or none gets a fixed value
  // instead.
  if (n <= 1) {
    spacing_ = 30;
    return;
  }
  const engine::Size card = groups_[0].empty() ? TPCard::getSize(TPCardStyle::Big) : groups_[0][0]->getContentSize();
  const float w = card.width;
  const float available = windowWidth() - 20;
  const float gaps = (static_cast<float>(groups_.size()) - 1) * kGroupGap;
  liftHeight_ = 1.5f * card.height + yShift_;
  // The spacing is what the window allows, but at most two thirds of a card, so neighbours still
  // overlap. In a window of 1000 with 13 cards of width 122 in 3 groups, the room is 980 - 200 -
  // 122 = 658 and the spacing 658 / 12, about 54.8, below the limit of 81.3.
  spacing_ = std::min((available - gaps - w) / (n - 1), 2 * w / 3);
  // leftX_ is the centre of the first card, not its edge. In the same example the row fills the
  // 980 points, so leftX_ is 0 + 61 + 10 = 71 and the first card's left edge lies at 10.
  leftX_ = (available - (gaps + (n - 1) * spacing_ + w)) / 2 + w / 2 + 10;
}

// Index -1 and the index one past the insert-at-end spot are no places for a card. They serve
// spotCovers as outer limits and lie 50 points further out, so that the gap between two groups
// belongs to their end spots.
float TPCardsSeat::xForSpot(int group, int index) const {
  float x = leftX_;
  for (int g = 0; g < group && g < static_cast<int>(groups_.size()); ++g) {
    x += spacing_ * static_cast<float>(groups_[g].size()) + kGroupGap;
  }
  x += index * spacing_;
  if (index == -1) x -= kSpotMargin;
  if (group >= 0 && group < static_cast<int>(groups_.size()) && index == static_cast<int>(groups_[group].size()) + 1) {
    x += kSpotMargin;
  }
  return x;
}

// A spot reaches from its left neighbour's x to its right neighbour's, so ranges overlap and the
// direction of the search decides which spot wins.
bool TPCardsSeat::spotCovers(int group, int index, float x) const {
  return x >= xForSpot(group, index - 1) && x <= xForSpot(group, index + 1);
}

// Finds the leftmost spot that covers x, or the end of the last group when none does; there must
// be at least one group. With leftX_ 100, spacing 50 and two groups of 3, an x of 300 gives group
// 0, index 3, while searchBackward gives group 1, index 0.
void TPCardsSeat::searchForward(float x, int* group, int* index) const {
  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    for (int i = 0; i <= static_cast<int>(groups_[g].size()); ++i) {
      if (spotCovers(g, i, x)) {
        *group = g;
        *index = i;
        return;
      }
    }
  }
  *group = static_cast<int>(groups_.size()) - 1;
  *index = static_cast<int>(groups_.back().size());
}

// Finds the rightmost spot that covers x. Without a match, or without groups, it answers group 0,
// index 0.
void TPCardsSeat::searchBackward(float x, int* group, int* index) const {
  for (int g = static_cast<int>(groups_.size()) - 1; g >= 0; --g) {
    for (int i = static_cast<int>(groups_[g].size()); i >= 0; --i) {
      if (spotCovers(g, i, x)) {
        *group = g;
        *index = i;
        return;
      }
    }
  }
  *group = 0;
  *index = 0;
}

void TPCardsSeat::arrangeCards(float seconds) {
  computeSpacings();
  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    const CardGroup& group = groups_[g];
    if (group.empty()) break;
    for (int j = 0; j < static_cast<int>(group.size()); ++j) {
      TPCard* card = group[j].get();
      // The dragged card still takes up its index, so the others leave a space open for it.
      if (card == drag_.card.get()) continue;
      // A move left over from an earlier call would pull the card towards its old place.
      card->stopAllActions();
      card->setName("rack_card");  // scripts tap the player's cards by name
      card->setLocalZOrder(j + kCardZ);
      card->setVisible(true);
      const Vec2 place(xForSpot(g, j), yShift_ + (card->isSelected() ? kSelectedY : kRestY));
      if (seconds <= 0) {
        card->setPosition(place);
        if (card->getScaleX() < 1) card->setScale(1);
      } else {
        card->runAction(engine::EaseOut::create(engine::MoveTo::create(seconds, place), 2));
        if (card->getScaleX() < 1) card->runAction(engine::EaseOut::create(engine::ScaleTo::create(seconds, 1), 2));
      }
      matchOpenState(card, seconds);
    }
  }
}

// Dragging.

TPCardsSeat::Spot TPCardsSeat::spotOf(const TPCard* card) const {
  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    for (int i = 0; i < static_cast<int>(groups_[g].size()); ++i) {
      if (groups_[g][i].get() == card) return {g, i};
    }
  }
  return {};
}

// A group that loses its only card stays in the list, empty, so that group numbers hold and
// searchForward still has a last group to fall back on.
void TPCardsSeat::takeOutDragged() {
  for (CardGroup& group : groups_) std::erase(group, drag_.card);
}

// The spot is clamped to what exists now, and a first group is made when there is none, as after
// lifting the only card of the hand.
void TPCardsSeat::insertDragged(const Spot& spot) {
  if (groups_.empty()) groups_.emplace_back();
  const int g = std::clamp(spot.group, 0, static_cast<int>(groups_.size()) - 1);
  CardGroup& group = groups_[g];
  const int i = std::clamp(spot.index, 0, static_cast<int>(group.size()));
  group.insert(group.begin() + i, drag_.card);
  drag_.card->setLocalZOrder(i + kCardZ);
  drag_.spot = {g, i};
}

void TPCardsSeat::returnDraggedToStart() {
  takeOutDragged();
  // Emptied groups have to go before the count is compared. If the card was alone in group 1 of 3,
  // two groups are left, and a new one is put in at 1.
  std::erase_if(groups_, [](const CardGroup& group) { return group.empty(); });
  if (groups_.size() < drag_.startGroups) {
    // The card was its group's only one: the group comes back with it.
    const int g = std::min(drag_.start.group, static_cast<int>(groups_.size()));
    groups_.insert(groups_.begin() + g, CardGroup{drag_.card});
    drag_.card->setLocalZOrder(kCardZ);
  } else {
    insertDragged(drag_.start);
  }
}

bool TPCardsSeat::touchBegan(engine::Touch* touch, engine::Event* event) {
  if (TPSeat::touchBegan(touch, event)) return true;
  // A second finger cannot start another drag while one is running.
  if (!selectionAllowed_ || drag_.card) return false;
  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    // Later cards of a group are drawn over earlier ones, so going from the last to the first
    // picks the card seen under the finger.
    for (int i = static_cast<int>(groups_[g].size()) - 1; i >= 0; --i) {
      TPCard* card = groups_[g][i].get();
      if (!cardContains(card, touch->getLocation())) continue;
      drag_ = Drag{};
      drag_.card = card;
      drag_.spot = drag_.start = {g, i};
      drag_.startGroups = groups_.size();
      // The card is later placed by the finger's offset from this point, so it does not jump to
      // centre itself under the finger.
      drag_.fingerStart = convertToNodeSpace(touch->getLocation());
      drag_.cardStart = card->getPosition();
      return true;
    }
  }
  return false;
}

void TPCardsSeat::touchMoved(engine::Touch* touch, engine::Event* event) {
  if (!drag_.card) return TPSeat::touchMoved(touch, event);
  const Vec2 step = touch->getDelta();
  drag_.movement += step.x * step.x + step.y * step.y;
  const Vec2 finger = convertToNodeSpace(touch->getLocation());
  TPCard* card = drag_.card.get();
  card->setPosition(drag_.cardStart + (finger - drag_.fingerStart));
  const bool above = card->getPositionY() > liftHeight_;

  if (drag_.lifted) {
    // While the card stays above the limit it only follows the finger; the hand is left alone
    // until it comes down.
    if (above) return;
    Spot spot;
    searchBackward(finger.x, &spot.group, &spot.index);
    insertDragged(spot);
    drag_.lifted = false;
    arrangeCards(0.2f);
    return;
  }
  if (above) {
    takeOutDragged();
    drag_.lifted = true;
  } else {
    if (spotCovers(drag_.spot.group, drag_.spot.index, finger.x)) return;
    // The direction is worked out before the card is taken out, because its removal shifts the
    // positions that xForSpot returns.
    const bool wentLeft = finger.x < xForSpot(drag_.spot.group, drag_.spot.index - 1);
    takeOutDragged();
    Spot spot;
    if (wentLeft) {
      // Searching from the side the card comes from moves it to the first spot that covers the
      // finger and no further.
      searchBackward(finger.x, &spot.group, &spot.index);
    } else {
      searchForward(finger.x, &spot.group, &spot.index);
    }
    insertDragged(spot);
  }
  mergeEmpty();
  // Group numbers may have changed in mergeEmpty, so the spot is looked up again. A lifted card is
  // in no group and has no spot to find.
  if (!drag_.lifted) drag_.spot = spotOf(card);
  computeSpacings();
  arrangeCards(0.2f);
}

void TPCardsSeat::touchEnded(engine::Touch* touch, engine::Event* event) {
  if (!drag_.card) return TPSeat::touchEnded(touch, event);
  TPCard* card = drag_.card.get();
  if (drag_.lifted || card->getPositionY() > liftHeight_) {
    returnDraggedToStart();
  } else if (drag_.spot == drag_.start && drag_.movement < kTapMovement) {
    // A tap is a touch that ends on its starting spot with squared steps summing to less than 25:
    // steps of (3, 0) and (0, 3) give 18 and select, a single step of (3, 4) gives 25 and does
    // not.
    card->setSelected(!card->isSelected());
    if (selectionChangedCallback) selectionChangedCallback(countSelected());
  }
  // The drag has to end first, since arrangeCards skips the dragged card and would leave it where
  // the finger let go.
  endDrag();
  arrangeCards(0.2f);
}

void TPCardsSeat::touchCancelled(engine::Touch* touch, engine::Event* event) {
  if (!drag_.card) return TPSeat::touchCancelled(touch, event);
  // A lifted card belongs to no group: it goes back into the hand so that it is not lost.
  if (drag_.lifted) returnDraggedToStart();
  endDrag();
}

// Gives up the reference to the card and clears the state, which lets touchBegan start another
// drag.
void TPCardsSeat::endDrag() {
  drag_ = Drag{};
}
