/*
 * Builds the roulette screen and passes calls between its parts and its owner. init creates the
 * parts in an order where each is placed from the bounds of earlier ones, then wire links board
 * and selector to the owner's callbacks. placingAllowed_ decides whether a chosen chip reaches the
 * board and whether DONE is reported. Calls about players take server seats, which localSeat turns
 * into positions on the screen relative to focusSeat_. spin starts the wheel at once and records
 * the number when its time is up.
 */
#include "roulette/RRTable.h"

#include <algorithm>

#include "core/Position.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/MoveTo.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "roulette/RRBetButtons.h"
#include "roulette/RRBoard.h"
#include "roulette/RRLabel.h"
#include "roulette/RRResults.h"
#include "roulette/RRWheel.h"
#include "table/TPSeat.h"

using engine::Vec2;

namespace {

constexpr int kBackgroundZ = -1;
// Dims a seat nobody sits in; sitPlayer raises it to 255.
constexpr int kSeatOpacity = 155;

engine::FiniteTimeAction* slideTo(float x, float y) {
  return engine::EaseExponentialOut::create(engine::MoveTo::create(RRTable::kSlideSeconds, Vec2(x, y)));
}

}  // namespace

RRTable* RRTable::create(RouletteGametype type) {
  return engine::create<RRTable>(type);
}

bool RRTable::init(RouletteGametype type) {
  if (!Layer::init()) return false;
  type_ = type;
  size_ = engine::Director::getInstance()->getWinSize();
  // The order matters: the DONE button is placed from the first seat, and the panels and seats
  // must stand before placeSelector measures the gap between them.
  if (!buildBackground() || !buildContainer() || !buildPanelsAndSeats() || !buildDoneButton()) {
    engine::log(engine::LogLevel::Error, "RRTable: the roulette art is missing");
    return false;
  }
  placeSelector();
  bottomMessage_ = engine::Label::createWithSystemFont("WAITING FOR OTHERS TO FINISH", "Helvetica-Bold", 24);
  bottomMessage_->setName("roulette_waiting");
  const engine::Rect seat = seats_[0]->getBoundingBox();
  Position::position(bottomMessage_, seat.getMaxX() + 20, seat.getMidY(), 0, 0.5f);
  bottomMessage_->setVisible(false);
  addChild(bottomMessage_);
  setAllowPlacingBets(false);
  wire();
  // Comes after wire and all the building, since it goes through the seats, the button, the
  // selector and the board.
  reset();
  return true;
}

bool RRTable::buildBackground() {
  background_ = engine::Sprite::create("roulette/roulette_bg.jpg");
  if (!background_) return false;
  const engine::Size picture = background_->getContentSize();
  // Each axis is stretched on its own and never shrunk, so a picture wider than the window keeps
  // the spare width that the slide uses.
  if (picture.width < size_.width) background_->setScaleX(size_.width / picture.width);
  if (picture.height < size_.height) background_->setScaleY(size_.height / picture.height);
  addChild(background_, kBackgroundZ);
  Position::position(background_, 0, size_.height / 2, 0, 0.5f);
  backgroundLeftX_ = background_->getPositionX();
  // The picture is aligned to the left edge and then to the right to read both x positions for
  // slide. A picture 1200 wide in a window of 1024 has 176 between them.
  Position::position(background_, size_.width, size_.height / 2, 1, 0.5f);
  backgroundRightX_ = background_->getPositionX();
  return true;
}

bool RRTable::buildContainer() {
  container_ = engine::Node::create();
  wheel_ = RRWheel::create(type_);
  results_ = RRResults::create(type_);
  board_ = RRBoard::create(type_);
  if (!wheel_ || !results_ || !board_) return false;
  container_->setPosition(0, 0);
  addChild(container_);
  // Names for scripts and tests.
  wheel_->setName("roulette_wheel");
  results_->setName("roulette_results");
  board_->setName("roulette_board");
  container_->addChild(wheel_);
  container_->addChild(results_);
  container_->addChild(board_);

  // Scaled before it is measured, because the results strip and then the board are placed from the
  // wheel's bounds.
  wheel_->setScale(1.1f);
  Position::position(wheel_, 0, size_.height / 2, 0, 0.5f);
  Position::shift(wheel_, 20, -20);
  const engine::Rect wheel = wheel_->getBoundingBox();
  Position::position(results_, wheel.getMaxX(), wheel.getMidY(), 0, 0.5f);
  Position::shift(results_, 30, 0);
  Position::position(board_, results_->getBoundingBox().getMaxX(), 0, 0, 0);
  Position::shift(board_, 20, 135);
  // Replaces the vertical position set above: the strip now stands level with the board's lower
  // edge, which is known only here.
  Position::positionY(results_, board_->getBoundingBox().getMinY(), 0);
  board_->setHole(Vec2(-100, size_.height + 50));
  return true;
}

bool RRTable::buildPanelsAndSeats() {
  selector_ = RRBetButtons::create();
  totalBet_ = RRLabel::create();
  totalWin_ = RRLabel::create();
  if (!selector_ || !totalBet_ || !totalWin_) return false;
  selector_->setName("roulette_chips");
  selector_->setToggleMode(true);
  selector_->setSpacing(15);
  // Laid out here so that placeSelector can read the final width.
  selector_->layout();
  addChild(selector_);

  totalBet_->setLabelString("TOTAL BET");
  totalBet_->setMainString("0");
  totalWin_->setLabelString("TOTAL WIN");
  totalWin_->setMainString("0");
  addChild(totalBet_);
  addChild(totalWin_);
  Position::position(totalWin_, size_.width - 20, 50, 1, 0);
  const engine::Rect win = totalWin_->getBoundingBox();
  Position::position(totalBet_, win.getMinX() - 20, win.getMinY(), 1, 0);
  // Remembered because placePanels moves this panel in a narrow window and has to bring it back.
  totalBetHome_ = totalBet_->getPosition();

  for (int local = 0; local < kSeats; ++local) {
    TPSeat* seat = TPSeat::create();
    if (!seat) return false;
    seat->setScale(0.8f);
    seat->setOpacity(kSeatOpacity);
    seat->setNameVisible(false);
    seat->setChipsLayout(TPChipsLayout::Inside);
    seat->setChipsVisible(true);
    seats_[static_cast<size_t>(local)] = seat;
    addChild(seat);
  }
  Position::position(seats_[4], size_.width - 20, size_.height - 10, 1, 1);
  // Runs downwards because each seat is placed 20 to the left of the one after it, starting from
  // seat 4 in the top right corner. Seat 0 stands apart at the bottom left.
  for (int local = 3; local >= 1; --local) {
    const engine::Rect next = seats_[static_cast<size_t>(local) + 1]->getBoundingBox();
    Position::position(seats_[static_cast<size_t>(local)], next.getMinX() - 20, next.getMidY(), 1, 0.5f);
  }
  Position::position(seats_[0], 10, 10, 0, 0);
  return true;
}

void RRTable::placeSelector() {
  const float left = seats_[0]->getBoundingBox().getMaxX() + 10;
  float right = totalBet_->getBoundingBox().getMinX() - 10;
  const engine::Size selector = selector_->getContentSize();
  // With left at 300 and right at 700 a selector 450 wide does not fit in the 400 between them.
  // The table is then narrow: TOTAL BET takes the place of TOTAL WIN during betting, so the
  // selector is centred in the room up to TOTAL WIN.
  if (selector.width > right - left) {
    narrow_ = true;
    right = totalWin_->getBoundingBox().getMinX();
  }
  Position::position(selector_, (left + right) / 2, seats_[0]->getBoundingBox().getMidY(), 0.5f, 0.5f);
  Position::shift(selector_, 0, -5);
}

bool RRTable::buildDoneButton() {
  engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("rr_done_normal.png");
  engine::Sprite* clicked = engine::Sprite::createWithSpriteFrameName("rr_done_clicked.png");
  engine::Label* text = engine::Label::createWithBMFont("fonts/din_32.fnt", "DONE");
  if (!normal || !clicked || !text) return false;
  doneButton_ = engine::MenuItemSprite::create(normal, clicked, [this](engine::Ref*) { doneClicked(); });
  doneButton_->setName("roulette_done");
  const engine::Size button = doneButton_->getContentSize();
  text->setColor(engine::Color3B::BLACK);
  text->setAnchorPoint(Vec2(0.5f, 1));
  text->setPosition(button.width / 2, button.height - 30);
  doneButton_->addChild(text);
  const engine::Rect seat = seats_[0]->getBoundingBox();
  Position::position(doneButton_, seat.getMidX() + 10, seat.getMaxY() - 20, 0.5f, 0);
  engine::Menu* menu = engine::Menu::create({doneButton_});
  // With the menu at the origin, the button's position, worked out from the seat's bounds, holds
  // in the table's coordinates.
  menu->setPosition(0, 0);
  addChild(menu);
  return true;
}

// The lambdas look up the owner's callbacks when they run, so these can be set after create or
// left empty. A request for chips is granted when nobody has set onChipsRequest.
void RRTable::wire() {
  board_->onChipsRequest = [this](int64_t amount) { return onChipsRequest ? onChipsRequest(amount) : true; };
  board_->onSpotBetChanged = [this](int spot, int64_t amount) {
    if (onBetChanged) onBetChanged(spot, amount);
  };
  // The selector is disabled as a drag begins but hidden only once the chip moves, so a mere touch
  // does not make it flicker.
  board_->onDragBegan = [this] { selector_->setEnabled(false); };
  board_->onDragMoved = [this] { selector_->setVisible(false); };
  board_->onDragEnded = [this] {
    // The buttons may have been hidden during the drag, and its end must not bring the selector
    // back.
    if (!buttonsVisible_) return;
    selector_->setEnabled(true);
    selector_->setVisible(true);
  };
  selector_->onBetSelected = [this](int64_t amount) {
    // A choice made while betting is closed is not lost: setAllowPlacingBets reads the selector's
    // current bet when betting opens.
    if (placingAllowed_) board_->setUserBetAmount(amount);
  };
  selector_->onClear = [this] {
    if (onBetCleared) onBetCleared();
  };
  selector_->onRepeat = [this] {
    if (onBetRepeat) onBetRepeat();
  };
}

// The container and the background usually travel different distances in the same time.
void RRTable::slide(float containerX, float backgroundX) {
  container_->runAction(slideTo(containerX, 0));
  background_->runAction(slideTo(backgroundX, background_->getPositionY()));
}

void RRTable::focusOnBoard() {
  // An earlier slide has to end first, or two moves would pull the same nodes to different places.
  container_->stopAllActions();
  background_->stopAllActions();
  // These bounds are in the container's coordinates, so they do not change while it slides. With a
  // right edge of 1300 and a window of 1024, the container goes to 1024 - 1320 = -296; a board
  // that already fits causes no slide.
  const float right = board_->getBoundingBox().getMaxX() + 20;
  if (right > size_.width) slide(size_.width - right, backgroundRightX_);
}

void RRTable::focusOnWheel() {
  container_->stopAllActions();
  background_->stopAllActions();
  // Also true in the middle of a slide to the board, which is then turned back from where it
  // stopped.
  if (container_->getPositionX() < 0) slide(0, backgroundLeftX_);
}

// In a narrow window the two panels share one place: TOTAL BET stands there during betting and
// TOTAL WIN otherwise.
void RRTable::placePanels() {
  if (!narrow_) return;
  totalWin_->setVisible(!placingAllowed_);
  totalBet_->setPosition(placingAllowed_ ? totalWin_->getPosition() : totalBetHome_);
}

void RRTable::setAllowPlacingBets(bool allow) {
  placingAllowed_ = allow;
  // An amount of 0 leaves the board without a chip to place while betting is closed.
  board_->setUserBetAmount(allow ? selector_->getCurrentBet() : 0);
  placePanels();
}

void RRTable::setMinBet(int64_t bet) {
  selector_->setMinBet(bet);
  // Applies the present state again so that the board takes over the selector's current bet, which
  // may have changed with the minimum.
  setAllowPlacingBets(placingAllowed_);
}

int64_t RRTable::getMinBet() const {
  return selector_->getMinBet();
}

void RRTable::setButtonsVisible(bool visible) {
  // Kept for the end of a drag, which shows the selector again only if the buttons are meant to be
  // visible.
  buttonsVisible_ = visible;
  doneButton_->setVisible(visible);
  selector_->setVisible(visible);
  selector_->setEnabled(visible);
}

void RRTable::setBottomMsgVisible(bool visible) {
  bottomMessage_->setVisible(visible);
}

void RRTable::clearResults() {
  results_->clear();
}

void RRTable::addResult(int n) {
  results_->addNumber(n);
}

void RRTable::spin(int n, float seconds) {
  wheel_->spin(n, seconds);
  board_->clearHighlight();
  results_->stopBlinking();
  // The number joins the strip and lights up on the board after the given time, so the result is
  // not given away while the wheel turns.
  scheduleOnce(
      [this, n](float) {
        results_->addNumber(n);
        board_->highlightNumber(n);
      },
      seconds, kShowNumberTimer);
}

int64_t RRTable::computeWinnings(int n) const {
  return board_->getWinnings(n);
}

void RRTable::removeBetsExcept(int n, float seconds, bool alsoOthers) {
  board_->removeBetsExcept(n, seconds, alsoOthers);
}

void RRTable::placeOtherBet(int spot, int64_t amount) {
  board_->placeOtherBet(spot, amount);
}

void RRTable::placeMyBet(int spot, int64_t amount, bool playSound) {
  board_->placeMyBet(spot, amount, playSound);
}

int64_t RRTable::getTotalPlacedBet() const {
  return board_->getTotalPlacedBet();
}

// Placing or removing bets through this class does not refresh the panel, so the owner calls this
// once the bets have changed.
void RRTable::updateTotalBet() {
  totalBet_->setMainString(Utils::currency(static_cast<double>(board_->getTotalPlacedBet())));
}

void RRTable::setTotalWinningAmount(int64_t amount, float seconds) {
  // The panel's count speeds up, so its length is not the time given: 2 takes about 2 seconds, but
  // 8 about 4.
  totalWin_->setAmount(amount, seconds);
}

int RRTable::localSeat(int seat) const {
  if (focusSeat_ == -1) return seat;
  // With focus seat 3, seat 3 becomes 0, seat 4 becomes 1 and seat 1 becomes (1 - 3 + 5) % 5 = 3.
  // Adding kSeats keeps the sum from going negative for seats 0 to 4; other numbers must be kept
  // out by the caller, as seatOf does.
  return (seat - focusSeat_ + kSeats) % kSeats;
}

TPSeat* RRTable::seatOf(int seat) const {
  // Checked before the array is indexed. The seat methods rely on the null result to ignore a bad
  // number.
  if (seat < 0 || seat >= kSeats) return nullptr;
  return seats_[static_cast<size_t>(localSeat(seat))];
}

void RRTable::sitPlayer(int seat, const std::string& name, const std::string& avatar) {
  engine::log("RRTable sitPlayer %d %s %s", seat, name.c_str(), avatar.c_str());
  TPSeat* view = seatOf(seat);
  if (!view) return;
  engine::log("RRTable ls=%d", localSeat(seat));
  view->sitPlayer(name, avatar);
  view->setOpacity(255);
}

void RRTable::leave(int seat) {
  if (TPSeat* view = seatOf(seat)) {
    view->openSeat();
    view->setOpacity(kSeatOpacity);
  }
}

std::string RRTable::getPlayerName(int seat) const {
  const TPSeat* view = seatOf(seat);
  return view ? view->getPlayerName() : std::string();
}

std::string RRTable::getPlayerAvatar(int seat) const {
  const TPSeat* view = seatOf(seat);
  return view ? view->getPlayerAvatar() : std::string();
}

void RRTable::setChips(int seat, long long chips) {
  if (TPSeat* view = seatOf(seat)) view->setChips(chips);
}

void RRTable::winnerEffect(int seat, float seconds) {
  if (TPSeat* view = seatOf(seat)) view->showWinner(seconds);
}

void RRTable::startTimer(int seat, float seconds, float start) {
  if (TPSeat* view = seatOf(seat)) view->startTurn(seconds, start);
}

void RRTable::stopTimer(int seat) {
  if (TPSeat* view = seatOf(seat)) view->endTurn(true);
}

void RRTable::playerMessage(int seat, const std::string& text, float seconds, const engine::Color3B& colour) {
  TPSeat* view = seatOf(seat);
  if (!view) return;
  // The colour belongs to the seat's label and stays there, so it is set anew for each message.
  view->getStatusLabel()->setColor(colour);
  view->showMessage(text, seconds);
}

void RRTable::hideMessage(int seat) {
  if (TPSeat* view = seatOf(seat)) view->hideMessage();
}

bool RRTable::isSitting(int seat) const {
  const TPSeat* view = seatOf(seat);
  return view && !view->isOpen();
}

bool RRTable::checkFilter(int seat, TPSeatFilter filter) const {
  switch (filter) {
    case TPSeatFilter::Occupied:
      return isSitting(seat);
    case TPSeatFilter::Empty:
      // Both tests are needed: isSitting is also false for a number outside the range, which is
      // not an empty seat.
      return seatOf(seat) && !isSitting(seat);
    default:
      return seatOf(seat) != nullptr;
  }
}

void RRTable::setAllPlayersMessage(TPSeatFilter filter, const std::string& text, float seconds,
                                   const engine::Color3B& colour) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (checkFilter(seat, filter)) playerMessage(seat, text, seconds, colour);
  }
}

void RRTable::hideAllPlayersMessages(TPSeatFilter filter) {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (checkFilter(seat, filter)) hideMessage(seat);
  }
}

// Turns the seats so that the given one becomes local seat 0. The views stay where they are and
// their contents move, so everything is read under the old mapping before any view is written.
// Name, avatar, chips and message are what is carried over.
void RRTable::setFocusSeat(int seat) {
  engine::log("setFocusSeat %d", seat);
  if (seat < 0 || seat >= kSeats) return;
  struct Player {
    std::string name, avatar, message;
    long long chips = 0;
  };
  std::array<Player, kSeats> players;
  for (int i = 0; i < kSeats; ++i) {
    const TPSeat* view = seatOf(i);
    Player& player = players[static_cast<size_t>(i)];
    // The name stays empty for an open seat, which is how the second pass knows not to seat
    // anyone.
    if (!view->isOpen()) player.name = view->getPlayerName();
    player.avatar = view->getPlayerAvatar();
    player.chips = view->getChips();
    player.message = view->getMessage();
  }
  // From here on seatOf gives the new places. Changing this before the first loop ends would mix
  // up the players.
  focusSeat_ = seat;
  for (int i = 0; i < kSeats; ++i) {
    const Player& player = players[static_cast<size_t>(i)];
    TPSeat* view = seatOf(i);
    view->openSeat();
    view->setOpacity(kSeatOpacity);
    if (!player.name.empty()) {
      sitPlayer(i, player.name, player.avatar);
      setChips(i, player.chips);
    }
    if (!player.message.empty()) {
      // The colour and remaining time of the old message are not known here, so it comes back in
      // yellow and stays until it is hidden.
      playerMessage(i, player.message, -1, engine::Color3B(255, 255, 0));
    } else {
      hideMessage(i);
    }
  }
}

// Opens all seats and closes betting, but keeps the focus seat and the recent numbers.
void RRTable::reset() {
  for (TPSeat* seat : seats_) {
    seat->openSeat();
    seat->hideMessage();
  }
  setButtonsVisible(false);
  setAllowPlacingBets(false);
}

void RRTable::doneClicked() {
  // The button may be visible while betting is closed; a click then does nothing. Closing the
  // betting after a click is left to the owner.
  if (placingAllowed_ && onBetDone) onBetDone();
}
