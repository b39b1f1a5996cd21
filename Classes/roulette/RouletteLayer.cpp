/*
 * Drives the roulette table from the server's packets and turns the player's chips into bets. A
 * control RESET builds the table and hooks up its callbacks; roulette packets that arrive before
 * that are dropped. Bet changes queue up in pendingBets_, which a timer flushes, while other
 * messages are built in the shared reply_. chipsOnTable_ is what the player gets back on leaving:
 * the stakes during betting, the computed winnings after a spin, and 0 once the server has settled
 * the round. onSpin stores the winning number and the stakes, which onResults and a later repeat
 * rely on.
 */
#include "roulette/RouletteLayer.h"

#include <numeric>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Dialogs.h"
#include "lobby/MenuLayerSide.h"
#include "roulette/RRBetButtons.h"
#include "roulette/RRBoard.h"
#include "roulette/RRTable.h"
#include "roulette/RRWheel.h"
#include "table/TableSound.h"
#include "ui/QVEffects.h"

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RoulettePacket;

namespace {

constexpr int kMenuZ = 1;
constexpr int kSideMenuZ = 1010;
// Seconds before the end of betting at which the last call sounds.
constexpr float kLastCallLead = 6;
constexpr float kLastCallAfter = 8;  // rounds longer than this get the last call

}  // namespace

RouletteLayer* RouletteLayer::create(const std::string& url) {
  return engine::create<RouletteLayer>(url);
}

bool RouletteLayer::init(const std::string& url) {
  if (!TPNetworkLayer::init(url)) return false;
  chipsOnTable_ = 0;
  setAutoRecover(0);

  engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("blue_menu_normal.png");
  engine::Sprite* clicked = engine::Sprite::createWithSpriteFrameName("blue_menu_clicked.png");
  // Without either sprite frame the screen goes on with no menu button.
  if (normal && clicked) {
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, clicked, [this](engine::Ref*) { openMenu(); });
    Position::window(item, 0, 100, 0, 1);
    Position::shift(item, 10, -10);
    item->setName("roulette_menu");
    engine::Menu* menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu, kMenuZ);
    menuButton_ = item;
  }
  // Set once here: flushes clear only the bet list, so the command stays in place for every later
  // send.
  pendingBets_.mutable_roulette()->set_command(RoulettePacket::BET);
  schedule([this](float dt) { sendBets(dt); }, kSendInterval, kSendTimer);
  return true;
}

void RouletteLayer::openMenu() {
  playTableSound("sound/click_soft.mp3");
  MenuLayerSide* side = MenuLayerSide::create(true, 4);
  if (!side) return;
  side->addPopupItem("icon_back.png", "BACK TO LOBBY", [this] { backToLobby(); });
  side->addItem(MENU_SIDE_VOLUME);
  side->addItem(MENU_SIDE_MUSIC);
  side->addItem(MENU_SIDE_GET_CHIPS);
  addChild(side, kSideMenuZ);
}

// Only the first successful call builds a table; a repeated RESET leaves it as it is. If creation
// fails, table_ stays null and the next RESET tries again.
void RouletteLayer::setup(const com::quorvinlabs::RouletteGametype& type) {
  if (table_) return;
  variant_ = type;
  table_ = RRTable::create(type);
  if (!table_) return;
  addChild(table_);
  table_->focusOnBoard();
  table_->onChipsRequest = [this](int64_t amount) { return chipsRequest(amount); };
  table_->onBetChanged = [this](int spot, int64_t amount) { onBetChanged(spot, amount); };
  table_->onBetCleared = [this] { onBetCleared(); };
  table_->onBetRepeat = [this] { onBetRepeat(); };
  table_->onBetDone = [this] { onBetDone(); };
  table_->reset();
}

void RouletteLayer::buyChips() {
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
}

// Moves chips between wallet and board: a positive amount is charged, a negative one credited, so
// -50 adds 50 coins. The result tells the table whether the charge went through.
bool RouletteLayer::chipsRequest(int64_t amount) {
  User* user = User::getInstance();
  if (amount < 0) {
    user->addCoins(-amount);
    return true;
  }
  // The charge is all or nothing. If 500 is asked for and only 300 could be taken, the 300 goes
  // back and the request is refused.
  const uint64_t taken = user->withdrawCoins(static_cast<uint64_t>(amount));
  if (taken < static_cast<uint64_t>(amount)) {
    user->addCoins(static_cast<int64_t>(taken));
    buyChips();
    return false;
  }
  return true;
}

// Runs from the timer and also directly when betting closes, so the elapsed time is ignored. The
// list is emptied after sending, or the next flush would send the same bets again.
void RouletteLayer::sendBets(float) {
  RoulettePacket* bets = pendingBets_.mutable_roulette();
  if (bets->bet_size() == 0) return;
  sendPacket(pendingBets_);
  bets->clear_bet();
}

// The two buttons exclude each other: with chips on the board only clearing is offered, and on an
// empty board only repeating, provided an earlier round left bets to repeat.
void RouletteLayer::updateRepeatAndClear() {
  RRBetButtons* selector = table_->getSelector();
  const bool placed = table_->getTotalPlacedBet() != 0;
  selector->setRepeatEnabled(!placed && !lastBets_.empty());
  selector->setClearEnabled(placed);
}

void RouletteLayer::onBetChanged(int spot, int64_t amount) {
  table_->updateTotalBet();
  updateRepeatAndClear();
  // Each change gets its own entry, so two changes on one spot between flushes go out as two
  // entries in the order they were made.
  RoulettePacket::SpotBet* bet = pendingBets_.mutable_roulette()->add_bet();
  bet->set_spot(spot);
  bet->set_amount(static_cast<uint64_t>(amount));
  // Taken afresh from the board's total rather than adjusted by the amount, so the refund cannot
  // drift from the stakes.
  chipsOnTable_ = table_->getTotalPlacedBet();
}

void RouletteLayer::sendCommand(RoulettePacket::Command command) {
  // reply_ still holds the previous message, whose bets or results would otherwise go out with
  // this command.
  reply_.Clear();
  reply_.mutable_roulette()->set_command(command);
  sendPacket(reply_);
}

void RouletteLayer::onBetCleared() {
  // The total must be read before the board is emptied, since it is the amount to refund.
  User::getInstance()->addCoins(table_->getTotalPlacedBet());
  table_->removeBetsExcept(-1, -1, false);
  table_->updateTotalBet();
  chipsOnTable_ = 0;
  updateRepeatAndClear();
  // Entries still waiting for the flush are of the stakes just cleared: sent after CLEAR_BET they
  // would bet again what the player took back.
  pendingBets_.mutable_roulette()->clear_bet();
  sendCommand(RoulettePacket::CLEAR_BET);
}

// Puts the stakes of the last spin back on the board, replacing whatever lies there, and sends
// them at once instead of through the queue.
void RouletteLayer::onBetRepeat() {
  const uint64_t sum = std::accumulate(lastBets_.begin(), lastBets_.end(), uint64_t{0},
                                       [](uint64_t total, const auto& bet) { return total + bet.second; });
  User* user = User::getInstance();
  const int64_t placed = table_->getTotalPlacedBet();
  // Chips already on the board count as money because they are refunded below. With 100 in the
  // wallet, 50 placed and 140 to repeat, 150 is enough and 10 remains; a repeat of 160 opens the
  // shop and changes nothing.
  if (user->getCoins() + static_cast<uint64_t>(placed) < sum) {
    buyChips();
    return;
  }
  // The server forgets the stakes on the board before it takes the repeated ones.
  const bool replacing = placed != 0 || pendingBets_.roulette().bet_size() > 0;
  // Queued entries belong to the stakes being replaced; left in the queue, they would be sent
  // after the repeat as further bets.
  pendingBets_.mutable_roulette()->clear_bet();
  // This has to come before the repeat is filled in below, because sendCommand builds its message
  // in the same reply_.
  if (replacing) sendCommand(RoulettePacket::CLEAR_BET);
  user->addCoins(placed);
  user->withdrawCoins(sum);
  table_->getBoard()->clearMyBets();
  reply_.Clear();
  RoulettePacket* repeat = reply_.mutable_roulette();
  repeat->set_command(RoulettePacket::BET);
  for (const auto& [spot, amount] : lastBets_) {
    RoulettePacket::SpotBet* bet = repeat->add_bet();
    bet->set_spot(spot);
    bet->set_amount(amount);
    table_->placeMyBet(spot, static_cast<int64_t>(amount), false);
  }
  table_->updateTotalBet();
  updateRepeatAndClear();
  chipsOnTable_ = table_->getTotalPlacedBet();
  sendPacket(reply_);
}

// Ends the betting for this player alone: the stakes stay on the board and the round's timers keep
// running.
void RouletteLayer::onBetDone() {
  table_->setAllowPlacingBets(false);
  table_->setButtonsVisible(false);
  table_->setBottomMsgVisible(true);
  sendCommand(RoulettePacket::BET_DONE);
}

void RouletteLayer::onPacket(const MessagePacket& packet) {
  if (packet.has_control()) {
    onControl(packet.control());
  } else if (packet.has_roulette() && table_) {
    onRoulette(packet.roulette());
  }
}

void RouletteLayer::onControl(const ControlPacket& control) {
  // RESET is handled ahead of the table check because it is the command that creates the table.
  if (control.command() == ControlPacket::RESET) {
    setup(control.roulette_game_type());
    return;
  }
  if (!table_) return;
  const int seat = control.seat();
  switch (control.command()) {
    case ControlPacket::NEW_PLAYER:
    case ControlPacket::SEAT: {
      if (seat < 0 || seat >= RRTable::kSeats) return;
      // The packet carries the player id as text, so the own id is converted for the comparison
      // that finds this player's seat.
      const std::string me = std::to_string(static_cast<long>(User::getInstance()->getUserId()));
      if (control.player().id() == me) {
        mySeat_ = seat;
        table_->setFocusSeat(seat);
      }
      table_->sitPlayer(seat, control.player().name(), control.player().avatar());
      break;
    }
    case ControlPacket::LEAVE:
      table_->leave(seat);
      break;
    case ControlPacket::ROUND_OVER:
      onRoundOver();
      break;
    default:
      break;
  }
}

// Clears the board and announces the next round, or offers chips when the wallet is below the
// minimum bet. A negative minimum is raised to 0 before the cast, which would otherwise make it a
// huge unsigned number that no wallet reaches.
void RouletteLayer::onRoundOver() {
  // Whatever is still on the board leaves it in both cases: stakes kept past the round would be
  // counted again by the next one.
  if (User::getInstance()->getCoins() < static_cast<uint64_t>(std::max<int64_t>(table_->getMinBet(), 0))) {
    table_->removeBetsExcept(-1, 1.0f, true);
    buyChips();
    return;
  }
  table_->hideAllPlayersMessages(TPSeatFilter::All);
  if (QVEffects* effects = QVEffects::getInstance()) effects->hideSnackbar();
  table_->removeBetsExcept(-1, 1.0f, true);
  unschedule(kLastCallTimer);
  unschedule(kNoMoreBetsTimer);
  playTableSound("roulette/sound/spin.mp3");
  snackbar("NEW ROUND", 2);
}

void RouletteLayer::onRoulette(const RoulettePacket& roulette) {
  switch (roulette.command()) {
    case RoulettePacket::NUMBERS: {
      engine::log("CLEAR");
      // The packet carries the whole history, so the old list is dropped first.
      table_->clearResults();
      for (int n : roulette.number()) {
        engine::log("ADD NUMBER");
        table_->addResult(n);
      }
      // The number history is answered with the size of the player's wallet.
      reply_.Clear();
      reply_.mutable_roulette()->set_command(RoulettePacket::CHIPS_UPDATE);
      reply_.mutable_roulette()->set_chips(User::getInstance()->getCoins());
      sendPacket(reply_);
      break;
    }
    case RoulettePacket::SPIN:
      onSpin(roulette);
      break;
    case RoulettePacket::BET:
      for (const RoulettePacket::SpotBet& bet : roulette.bet()) {
        // Other players' stakes are reduced to present or absent: 500 becomes 1, and 0 stays 0.
        table_->placeOtherBet(bet.spot(), bet.amount() == 0 ? 0 : 1);
      }
      break;
    case RoulettePacket::BET_DONE:
      onBettingClosed();
      break;
    case RoulettePacket::RESULTS:
      onResults(roulette);
      break;
    case RoulettePacket::NEW_ROUND:
      onNewRound(roulette);
      break;
    case RoulettePacket::CHIPS_UPDATE:
      for (const RoulettePacket::PlayerStatus& status : roulette.status()) table_->setChips(status.seat(), status.chips());
      break;
    default:
      break;
  }
}

void RouletteLayer::closeBetting() {
  table_->setBottomMsgVisible(false);
  table_->setAllowPlacingBets(false);
  table_->setButtonsVisible(false);
}

// Brings the table to the phase the server is in, which for someone joining may be the middle of a
// round: betting open, a spin under way, or a spin already decided.
void RouletteLayer::onNewRound(const RoulettePacket& p) {
  chipsOnTable_ = 0;
  // A round the server never settled for us leaves no stakes behind on the board.
  table_->removeBetsExcept(-1, -1, true);
  for (const RoulettePacket::PlayerStatus& status : p.status()) table_->setChips(status.seat(), status.chips());
  switch (p.state()) {
    case RoulettePacket::STATE_BETS: {
      table_->getWheel()->hideNumber();
      table_->focusOnBoard();
      table_->setMinBet(static_cast<int64_t>(p.min_bet()));
      table_->setAllowPlacingBets(true);
      table_->setButtonsVisible(true);
      table_->setBottomMsgVisible(false);
      table_->updateTotalBet();
      table_->setTotalWinningAmount(0, 0.5f);
      // A mySeat_ of -1 means no seat has been assigned yet, so there is no timer to show.
      if (mySeat_ != -1) table_->startTimer(mySeat_, static_cast<float>(p.duration()), 0);
      table_->getBoard()->clearHighlight();
      pendingBets_.mutable_roulette()->clear_bet();
      table_->getSelector()->setClearEnabled(false);
      table_->getSelector()->setRepeatEnabled(!lastBets_.empty());
      playTableSound("roulette/sound/voice_placebets.mp3");
      const float duration = static_cast<float>(p.duration());
      // A 15 s round gets the last call after 9 s; one of 8 s or less gets none.
      if (duration > kLastCallAfter) {
        scheduleOnce(
            [](float) {
              playTableSound("roulette/sound/spin.mp3");
              playTableSound("roulette/sound/voice_lastcall.mp3");
            },
            duration - kLastCallLead, kLastCallTimer);
      }
      // Closes betting locally when the time is up, even if the server's BET_DONE has not arrived.
      // Once this has run the timer is no longer scheduled, which is how onBettingClosed knows the
      // announcement was made.
      scheduleOnce(
          [this](float) {
            playTableSound("roulette/sound/voice_nobets.mp3");
            snackbar("NO MORE BETS", 2.5f);
            table_->setAllowPlacingBets(false);
            table_->setButtonsVisible(false);
            sendBets(0);  // the last chips go out before the server closes the round
          },
          duration, kNoMoreBetsTimer);
      break;
    }
    case RoulettePacket::STATE_WAIT_FOR_SPIN:
      snackbar("WAIT FOR CURRENT ROUND", 2);
      table_->focusOnWheel();
      closeBetting();
      // The wheel plays the current spin to its known number; the number is kept for onResults,
      // which clears the board by it.
      table_->spin(p.spin(), static_cast<float>(p.duration()));
      winningNumber_ = p.spin();
      break;
    case RoulettePacket::STATE_SPIN:
      snackbar("WAIT FOR CURRENT ROUND", 2);
      // The spin is over, so the wheel is not run and only the outcome is shown.
      winningNumber_ = p.spin();
      table_->focusOnBoard();
      table_->setBottomMsgVisible(false);
      table_->removeBetsExcept(p.spin(), 1.0f, true);
      for (const RoulettePacket::Result& result : p.result()) {
        if (result.result() > 0) table_->winnerEffect(result.seat(), 2);
      }
      break;
    default:
      break;
  }
}

void RouletteLayer::onBettingClosed() {
  // Closing first ends a touch still held, so that its chip is among the bets flushed now.
  closeBetting();
  // Must follow closeBetting and precede the end of the handler, so that the last chips reach the
  // server with this round.
  sendBets(0);
  if (mySeat_ != -1) table_->stopTimer(mySeat_);
  unschedule(kLastCallTimer);
  // Still scheduled means the server closed betting before the local timer did, so the
  // announcement falls to this method and is heard once.
  if (isScheduled(kNoMoreBetsTimer)) {
    unschedule(kNoMoreBetsTimer);
    playTableSound("roulette/sound/voice_nobets.mp3");
    snackbar("NO MORE BETS", 2.5f);
  }
}

void RouletteLayer::onSpin(const RoulettePacket& p) {
  const int number = p.spin();
  engine::log("SPIN %d", number);
  if (mySeat_ != -1) table_->stopTimer(mySeat_);
  table_->focusOnWheel();
  closeBetting();
  // The stakes are copied while they are still on the board, since onResults removes chips later.
  // Clearing first keeps spots of an earlier round out of the next repeat.
  lastBets_.clear();
  table_->getBoard()->loadBets(lastBets_);
  table_->spin(number, static_cast<float>(p.duration()));
  winningNumber_ = number;
  const int64_t won = table_->computeWinnings(number);
  // From here leaving the table credits the winnings instead of the stakes; after a losing spin
  // this is 0 and nothing is refunded.
  chipsOnTable_ = won;
  if (mySeat_ == -1) return;
  reply_.Clear();
  RoulettePacket* results = reply_.mutable_roulette();
  results->set_command(RoulettePacket::RESULTS);
  RoulettePacket::Result* mine = results->add_result();
  mine->set_seat(mySeat_);
  mine->set_result(won);
  // The total is a forecast: with 900 in the wallet and 200 won it reports 1100, while the wallet
  // itself is credited only in onResults.
  mine->set_total(User::getInstance()->getCoins() + static_cast<uint64_t>(won));
  sendPacket(reply_);
}

void RouletteLayer::onResults(const RoulettePacket& p) {
  table_->focusOnBoard();
  table_->removeBetsExcept(winningNumber_, 1.5f, true);
  for (const RoulettePacket::Result& result : p.result()) {
    const int seat = result.seat();
    // Results for a seat nobody occupies any more are skipped.
    if (!table_->isSitting(seat)) continue;
    table_->setChips(seat, static_cast<long long>(result.total()));
    if (result.result() > 0) table_->winnerEffect(seat, 2);
    if (seat != mySeat_) continue;
    // The server's settlement is the round's end for the wallet, won or lost.
    chipsOnTable_ = 0;
    // A loss moves no coins, because the stakes were charged when they were placed.
    if (result.result() <= 0) continue;
    table_->setTotalWinningAmount(result.result(), 5);
    // The amount credited is the server's result, not the one computed in onSpin.
    User::getInstance()->addCoins(result.result());
    snackbar("YOU WIN", 3);
    playTableSound("roulette/sound/voice_youwin.mp3");
    playTableSound("sound/winner.mp3");
  }
}

void RouletteLayer::snackbar(const std::string& text, float seconds) {
  QVEffects* effects = QVEffects::getInstance();
  if (!effects) return;
  snackbarConfig_.setDuration(seconds);
  effects->snackbar(snackbarConfig_, text);
}

void RouletteLayer::endHeldTouch() {
  // A chip under a finger is paid for but not yet counted: ending the touch counts it.
  if (table_ && table_->isAllowPlacingBets()) table_->getBoard()->setUserBetAmount(0);
}

void RouletteLayer::backToLobby() {
  // Has to run before chipsOnTable_ is read, because counting the held chip changes it.
  endHeldTouch();
  if (chipsOnTable_ != 0) {
    User::getInstance()->addCoins(chipsOnTable_);
    if (table_) table_->removeBetsExcept(-1, -1, true);
    GameServices::dialogs().showMessageBox("It seems you left the table early. We have refunded your chips.",
                                           "Chips Refunded");
    // Zeroed before leaving, so that onExit finds nothing to pay out a second time.
    chipsOnTable_ = 0;
  }
  leave();
}

// Catches exits that did not go through backToLobby, and pays out before the base class shuts
// down.
void RouletteLayer::onExit() {
  endHeldTouch();
  if (chipsOnTable_ != 0) {
    User::getInstance()->addCoins(chipsOnTable_);
    chipsOnTable_ = 0;
    GameServices::dialogs().showMessageBox("We are having some issues with this table. Your chips have been refunded",
                                           "Table Error");
  }
  TPNetworkLayer::onExit();
}
