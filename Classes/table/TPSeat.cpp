/*
 * Builds and drives the picture of one table seat: its constant parts are made once in init(), and
 * later calls only show, hide, fill or animate them. The hand lives in groups_, and each change to
 * it edits the groups first and then calls arrangeCards(), which works out the whole fan again
 * from the card count. cardsOpen_ steers that layout by choosing card size, centre and spacing.
 * Animations run as actions on the nodes, so a method that starts a new one first stops the old,
 * whose delayed steps would otherwise still fire. Touches are listened to only between onEnter()
 * and onExit().
 */
#include "table/TPSeat.h"

#include <algorithm>
#include <random>

#include "core/Position.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"

using engine::Vec2;

namespace {

// These orders belong to two different parents: kChatBubbleZ and kInsideChipsZ rank children of
// avatar_, the others rank children of the seat itself, so values from the two sets can't be
// compared. Cards are added at kCardZ, which is 2, below the annotation and the outer chip
// counter.
constexpr int kStatusZ = 10;
constexpr int kChatBubbleZ = 20;  // over the avatar's frame
constexpr int kWinnerZ = 100;
constexpr int kAnnotationZ = 4;
constexpr int kChipsZ = 5;
constexpr int kInsideChipsZ = 11;  // over the avatar's frame (drawn at 10), which crosses the counter
constexpr const char* kStopAnimationTimer = "stop-animation";
constexpr const char* kTickSound = "table/sound/tick.mp3";
// Sample text that buildChatBubble() measures to choose the wrap width and scale of the chat
// label.
constexpr const char* kChatPlaceholder = "THIS IS\nA TEST CHAT\nMESSAGE";
constexpr float kChatWidth = 106;
constexpr float kChatHeight = 90;

engine::ActionInterval* easeOut(engine::ActionInterval* action) {
  return engine::EaseExponentialOut::create(action);
}

}  // namespace

TPSeat* TPSeat::create() {
  return engine::create<TPSeat>();
}

TPSeat::~TPSeat() {
  // The listener's callbacks capture `this`, so it must not outlive the seat. onExit() normally
  // has reset the pointer already, and then nothing happens here.
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
}

bool TPSeat::init() {
  if (!Node::init()) return false;
  nameLabel_ = engine::Label::createWithBMFont("table/conduit_24.fnt", "Player Name");
  avatar_ = AvatarNodeWithProgress::create("", "circle_142.png", "border_142.png", "progress_bar_border.png",
                                           "progress_bar.png");
  winner_ = engine::ParticleSystem::create("table/winning.plist");
  emptySeat_ = engine::Sprite::createWithSpriteFrameName("add_friend_btn.png");
  statusBubble_ = engine::Sprite::createWithSpriteFrameName("message_bg.png");
  statusLabel_ = engine::Label::createWithBMFont("table/conduit_yellow_30.fnt", "PLAYING");
  // All parts are checked together before any is used, so the other methods can use these six
  // pointers without null checks. The chip counter, chat bubble and annotation are optional and
  // are tested wherever they are used.
  if (!nameLabel_ || !avatar_ || !winner_ || !emptySeat_ || !statusBubble_ || !statusLabel_) {
    engine::log(engine::LogLevel::Error, "TPSeat: the seat art is missing");
    return false;
  }
  // The seat takes the avatar's size, so one centre point serves the avatar, the sparkle and the
  // empty-seat picture alike.
  const engine::Size size = avatar_->getContentSize();
  setContentSize(size);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  const Vec2 centre(size.width / 2, size.height / 2);
  avatar_->setPosition(centre);
  addChild(avatar_);
  winner_->setPosition(centre);
  // Keeps the sparkle quiet until showWinner() restarts it.
  winner_->stopSystem();
  addChild(winner_, kWinnerZ);
  emptySeat_->setPosition(centre);
  addChild(emptySeat_);
  statusBubble_->addChild(statusLabel_);
  Position::parent(statusLabel_, 50, 50, 0.5f, 0.5f);
  statusBubble_->setVisible(false);
  addChild(statusBubble_, kStatusZ);
  Position::parent(statusBubble_, 50, 30, 0.5f, 0.5f);
  nameLabel_->setAnchorPoint(Vec2(0.5f, 0));
  nameLabel_->setPosition(size.width / 2, size.height + 10);
  addChild(nameLabel_);
  // Runs last because it touches nearly every part made above. The call is virtual, so an override
  // runs here before the rest of a subclass's own init() has been done.
  openSeat();
  return true;
}

// Players.

void TPSeat::sitPlayer(const std::string& name, const std::string& avatar) {
  playerName_ = name;
  playerAvatar_ = avatar;
  // This also turns isOpen() false, as the picture's visibility is the seat's only record of being
  // free.
  emptySeat_->setVisible(false);
  // Only the label gets the limited name; getPlayerName() still returns the full one.
  nameLabel_->setString(Utils::limitString(name, 12));
  nameLabel_->setVisible(nameVisible_);
  avatar_->setVisible(true);
  avatar_->setURL(avatar);
  if (chipsBackground_) chipsBackground_->setVisible(chipsVisible_);
}

// No separate flag exists: whoever shows or hides the empty-seat picture changes the answer, and
// with it what setNameVisible() does.
bool TPSeat::isOpen() const {
  return emptySeat_->isVisible();
}

// Clears what is on view but keeps the stored name, avatar, chip amount and the two visibility
// choices. sitPlayer() applies those choices again for the next player.
void TPSeat::openSeat() {
  avatar_->stopProgress(false);
  avatar_->setVisible(false);
  nameLabel_->setVisible(false);
  emptySeat_->setVisible(true);
  if (chipsBackground_) chipsBackground_->setVisible(false);
  removeCards();
  hideMessage();
}

// Messages.

void TPSeat::showMessage(const std::string& text, float seconds) {
  // Without this, the Hide left over from an earlier timed message would remove the new one too
  // soon.
  statusBubble_->stopAllActions();
  statusLabel_->stopAllActions();
  statusLabel_->setString(text);
  const engine::Size bubble = statusBubble_->getContentSize();
  // MoveBy is relative, so the label needs a fixed start each time. It begins 10 right of the
  // bubble's centre and a slide of -20 ends 10 left of it.
  statusLabel_->setPosition(bubble.width / 2 + 10, bubble.height / 2 - 3);
  statusBubble_->setVisible(true);
  if (seconds > 0) {
    // Only lasting messages are remembered, so getMessage() is empty while a timed one is on view.
    message_.clear();
    statusLabel_->runAction(engine::MoveBy::create(seconds, Vec2(-20, 0)));
    statusBubble_->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::Hide::create()));
  } else {
    message_ = text;
    // The two moves cancel out, so the label swings for ten seconds per round without drifting
    // away from its start.
    statusLabel_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(5, Vec2(-20, 0)), engine::MoveBy::create(5, Vec2(20, 0)))));
  }
}

void TPSeat::hideMessage() {
  message_.clear();
  statusBubble_->stopAllActions();
  statusLabel_->stopAllActions();
  statusBubble_->setVisible(false);
}

// Runs on the first chat message and makes the bubble for good; `left` therefore has no effect on
// later messages. If either part can't be made, both pointers go back to null and the next message
// tries again.
void TPSeat::buildChatBubble(bool left) {
  chatBubble_ = engine::Sprite::createWithSpriteFrameName(left ? "chat_bubble_left.png" : "chat_bubble_right.png");
  chatLabel_ = engine::Label::createWithBMFont("fonts/din_24.fnt", kChatPlaceholder, engine::TextHAlignment::Center);
  if (!chatBubble_ || !chatLabel_) {
    chatBubble_ = nullptr;
    chatLabel_ = nullptr;
    return;
  }
  // The anchor lies about five sixths across a left bubble and one sixth across a right one, so
  // each spreads outwards from a point 30 beside the avatar's centre.
  chatBubble_->setAnchorPoint(left ? Vec2(0.8333f, 0) : Vec2(0.1667f, 0));
  const engine::Size avatar = avatar_->getContentSize();
  chatBubble_->setPosition(avatar.width / 2 + (left ? -30 : 30), avatar.height / 2);
  avatar_->addChild(chatBubble_, kChatBubbleZ);

  chatLabel_->setColor(engine::Color3B(10, 10, 10));
  chatLabel_->setWidth(kChatWidth);
  const float placeholderHeight = chatLabel_->getContentSize().height;
  // A sample that is too tall gets a wider wrap, to be shrunk afterwards. At a height of 120 the
  // width becomes 106 * 120 / 90, about 141; if the text then measures 141 by 90, the scale is 106
  // / 141, about 0.75. Later messages keep this width and scale and aren't measured again.
  if (placeholderHeight > kChatHeight) chatLabel_->setWidth(kChatWidth * placeholderHeight / kChatHeight);
  const engine::Size fitted = chatLabel_->getContentSize();
  const float scale = std::min(kChatWidth / fitted.width, kChatHeight / fitted.height);
  chatLabel_->setScale(scale < 1 ? scale : 1);
  const engine::Size bubble = chatBubble_->getContentSize();
  chatLabel_->setPosition(bubble.width / 2, bubble.height / 2 + 5);
  chatBubble_->addChild(chatLabel_);
}

void TPSeat::showChatMessage(const std::string& text, bool left, float seconds) {
  if (!chatBubble_) buildChatBubble(left);
  if (!chatBubble_) return;
  // A new message restarts the whole run from scale 0, and the old run's Hide can't cut it short.
  // The bubble is on view for `seconds` plus 0.3 to grow and 0.3 to shrink.
  chatBubble_->stopAllActions();
  chatBubble_->setVisible(true);
  chatBubble_->setScale(0);
  chatLabel_->setString(text);
  chatBubble_->runAction(engine::Sequence::create(easeOut(engine::ScaleTo::create(0.3f, 1)),
                                                  engine::DelayTime::create(seconds),
                                                  easeOut(engine::ScaleTo::create(0.3f, 0)), engine::Hide::create()));
}

// Turns.

void TPSeat::startTurn(float duration, float start) {
  avatar_->startProgress(duration, start);
}

void TPSeat::endTurn(bool animate) {
  avatar_->stopProgress(animate);
}

float TPSeat::getTurnDuration() const {
  return avatar_->getTotalDuration();
}

float TPSeat::getTurnStart() const {
  return avatar_->getStartDuration();
}

void TPSeat::setPlayTickTick(bool on) {
  // The avatar is told only when the setting changes, so repeated calls with the same value cost
  // nothing.
  if (on == tickTock_) return;
  avatar_->setTickSound(on ? kTickSound : "");
  tickTock_ = on;
}

// Chips.

void TPSeat::removeChipsCounter() {
  // The label and icon are children of the background and leave the seat with it, so all three
  // pointers have to be cleared together.
  if (chipsBackground_) chipsBackground_->removeFromParent();
  chipsBackground_ = nullptr;
  chipsLabel_ = nullptr;
  chipsIcon_ = nullptr;
}

// Replaces the whole counter, so it can be called again at any time. The amount lives in chips_
// and is written into the new label at the end.
void TPSeat::setChipsLayout(TPChipsLayout layout) {
  removeChipsCounter();
  const engine::Size seat = getContentSize();
  switch (layout) {
    case TPChipsLayout::Large:
      chipsBackground_ = engine::Sprite::createWithSpriteFrameName("amount_bg_large.png");
      chipsIcon_ = engine::Sprite::createWithSpriteFrameName("blue_chip.png");
      chipsLabel_ = engine::Label::createWithSystemFont("", "Arial", 28);
      break;
    case TPChipsLayout::Inside:
      chipsBackground_ = engine::Sprite::createWithSpriteFrameName("amount_bg_inside.png");
      chipsLabel_ =
          engine::Label::createWithSystemFont("", "Arial", 30, engine::Size(100, 0), engine::TextHAlignment::Center);
      break;
    case TPChipsLayout::Plain:
      chipsBackground_ = engine::Sprite::createWithSpriteFrameName("amount_bg.png");
      chipsLabel_ = engine::Label::createWithSystemFont("", "Arial", 28);
      break;
  }
  // The icon isn't checked here, since a Large counter still works without it. Without a
  // background or label there is no counter at all, and setChips() then only stores the number.
  if (!chipsBackground_ || !chipsLabel_) {
    engine::log(engine::LogLevel::Error, "TPSeat: no chip counter art for layout %d", static_cast<int>(layout));
    chipsBackground_ = nullptr;
    chipsLabel_ = nullptr;
    chipsIcon_ = nullptr;
    return;
  }
  const engine::Size bg = chipsBackground_->getContentSize();
  chipsLabel_->setPosition(bg.width / 2, bg.height / 2);
  chipsBackground_->addChild(chipsLabel_);
  // The inside counter hangs on the avatar, not on the seat, so it moves and disappears with the
  // avatar.
  if (layout == TPChipsLayout::Inside) {
    chipsBackground_->setOpacity(200);
    chipsBackground_->setAnchorPoint(Vec2(0.5f, 0));
    chipsBackground_->setPosition(avatar_->getContentSize().width / 2, 0);
    avatar_->addChild(chipsBackground_, kInsideChipsZ);
  } else {
    if (chipsIcon_) {
      chipsIcon_->setPosition(10, bg.height / 2);
      chipsBackground_->addChild(chipsIcon_);
      // Shifts the amount 10 to the right to make room for the icon at the left edge.
      chipsLabel_->setPosition(bg.width / 2 + 10, bg.height / 2);
    }
    // Anchored at its top edge, the counter hangs downwards: Plain starts at the seat's bottom
    // edge, Large starts 10 higher and overlaps the seat.
    chipsBackground_->setAnchorPoint(Vec2(0.5f, 1));
    chipsBackground_->setPosition(seat.width / 2, layout == TPChipsLayout::Large ? 10 : 0);
    addChild(chipsBackground_, kChipsZ);
  }
  chipsLabel_->setString(Utils::currency(static_cast<double>(chips_)));
  setChipsVisible(chipsVisible_);
}

void TPSeat::setChips(long long chips) {
  chips_ = chips;
  if (chipsLabel_) chipsLabel_->setString(Utils::currency(static_cast<double>(chips)));
}

void TPSeat::setNameVisible(bool visible) {
  nameVisible_ = visible;
  // On an open seat the wish is only stored, and sitPlayer() applies it when a player arrives.
  nameLabel_->setVisible(visible && !isOpen());
}

void TPSeat::setChipsVisible(bool visible) {
  chipsVisible_ = visible;
  if (chipsBackground_) chipsBackground_->setVisible(visible);
}

// Winner and annotation.

void TPSeat::showWinner(float seconds) {
  // Drops the stop still waiting from an earlier call. With calls of 3 seconds at times 0 and 2,
  // the sparkle ends at 5 rather than being cut at 3.
  unschedule(kStopAnimationTimer);
  winner_->resetSystem();
  scheduleOnce([this](float) { winner_->stopSystem(); }, seconds, kStopAnimationTimer);
}

void TPSeat::addAnnotation(const std::string& frameName) {
  // A seat has at most one annotation. The old one goes even when the new frame can't be found,
  // which leaves the seat with none.
  removeAnnotation();
  annotation_ = engine::Sprite::createWithSpriteFrameName(frameName);
  if (!annotation_) return;
  annotation_->setPosition(getCardsCenter());
  addChild(annotation_, kAnnotationZ);
}

void TPSeat::removeAnnotation() {
  if (annotation_) annotation_->removeFromParent();
  annotation_ = nullptr;
}

void TPSeat::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  avatar_->setOpacity(opacity);
  emptySeat_->setOpacity(opacity);
  nameLabel_->setOpacity(opacity);
  statusBubble_->setOpacity(opacity);
  statusLabel_->setOpacity(opacity);
  if (chipsBackground_) chipsBackground_->setOpacity(opacity);
  if (chipsLabel_) chipsLabel_->setOpacity(opacity);
  if (chipsIcon_) chipsIcon_->setOpacity(opacity);
  // Cards added later pick up the same value through getOpacity() in addCardPicture().
  for (const CardGroup& group : groups_) {
    for (const auto& card : group) card->setOpacity(opacity);
  }
}

// Cards.

TPCard* TPSeat::addCardPicture(Card* card, int group) {
  TPCard* picture = TPCard::create(card, getCardStyle());
  if (!picture) return nullptr;
  picture->setOpacity(getOpacity());
  picture->setAnchorPoint(getCardAnchor());
  addChild(picture, kCardZ);
  // `group` must be an existing index, as it isn't checked. The picture is now held both by the
  // seat as its child and by its group, so taking a card away means removing it from both.
  groups_[group].emplace_back(picture);
  return picture;
}

void TPSeat::showCards(int count) {
  if (cardsOpen_) {
    engine::log(engine::LogLevel::Error, "assertion failed: %s", "showCards");
    return;
  }
  removeCards();
  // A closed hand is known only by its size, so each picture carries the same ace of hearts as a
  // dummy. spec() on such a hand lists those dummies. A count of zero or less leaves the hand
  // empty.
  for (int i = 0; i < count; ++i) addCardPicture(Card::create("Ah"), 0);
  resetPositions();
  arrangeCards(0.5f);
}

void TPSeat::showCards(const std::string& hand) {
  removeCards();
  std::vector<CardList> read = Card::readGroups(hand);
  // More groups than a hand holds: the rest join the last one kept.
  while (read.size() > kMaxGroups) {
    // With eight groups, the eighth is first appended to the seventh, then both to the sixth, so
    // the cards keep their order.
    CardList extra = std::move(read.back());
    read.pop_back();
    read.back().insert(read.back().end(), extra.begin(), extra.end());
  }
  // For an empty hand the single empty group left by removeCards() stays, because groups_ must
  // never be left without one.
  if (!read.empty()) groups_.assign(read.size(), {});
  for (size_t g = 0; g < read.size(); ++g) {
    for (const auto& card : read[g]) {
      TPCard* picture = addCardPicture(card.get(), static_cast<int>(g));
      // Opened at once, the card already agrees with the seat when arrangeCards() compares them,
      // so no delayed turn is queued.
      if (picture && cardsOpen_) picture->open();
    }
  }
  // Stacks all cards on the centre, from where arrangeCards() spreads them into the fan over half
  // a second.
  resetPositions();
  arrangeCards(0.5f);
}

void TPSeat::setCardsOpen(bool open) {
  // The flag also selects card style, centre and spacing, but this method doesn't lay the hand out
  // again; the caller does that with arrangeCards().
  cardsOpen_ = open;
  for (const CardGroup& group : groups_) {
    for (const auto& card : group) open ? card->open() : card->close();
  }
}

void TPSeat::removeCards() {
  for (const CardGroup& group : groups_) {
    // Taken off the seat while the groups still hold them, so no pointer in the loop goes stale.
    for (const auto& card : group) card->removeFromParent();
  }
  groups_.assign(1, {});
}

int TPSeat::numCards() const {
  size_t count = 0;
  for (const CardGroup& group : groups_) count += group.size();
  return static_cast<int>(count);
}

std::string TPSeat::spec() const {
  std::vector<CardList> groups;
  for (const CardGroup& group : groups_) {
    CardList& list = groups.emplace_back();
    for (const auto& card : group) list.emplace_back(card->getCard());
  }
  return Card::writeGroups(groups);
}

int TPSeat::countSelected() const {
  int count = 0;
  for (const CardGroup& group : groups_) {
    count += static_cast<int>(std::count_if(group.begin(), group.end(), [](const auto& c) { return c->isSelected(); }));
  }
  return count;
}

// Returns the first selected card in hand order, whereas removeSelectedCard() searches from the
// end. The two mean the same card only while exactly one is selected.
TPCard* TPSeat::getSelectedCard() const {
  for (const CardGroup& group : groups_) {
    for (const auto& card : group) {
      if (card->isSelected()) return card.get();
    }
  }
  return nullptr;
}

void TPSeat::resetPositions() {
  const Vec2 anchor = getCardAnchor();
  const Vec2 centre = getCardsCenter();
  for (const CardGroup& group : groups_) {
    for (const auto& card : group) {
      card->setAnchorPoint(anchor);
      const float height = card->getContentSize().height * card->getScaleY();
      // Puts the card's middle, not its anchor, on the centre. With an anchor at 0.01 and a height
      // of 100, the anchor goes 49 below the centre.
      card->setPosition(centre.x, centre.y - (0.5f - anchor.y) * height);
      card->setVisible(true);
    }
  }
}

void TPSeat::matchOpenState(TPCard* card, float seconds) {
  if (card->isOpen() == cardsOpen_) return;
  // The delayed step may run after the card has left the hand, so it holds its own reference. It
  // also uses the open state as it was when queued, not as it is when it fires.
  engine::RefPtr<TPCard> keep(card);
  const bool open = cardsOpen_;
  auto apply = [keep, open] { open ? keep->open() : keep->close(); };
  if (seconds <= 0) {
    apply();
  } else {
    card->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(apply)));
  }
}

// The given picture never joins the hand: a new one is made for the same card in group 0. If the
// styles match, it replaces the given one on the spot and slides into the fan. Otherwise the given
// one flies over and shrinks or grows, while the new one waits hidden.
void TPSeat::addCard(TPCard* card, float seconds) {
  if (!card) return;
  const TPCardStyle style = getCardStyle();
  engine::Node* from = card->getParent();
  const Vec2 world = from ? from->convertToWorldSpace(card->getPosition()) : card->getPosition();
  if (card->getStyle() == style) {
    TPCard* picture = addCardPicture(card->getCard(), 0);
    if (!picture) return;
    picture->setScale(card->getScaleX(), card->getScaleY());
    // Where the given picture's anchor was, with the seat's card anchor.
    const engine::Size size = picture->getContentSize();
    // The two pictures may have different anchors. From an anchor at mid-height to one at 0.01, on
    // an unscaled card 100 high, the shift is -49, so the new picture covers the old without a
    // jump.
    const Vec2 anchorShift((getCardAnchor().x - card->getAnchorPoint().x) * size.width * card->getScaleX(),
                           (getCardAnchor().y - card->getAnchorPoint().y) * size.height * card->getScaleY());
    picture->setPosition(convertToNodeSpace(world) + anchorShift);
    if (card->isOpen()) picture->open();
    card->removeFromParent();
    arrangeCards(seconds);
    return;
  }
  // A timer left from an earlier card would call arrangeCards(), which makes every card visible,
  // and so reveal the new picture while its flight is still under way.
  unschedule(kArrangeTimer);
  TPCard* picture = addCardPicture(card->getCard(), 0);
  if (picture) {
    picture->setVisible(false);
    picture->setPosition(getCardsCenter());
  }
  // MoveTo works in the space of the flying card's own parent, so the seat's centre is converted
  // into that space.
  const Vec2 target = from ? from->convertToNodeSpace(convertToWorldSpace(getCardsCenter())) : getCardsCenter();
  const float scale = TPCard::getSize(style).width / card->getContentSize().width;
  card->stopAllActions();
  card->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::EaseOut::create(engine::MoveTo::create(seconds, target), 2),
                            engine::ScaleTo::create(seconds, scale)),
      engine::Hide::create(), engine::DelayTime::create(0.2f), engine::RemoveSelf::create()));
  // Fires as the flight ends: the flying picture hides and the waiting one appears in its place in
  // the fan.
  scheduleOnce([this](float) { arrangeCards(0); }, seconds, kArrangeTimer);
}

// The card leaves groups_ at once, so numCards() no longer counts it while it is still flying. An
// index out of range changes nothing.
void TPSeat::internalRemoveCard(int group, int index, const Vec2& target, float seconds, float scale) {
  if (group < 0 || group >= static_cast<int>(groups_.size())) return;
  CardGroup& cards = groups_[group];
  if (index < 0 || index >= static_cast<int>(cards.size())) return;
  engine::RefPtr<TPCard> card = cards[index];
  cards.erase(cards.begin() + index);
  // This may erase the emptied group, so `cards` must not be used after it, and group indexes held
  // by a caller may have shifted.
  mergeEmpty();
  arrangeCards(0.2f);

  card->stopAllActions();
  const engine::Size size = card->getContentSize();
  // Measured while the old anchor still applies, so that moving the anchor to the middle doesn't
  // make a rotated or scaled card jump.
  const Vec2 centre = convertToNodeSpace(card->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
  card->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  card->setPosition(centre);
  engine::Vector<engine::FiniteTimeAction*> flight;
  if (card->getRotation() != 0) flight.pushBack(easeOut(engine::RotateTo::create(seconds, 0)));
  flight.pushBack(easeOut(engine::MoveTo::create(seconds, convertToNodeSpace(target))));
  flight.pushBack(easeOut(engine::ScaleTo::create(seconds, scale)));
  card->runAction(engine::Sequence::create(engine::Spawn::create(flight), engine::RemoveSelf::create()));
}

void TPSeat::removeSelectedCard(const Vec2& target, float seconds, float scale) {
  for (int g = static_cast<int>(groups_.size()) - 1; g >= 0; --g) {
    for (int i = static_cast<int>(groups_[g].size()) - 1; i >= 0; --i) {
      if (groups_[g][i]->isSelected()) {
        internalRemoveCard(g, i, target, seconds, scale);
        return;
      }
    }
  }
}

void TPSeat::removeAnyCard(const Vec2& target, float seconds, float scale) {
  // Picks a filled group first and then a card in it, so cards in small groups go more often: with
  // groups of 1 and 9, the lone card has a chance of 1/2 and each other one 1/18. The early return
  // also keeps size() - 1 from wrapping round at zero.
  std::vector<int> filled;
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (!groups_[g].empty()) filled.push_back(static_cast<int>(g));
  }
  if (filled.empty()) return;
  auto& random = engine::randomEngine();
  const int group = filled[std::uniform_int_distribution<size_t>(0, filled.size() - 1)(random)];
  const int index = static_cast<int>(std::uniform_int_distribution<size_t>(0, groups_[group].size() - 1)(random));
  internalRemoveCard(group, index, target, seconds, scale);
}

void TPSeat::mergeEmpty() {
  std::erase_if(groups_, [](const CardGroup& group) { return group.empty(); });
  if (groups_.empty()) groups_.emplace_back();
}

void TPSeat::groupSelected() {
  // The limit is tested before anything moves, so with six groups nothing happens, even if the
  // selection would have emptied one of them.
  if (groups_.size() >= kMaxGroups) return;
  CardGroup taken;
  for (CardGroup& group : groups_) {
    for (const auto& card : group) {
      if (card->isSelected()) taken.push_back(card);
    }
    std::erase_if(group, [](const auto& card) { return card->isSelected(); });
  }
  if (taken.empty()) return;
  // mergeEmpty() won't do here: when all cards are selected it would keep an empty group in front
  // of the new one. groups_ may be empty until the push_back below.
  std::erase_if(groups_, [](const CardGroup& group) { return group.empty(); });
  // Rising orders make later cards of the new group draw over earlier ones, whatever order they
  // were added to the seat in.
  int z = kCardZ;
  for (const auto& card : taken) {
    card->setLocalZOrder(z++);
    card->setSelected(false);
  }
  if (selectionChangedCallback) selectionChangedCallback(countSelected());
  groups_.push_back(std::move(taken));
  arrangeCards(0.2f);
}

void TPSeat::sort() {
  // Wild cards come first, then suits, and within a suit the ace counts as 1, so K, A, 2 becomes
  // A, 2, K. Cards never change group, and equal ones keep their order.
  auto key = [](const TPCard* card) {
    const Card* model = card->getCard();
    if (model->isWild()) return std::pair(-1, 0);
    const int rank = model->getValue() == 14 ? 1 : model->getValue();
    return std::pair(static_cast<int>(model->getSuit()), rank);
  };
  for (CardGroup& group : groups_) {
    std::stable_sort(group.begin(), group.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  }
  arrangeCards(0.2f);
}

// Layout.

TPCardStyle TPSeat::getCardStyle() const {
  return cardsOpen_ ? TPCardStyle::Normal : TPCardStyle::Small;
}

Vec2 TPSeat::getCardsCenter() const {
  return cardsOpen_ ? Vec2(getContentSize().width / 2, getContentSize().height / 2) : Vec2(120, 30);
}

float TPSeat::getCardSpacing() const {
  if (cardsOpen_) return 24;
  // The steps shrink as the hand grows to keep the fan narrow: 4 cards span 3 * 8 = 24, 5 span 20,
  // 9 span 24.
  const int n = numCards();
  return n <= 4 ? 8 : n <= 8 ? 5 : 3;
}

float TPSeat::getCardRotation() const {
  // The whole fan covers 45 degrees with 4 cards, 32 with 5 and 16 with 9.
  const int n = numCards();
  return n <= 4 ? 15 : n <= 8 ? 8 : 2;
}

void TPSeat::arrangeCards(float seconds) {
  const int n = numCards();
  if (n == 0) return;
  const Vec2 c = getCardsCenter();
  const Vec2 a = getCardAnchor();
  const float h = TPCard::getSize(getCardStyle()).height;
  const float y = c.y - (0.5f - a.y) * h;
  // Three closed cards give a fan of 30 and a width of 16: they turn by -15, 0 and 15 degrees and
  // stand at -8, 0 and 8 from the centre. `i` runs on across groups, so they form one even fan. A
  // single card is handled apart, as n - 1 would divide by zero.
  const float fan = (n - 1) * getCardRotation();
  const float width = (n - 1) * getCardSpacing();
  int i = 0;
  for (const CardGroup& group : groups_) {
    for (const auto& card : group) {
      const float rotation = n == 1 ? 0 : -fan / 2 + i * fan / (n - 1);
      const Vec2 place = n == 1 ? Vec2(c.x, y) : Vec2(c.x - width / 2 + i * width / (n - 1), y);
      // Also cancels a turn still queued by matchOpenState(), which is why that is called again
      // below, after this line.
      card->stopAllActions();
      card->setVisible(true);
      if (seconds <= 0) {
        card->setRotation(rotation);
        card->setPosition(place);
        card->setScale(1);
      } else {
        card->runAction(engine::Spawn::create(easeOut(engine::RotateTo::create(seconds, rotation)),
                                              easeOut(engine::MoveTo::create(seconds, place))));
        if (card->getScaleX() != 1 || card->getScaleY() != 1) {
          card->runAction(easeOut(engine::ScaleTo::create(seconds, 1)));
        }
      }
      matchOpenState(card.get(), seconds);
      ++i;
    }
  }
}

// Touches.

bool TPSeat::cardContains(const TPCard* card, const Vec2& worldPoint) {
  // In the card's own space its rotation and scale are already accounted for, so a plain rectangle
  // test is enough.
  const Vec2 p = card->convertToNodeSpace(worldPoint);
  const engine::Size size = card->getContentSize();
  return card->isVisible() && p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

TPCard* TPSeat::cardAt(const Vec2& worldPoint) const {
  // Runs backwards because later cards lie over earlier ones in the fan.
  for (auto g = groups_.rbegin(); g != groups_.rend(); ++g) {
    for (auto card = g->rbegin(); card != g->rend(); ++card) {
      if (cardContains(card->get(), worldPoint)) return card->get();
    }
  }
  return nullptr;
}

bool TPSeat::touchBegan(engine::Touch* touch, engine::Event*) {
  // Claims the touch only when it starts on a card and taps are allowed. As the listener swallows
  // what it claims, all other touches pass on to whatever lies below.
  tapTracking_ = tapsAllowed_ && cardAt(touch->getLocation());
  return tapTracking_;
}

void TPSeat::touchMoved(engine::Touch*, engine::Event*) {}

void TPSeat::touchEnded(engine::Touch* touch, engine::Event*) {
  if (!tapTracking_) return;
  tapTracking_ = false;
  // The finger must also lift over a card, though not necessarily the one it started on.
  if (cardAt(touch->getLocation()) && cardsTappedCallback) cardsTappedCallback();
}

void TPSeat::touchCancelled(engine::Touch*, engine::Event*) {
  tapTracking_ = false;
}

void TPSeat::onEnter() {
  Node::onEnter();
  // A new listener is made on each entry and dropped in onExit(), so the two must stay paired. Its
  // callbacks call the virtual touch methods, so a subclass's overrides receive the touches.
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return touchBegan(t, e); };
  touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { touchMoved(t, e); };
  touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { touchEnded(t, e); };
  touchListener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { touchCancelled(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void TPSeat::onExit() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  touchListener_.reset();
  Node::onExit();
}
