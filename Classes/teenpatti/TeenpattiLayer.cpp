/*
 * Passes server packets from onPacket to control and game handlers, which redraw table_ and set up
 * bar_; button callbacks send the player's commands back. The handlers share seen_, stake_,
 * myTurn_ and mySeat_, and must update them before refreshBetSeenOptions works out the bet range.
 * A RESET has to come first because it builds table_; a seat packet then tells which seat is the
 * player's. Bets leave the wallet in stakeAndSend and the boot in onNewRound, while winnings enter
 * in onResults; the handlers that show bets only draw them.
 */
#include "teenpatti/TeenpattiLayer.h"

#include <algorithm>
#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "table/TableSound.h"
#include "teenpatti/TPBetPickerAbstract.h"
#include "teenpatti/TPBottomBar.h"
#include "lobby/ChatLayer.h"
#include "lobby/MenuLayerSide.h"
#include "teenpatti/TeenpattiTutorial.h"

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::TeenpattiPacket;

namespace {

// Above the action bar (1001) and the table buttons (1009), so an open chat covers both, yet below
// the tutorial (1020).
constexpr int kChatZ = 1010;

constexpr const char* kFirstPacketLine = "FIRST PACKET WE EXPECTING IS CONTROL PACKET";
// Passed as a message's seconds when it has no set end: it stays until something clears or
// replaces it.
constexpr float kNoLimit = -1;

// The table logos, by variant; variant 3 has none.
constexpr const char* kLogos[] = {"teenpatti/table_logo_classic.png", "teenpatti/table_logo_ak47.png",
                                  "teenpatti/table_logo_muflis.png",  nullptr,
                                  "teenpatti/table_logo_hukum.png",   "teenpatti/table_logo_highcard.png",
                                  "teenpatti/table_logo_lowcard.png", "teenpatti/table_logo_royal.png"};

// The format must hold exactly one %s and no other conversion. The result is cut at 255
// characters, so a very long player name shortens the message instead of overrunning the buffer.
std::string formatted(const char* format, const std::string& name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name.c_str());
  return text;
}

// Packets carry player ids as text, so the numeric id becomes decimal digits for the comparison in
// onControl. The longest 64-bit value takes 20 characters with its sign, which fits in 24 bytes
// with the terminator.
std::string myUserId() {
  char id[24];
  std::snprintf(id, sizeof id, "%ld", static_cast<long>(User::getInstance()->getUserId()));
  return id;
}

// Null when either frame is missing; buildButtons turns that into a failed init.
engine::MenuItemSprite* spriteButton(const char* normal, const char* clicked) {
  engine::Sprite* up = engine::Sprite::createWithSpriteFrameName(normal);
  engine::Sprite* down = engine::Sprite::createWithSpriteFrameName(clicked);
  return up && down ? engine::MenuItemSprite::create(up, down) : nullptr;
}

}  // namespace

TeenpattiLayer* TeenpattiLayer::create(const std::string& url) { return engine::create<TeenpattiLayer>(url); }

bool TeenpattiLayer::init(const std::string& url) {
  if (!TPNetworkLayer::init(url)) return false;
  setSignalStatusVisible(false);
  myHand_.clear();
  mySeat_ = -1;
  gameType_ = 0;

  bar_ = TPBottomBar::create();
  if (!bar_ || !buildButtons()) {
    engine::log(engine::LogLevel::Error, "TeenpattiLayer: the action bar or the table buttons cannot be built");
    return false;
  }
  bar_->setName(kBarName);
  addChild(bar_, kBarZ);
  bar_->chaalCallback = [this] { onChaal(); };
  bar_->sideshowCallback = [this] { onSideShow(); };
  bar_->showCallback = [this] { onShow(); };
  bar_->packCallback = [this] { onPack(); };
  bar_->allInCallback = [this] { onAllIn(); };
  bar_->acceptCallback = [this] { onAccept(); };
  bar_->declineCallback = [this] { onDecline(); };
  bar_->getPicker()->resultCallback = [this](unsigned long long amount) { onBetPicked(amount); };
  // No bet can be made before the first turn: the bar stays disabled until onTurn finds that the
  // player's seat is to act.
  bar_->setEnabled(false);
  return true;
}

bool TeenpattiLayer::buildButtons() {
  menuButton_ = spriteButton("blue_menu_normal.png", "blue_menu_clicked.png");
  chatButton_ = spriteButton("blue_chat_normal.png", "blue_chat_clicked.png");
  if (!menuButton_ || !chatButton_) return false;
  menuButton_->setName("teenpatti_menu");  // scripts find the button by name
  menuButton_->setCallback([this](engine::Ref*) { menuClicked(); });
  chatButton_->setCallback([this](engine::Ref*) { chatClicked(); });
  engine::Menu* menu = engine::Menu::create({menuButton_, chatButton_});
  menu->setPosition(0, 0);
  addChild(menu, kMenuZ);
  Position::window(menuButton_, 0, 100, 0, 1);
  Position::shift(menuButton_, 10, -10);
  Position::window(chatButton_, 100, 100, 1, 1);
  Position::shift(chatButton_, -10, -10);
  // The chat screen waits hidden; its send hands the line to the table.
  if (ChatLayer* chat = ChatLayer::create()) {
    chat->setVisible(false);
    chat->sendCallback = [this, chat](const std::string& line) {
      chat->setVisible(false);
      sendChat(line);
    };
    // The chat button is hidden while the chat is open. Closing brings it back here, sending
    // brings it back in sendChat.
    chat->closeCallback = [this] { chatButton_->setVisible(true); };
    addChild(chat, kChatZ);
  }
  return true;
}

void TeenpattiLayer::onOpen(engine::WebSocket* socket) {
  // Recorded before the base runs, so isConnected already holds while the base handles the
  // opening.
  openSocket_ = socket;
  TPNetworkLayer::onOpen(socket);
}

// The base may let go of this layer while it handles a socket's end: nothing after it.
void TeenpattiLayer::onClose(engine::WebSocket* socket) {
  // Only the socket recorded last counts. If an older one reports its end after a new one has
  // opened, the new one must stay marked as open or stakeAndSend would refuse every bet.
  if (socket == openSocket_) openSocket_ = nullptr;
  TPNetworkLayer::onClose(socket);
}

void TeenpattiLayer::onError(engine::WebSocket* socket, engine::WebSocket::ErrorCode error) {
  if (socket == openSocket_) openSocket_ = nullptr;
  TPNetworkLayer::onError(socket, error);
}

void TeenpattiLayer::initTable(TPTableStyle style) {
  table_ = TPTable::create(style, 0);
  if (!table_) return;
  table_->setName(kTableName);
  addChild(table_);
  table_->setAllPlayersOpacity(150, TPSeatFilter::All);
  // Clicks report the seat whose cards were touched; only the player's own cards may lead to SEEN,
  // so other seats are ignored.
  table_->cardsClickedCallback = [this](int seat) {
    if (isMe(seat)) onSeen();
  };
}

// Serves the first RESET, which builds the table, and later ones, which empty the existing table.
// With mySeat_ back at -1, isMe is false for every seat until a seat packet names the player
// again.
void TeenpattiLayer::resetTable(const ControlPacket&) {
  if (!table_) initTable(TPTableStyle::TeenPatti);
  if (!table_) return;
  table_->endAllTurns();
  table_->removeAllCards(TPSeatFilter::All);
  table_->leaveAllPlayers();
  table_->setAllPlayersOpacity(150, TPSeatFilter::All);
  myHand_.clear();
  mySeat_ = -1;
}

void TeenpattiLayer::showLogo() {
  // The index comes from the server, so it is checked against the eight entries first: 4 picks the
  // hukum logo, while 3, 8 or a negative value gives no picture.
  const char* logo = gameType_ >= 0 && gameType_ < static_cast<int>(std::size(kLogos)) ? kLogos[gameType_] : nullptr;
  engine::Sprite* picture = logo ? engine::Sprite::create(logo) : nullptr;
  if (picture) picture->setOpacity(170);
  table_->setCentralDecoration(picture, 50);
}

// Control comes back to the caller after the lobby is launched, so callers return at once instead
// of going on with the packet.
void TeenpattiLayer::backToLobby(const char* why) {
  engine::log(engine::LogLevel::Warning, "%s", why);
  GameServices::launchLobby();
}

void TeenpattiLayer::onPacket(const MessagePacket& packet) {
  // One packet may carry both parts. The control part goes first, so a RESET can build the table
  // that the game part needs, and a false result drops the rest because the lobby has been
  // launched.
  if (packet.has_control() && !onControl(packet.control())) return;
  if (!packet.has_teenpatti()) return;
  if (!table_) return backToLobby(kFirstPacketLine);
  onTeenpatti(packet.teenpatti());
}

bool TeenpattiLayer::onControl(const ControlPacket& control) {
  // Handled ahead of the table check below, since this is the one command that may arrive while
  // table_ is null.
  if (control.command() == ControlPacket::RESET) {
    resetTable(control);
    gameType_ = control.teenpatti_game_type();
    if (table_) showLogo();
  }
  if (!table_) {
    backToLobby(kFirstPacketLine);
    return false;
  }
  const int seat = control.seat();
  switch (control.command()) {
    case ControlPacket::CHAT:
      // The player's own line is skipped because sendChat has already shown it.
      if (!isMe(seat) && table_->isSitting(seat)) table_->showChatMessage(seat, control.message(), 4);
      break;
    case ControlPacket::NEW_PLAYER:
    case ControlPacket::SEAT:
      // mySeat_ has to be set before the isMe test below, otherwise the player's chips would not
      // appear when he is first seated.
      if (control.player().id() == myUserId()) {
        mySeat_ = seat;
        table_->setFocus(seat);
      }
      table_->sitPlayer(seat, control.player().name(), control.player().avatar());
      if (isMe(seat)) {
        table_->setChipsVisible(seat, true);
        refreshMyChips();
      }
      if (control.command() == ControlPacket::NEW_PLAYER) {
        table_->setPlayerOpacity(seat, 155);
        table_->playerMessage(seat, "SITTING OUT", kNoLimit);
      } else {
        table_->setPlayerOpacity(seat, 255);
      }
      break;
    case ControlPacket::LEAVE:
      table_->leavePlayer(seat);
      table_->setPlayerOpacity(seat, 155);
      break;
    case ControlPacket::ROUND_OVER:
      table_->clearCommonCards();
      table_->setNumCommonCards(0);
      table_->removeAllCards(TPSeatFilter::All);
      table_->clearAllPlayerMessages(TPSeatFilter::All);
      table_->setAllPlayersOpacity(255, TPSeatFilter::Occupied);
      table_->tableMessageTop("Starting New Round in Few Seconds", kNoLimit);
      table_->setPot(0);
      // An empty wallet ends the visit between rounds, not at the moment of going all-in, when the
      // player may still win the pot.
      if (User::getInstance()->getCoins() == 0) {
        backToLobby("TeenpattiLayer: the wallet is empty");
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

void TeenpattiLayer::onTeenpatti(const TeenpattiPacket& game) {
  switch (game.command()) {
    case TeenpattiPacket::NEW_ROUND:
      onNewRound(game);
      break;
    case TeenpattiPacket::HAND:
      // Stored even when no seat is known. If SEEN came before the hand, onSeenBy had no cards to
      // show, and seen_ makes them appear here; otherwise the cards stay closed and become
      // clickable.
      myHand_ = game.hand();
      if (mySeat_ < 0) break;
      if (seen_) {
        table_->cardsVisible(mySeat_, myHand_, false);
      } else {
        table_->setAnnotation(mySeat_, "see.png");
        table_->setAllowClicksOnCards(mySeat_, true);
      }
      break;
    case TeenpattiPacket::TURN:
      onTurn(game);
      break;
    case TeenpattiPacket::RESULT:
      onResults(game);
      break;
    case TeenpattiPacket::BET:
      onBetShown(game, "CHAAL", 3);
      break;
    case TeenpattiPacket::ALL_IN:
      onBetShown(game, "ALL-IN", kNoLimit);
      break;
    case TeenpattiPacket::SHOW:
      onBetShown(game, "SHOW", 3);
      break;
    case TeenpattiPacket::FOLD:
      onFold(game.seat());
      break;
    case TeenpattiPacket::SEEN:
      onSeenBy(game.seat());
      break;
    case TeenpattiPacket::SIDESHOW_REQUEST:
      onSideshowRequest(game);
      break;
    case TeenpattiPacket::SIDESHOW_RESULT:
      onSideshowResult(game);
      break;
    case TeenpattiPacket::SIDESHOW_DECLINE:
      onSideshowDecline(game);
      break;
    default:
      break;
  }
}

void TeenpattiLayer::onNewRound(const TeenpattiPacket& round) {
  table_->setAllPlayersOpacity(150, TPSeatFilter::Occupied);
  table_->setAllPlayerMessages(TPSeatFilter::Occupied, "SITTING OUT", kNoLimit);
  myHand_.clear();
  myTurn_ = false;
  bar_->setBetPickerTypeSlider(round.bet_using_slider());
  // Must be set before the status loop, which takes this amount as the boot.
  stake_ = round.stake();
  table_->setDealerPosition(round.dealer());
  const bool inProgress = round.round_in_progress();
  if (inProgress) {
    table_->tableMessageTop("A round is in progress", 2);
    table_->setPot(static_cast<long long>(round.total_pot()));
  } else {
    table_->tableMessageTop("Collecting Boot Amount", 2);
  }
  if (round.has_hukam()) {
    table_->setNumCommonCards(1);
    table_->showCommonCard(0, round.hukam());
  }
  // Everyone starts blind. The reset stands before the status loop because joining a round in
  // progress may find the player already marked as seen there.
  seen_ = false;
  bar_->setBlind(true);

  for (const auto& status : round.status()) {
    const int seat = status.seat();
    if (!status.playing()) {
      table_->removeCards(seat, false);
      table_->setPlayerOpacity(seat, 150);
      table_->playerMessage(seat, "PACKED", kNoLimit);
      if (isMe(seat)) stopMyCards();
      continue;
    }
    table_->cardsOnTable(seat);
    table_->setPlayerOpacity(seat, 255);
    table_->clearPlayerMessage(seat);
    // The boot is collected only at the start of a round. For a round in progress the pot is taken
    // from total_pot instead, and the wallet is left alone.
    if (!inProgress) {
      // The message stays until the seat's next one replaces it.
      table_->playerMessage(seat, "BOOT", kNoLimit);
      table_->placeBet(seat, static_cast<long long>(stake_), 1, true);
      if (isMe(seat)) {
        // The chips placed on the table are only a picture; this is the actual debit, done for the
        // player's own seat alone.
        User::getInstance()->withdrawCoins(stake_);
        refreshMyChips();
      }
    }
    if (status.seen()) {
      table_->cardsInHand(seat, 3);
      if (isMe(seat)) {
        stopMyCards();
        seen_ = true;
        bar_->setBlind(false);
      }
    }
  }
}

// Stores the sideshow permission, the stake and whose turn it is before refreshBetSeenOptions
// reads them. normal() first drops any sideshow request layout still on the bar.
void TeenpattiLayer::onTurn(const TeenpattiPacket& turn) {
  sideshowAllowed_ = turn.allow_sideshow();
  table_->endAllTurns();
  const bool mine = isMe(turn.seat());
  table_->startTurn(turn.seat(), static_cast<float>(turn.duration()), static_cast<float>(turn.start()), mine);
  bar_->normal();
  stake_ = turn.stake();
  myTurn_ = mine;
  if (!mine) {
    bar_->setEnabled(false);
    return;
  }
  bar_->setEnabled(true);
  // Follows setEnabled(true), which switches the sideshow and show buttons on as a group; this
  // call and the next then narrow them to what this turn permits.
  refreshBetSeenOptions();
  bar_->setShowPossible(turn.allow_show());
}

void TeenpattiLayer::refreshBetSeenOptions() {
  // A blind player bets one to two times the stake, a seen player two to four times. With a stake
  // of 100 and seen cards the range is 200 to 400; a wallet of 300 caps it at 300, and a wallet of
  // 150 is below 200, so only all-in is left. The same 150 while blind still allows 100 to 150.
  const uint64_t lowest = seen_ ? 2 * stake_ : stake_;
  uint64_t highest = seen_ ? 4 * stake_ : 2 * stake_;
  const uint64_t coins = User::getInstance()->getCoins();
  highest = std::min(highest, coins);
  // The all-in button is offered only on the player's own turn: shown at any other moment it
  // would stake chips the server does not expect.
  if (coins < lowest) {
    if (myTurn_) bar_->setAllInOnly(true);
  } else {
    if (bar_->getAllInButton()->isVisible()) bar_->setAllInOnly(false);
    bar_->setChaalRange(static_cast<long long>(lowest), static_cast<long long>(highest));
  }
  bar_->setSideshowPossible(sideshowAllowed_ && seen_);
}

// Draws a bet the server reports, whoever made it. The wallet is not touched: for the player's own
// bet stakeAndSend has already taken the chips.
void TeenpattiLayer::onBetShown(const TeenpattiPacket& game, const char* message, float seconds) {
  table_->endTurn(game.seat());
  table_->placeBet(game.seat(), static_cast<long long>(game.bet()), 1, true);
  table_->playerMessage(game.seat(), message, seconds);
}

// Also reached for the player's own seat, so his turn and bar are closed here even if the fold did
// not start from the pack button.
void TeenpattiLayer::onFold(int seat) {
  table_->endTurn(seat);
  table_->removeCards(seat, !isMe(seat));
  table_->setPlayerOpacity(seat, 100);
  table_->playerMessage(seat, "PACKED", kNoLimit);
  if (!isMe(seat)) return;
  stopMyCards();
  myTurn_ = false;
  bar_->setEnabled(false);
}

void TeenpattiLayer::onSeenBy(int seat) {
  table_->cardsInHand(seat, 3);
  table_->playerMessage(seat, "SEEN", 3);
  if (!isMe(seat)) {
    table_->tableMessageTop(formatted("%s has seen cards", table_->getPlayerName(seat, -1)), 2);
    return;
  }
  // The server counts the player as seen, whether or not his cards have come.
  seen_ = true;
  bar_->setBlind(false);
  stopMyCards();
  if (!myHand_.empty()) table_->cardsVisible(seat, myHand_, false);
}

// Two seats are involved: request_seat asked and has paid, seat must answer. The turn timer moves
// to the one asked, and only his own screen gets the accept and decline layout.
void TeenpattiLayer::onSideshowRequest(const TeenpattiPacket& request) {
  const int asker = request.request_seat(), asked = request.seat();
  table_->placeBet(asker, static_cast<long long>(request.bet()), 1, true);
  table_->playerMessage(asker, "SIDESHOW", kNoLimit);
  table_->playerMessage(asked, "SIDESHOW", kNoLimit);
  table_->endAllTurns();
  table_->startTurn(asked, static_cast<float>(request.duration()), 0, false);
  const std::string name = table_->getPlayerName(asker, mySeat_);
  if (isMe(asked)) bar_->sideshow(name);
  table_->tableMessageTop(formatted("%s has requested sideshow", name), kNoLimit);
}

void TeenpattiLayer::onSideshowDecline(const TeenpattiPacket& decline) {
  table_->endTurn(decline.seat());
  // Both seats were given a SIDESHOW message without a time limit, so each must be cleared by
  // hand.
  table_->clearPlayerMessage(decline.seat());
  table_->clearPlayerMessage(decline.request_seat());
  table_->tableMessageTop(
      isMe(decline.request_seat()) ? "Your sideshow request was declined" : "Sideshow request was declined", 3);
  bar_->normal();
}

void TeenpattiLayer::onSideshowResult(const TeenpattiPacket& result) {
  int winner = -1, loser = -1;
  // An entry with winnings above zero is the winner, any other the loser. Seat 2 with 50 and seat
  // 5 with 0 give winner 2 and loser 5; if either role stays at -1, no cards are shown.
  for (const auto& entry : result.result()) (entry.winning() > 0 ? winner : loser) = entry.seat();
  if (winner < 0 || loser < 0) {
    engine::log(engine::LogLevel::Warning, "TeenpattiLayer: a sideshow result without a winner and a loser");
    return;
  }
  for (const auto& entry : result.result()) table_->cardsVisible(entry.seat(), entry.hand(), false);
  // The cards are turned up at once and the verdict waits two seconds, so players can compare the
  // hands first.
  scheduleOnce([this, winner, loser](float) { showSideshowOutcome(winner, loser); }, 2, kSideshowResultsTimer);
}

void TeenpattiLayer::showSideshowOutcome(int winner, int loser) {
  if (isMe(winner)) {
    table_->tableMessageTop("You won the sideshow", 2);
    playTableSound("sound/winner.mp3");
  } else {
    table_->tableMessageTop(formatted("%s has won the sideshow", table_->getPlayerName(winner, -1)), 2);
  }
  table_->removeCards(loser, true);
  table_->setPlayerOpacity(loser, 155);
  table_->playerMessage(loser, "PACKED", kNoLimit);
  table_->playerMessage(winner, "WINNER", 3);
  table_->showWinnerEffect(winner, 3);
  // Another player's winning cards go back into his hand because the round continues; the player's
  // own stay as they are.
  if (!isMe(winner)) table_->cardsInHand(winner, 3);
}

void TeenpattiLayer::onResults(const TeenpattiPacket& results) {
  myTurn_ = false;
  bar_->setEnabled(false);
  table_->clearAllAnnotations(TPSeatFilter::All);
  table_->endAllTurns();
  bool won = false;
  // Several entries may have winnings; each gets its share of the pot drawn, but only the player's
  // own is added to the wallet.
  for (const auto& entry : results.result()) {
    const int seat = entry.seat();
    if (entry.has_hand()) table_->cardsVisible(seat, entry.hand(), false);
    if (entry.has_type()) table_->playerMessage(seat, entry.type(), kNoLimit);
    if (entry.winning() <= 0) continue;
    table_->winPot(seat, entry.winning(), true);
    table_->showWinnerEffect(seat, 2);
    if (isMe(seat)) {
      won = true;
      User::getInstance()->addCoins(entry.winning());
      refreshMyChips();
      User::getInstance()->addLeaderboardScore("teenpatti_hands", 1);
    }
  }
  if (won) {
    table_->tableMessageTop("Congratulations!. You Won", 3);
    playTableSound("sound/winner.mp3");
  } else if (mySeat_ >= 0 && table_->getPlayerOpacity(mySeat_) == 255) {
    // Full opacity marks a player still in the round. Folding sets 100, losing a sideshow 155 and
    // sitting out 150, so those players are not told that they lost.
    table_->tableMessageTop("Sorry! You Lost", 3);
    playTableSound("table/sound/lost.mp3");
  }
}

void TeenpattiLayer::send(TeenpattiPacket::Command command) {
  // The packet object is reused for every message, so it is cleared first; otherwise a bet or chat
  // line from the last one would go out again.
  packet.Clear();
  packet.mutable_teenpatti()->set_command(command);
  sendPacket(packet);
}

bool TeenpattiLayer::stakeAndSend(TeenpattiPacket::Command command, uint64_t amount, bool allInWhenEmpty) {
  if (!isConnected()) {
    engine::log(engine::LogLevel::Warning, "TeenpattiLayer: not connected, %s not sent and nothing staked",
                TeenpattiPacket::Command_Name(command).c_str());
    return false;
  }
  User* user = User::getInstance();
  // The withdrawal comes before the command is chosen, because the choice depends on what is left.
  // Picking 300 with 300 in the wallet leaves 0, so a BET goes out as ALL_IN with a bet of 300.
  const uint64_t taken = user->withdrawCoins(amount);
  refreshMyChips();
  packet.Clear();
  TeenpattiPacket* game = packet.mutable_teenpatti();
  game->set_command(allInWhenEmpty && user->getCoins() == 0 ? TeenpattiPacket::ALL_IN : command);
  game->set_bet(taken);
  sendPacket(packet);
  endMyTurn();
  return true;
}

// A seat of 0 or more implies that table_ exists, since mySeat_ is set only after onControl has
// checked it. The other methods that test mySeat_ rely on the same rule.
void TeenpattiLayer::refreshMyChips() {
  if (mySeat_ >= 0) table_->setChips(mySeat_, static_cast<long long>(User::getInstance()->getCoins()));
}

void TeenpattiLayer::endMyTurn() {
  myTurn_ = false;
  if (mySeat_ >= 0) table_->endTurn(mySeat_);
  bar_->setEnabled(false);
}

// Removes the see-cards mark and the clicks that the HAND packet turned on, once the cards are
// seen or the player is out.
void TeenpattiLayer::stopMyCards() {
  if (mySeat_ < 0) return;
  table_->clearAnnotation(mySeat_);
  table_->setAllowClicksOnCards(mySeat_, false);
}

void TeenpattiLayer::onSeen() {
  playTableSound("sound/click_soft.mp3");
  // Set before the range is refreshed, because seeing doubles the lowest bet: at a stake of 100 it
  // rises from 100 to 200, and a wallet of 150 changes from a normal bet to all-in only.
  seen_ = true;
  send(TeenpattiPacket::SEEN);
  refreshBetSeenOptions();
  bar_->setBlind(false);
  if (mySeat_ >= 0) table_->cardsVisible(mySeat_, myHand_, true);
  stopMyCards();
}

// Packing costs nothing, so it uses send and not stakeAndSend. The table is updated at once,
// without waiting for the server's FOLD.
void TeenpattiLayer::onPack() {
  send(TeenpattiPacket::FOLD);
  if (mySeat_ >= 0) {
    table_->endTurn(mySeat_);
    table_->removeCards(mySeat_, true);
    table_->playerMessage(mySeat_, "PACKED", kNoLimit);
    table_->setPlayerOpacity(mySeat_, 100);
  }
  myTurn_ = false;
  bar_->setEnabled(false);
  stopMyCards();
}

// Nothing is staked yet: the press opens or closes the picker, and the amount chosen there arrives
// in onBetPicked.
void TeenpattiLayer::onChaal() {
  bar_->setChaalEnabled(false);
  bar_->setPickerVisible(!bar_->isPickerVisible());
}

void TeenpattiLayer::onBetPicked(unsigned long long amount) { stakeAndSend(TeenpattiPacket::BET, amount, true); }

void TeenpattiLayer::onAllIn() { stakeAndSend(TeenpattiPacket::ALL_IN, User::getInstance()->getCoins()); }

// Twice the stake is the lowest bet of a seen player, and refreshBetSeenOptions offers a sideshow
// only to a player who has seen his cards.
void TeenpattiLayer::onSideShow() { stakeAndSend(TeenpattiPacket::SIDESHOW, 2 * stake_); }

void TeenpattiLayer::onShow() { stakeAndSend(TeenpattiPacket::SHOW, 2 * stake_); }

// The player asked stakes nothing by answering. normal() restores the usual buttons and
// setEnabled(false) then locks them, as his answer is not a betting turn.
void TeenpattiLayer::onAccept() {
  bar_->normal();
  bar_->setEnabled(false);
  send(TeenpattiPacket::SIDESHOW_ACCEPT);
  if (mySeat_ >= 0) table_->endTurn(mySeat_);
}

void TeenpattiLayer::onDecline() {
  bar_->normal();
  bar_->setEnabled(false);
  send(TeenpattiPacket::SIDESHOW_DECLINE);
  if (mySeat_ >= 0) table_->endTurn(mySeat_);
}

void TeenpattiLayer::sendChat(const std::string& text) {
  packet.Clear();
  ControlPacket* control = packet.mutable_control();
  control->set_command(ControlPacket::CHAT);
  control->set_message(text);
  sendPacket(packet);
  chatButton_->setVisible(true);
  // Shown locally because onControl ignores chat from the player's own seat. Without a seat the
  // line is still sent, but no bubble appears.
  if (mySeat_ >= 0) table_->showChatMessage(mySeat_, text, 4);
}

void TeenpattiLayer::chatClicked() {
  playTableSound("sound/click_soft.mp3");
  engine::Node* chat = getChildByName("chat");
  if (!chat) return;
  chatButton_->setVisible(false);
  chat->setVisible(true);
}

void TeenpattiLayer::menuClicked() {
  playTableSound("sound/click_soft.mp3");
  sideMenu_ = MenuLayerSide::create(true, 4);
  if (!sideMenu_) return;
  sideMenu_->addPopupItem("icon_back.png", "BACK TO LOBBY", [this] { leave(); });
  // The variant is read when HELP is pressed, not when the menu is built, so the tutorial follows
  // the latest RESET.
  sideMenu_->addCustomItem("icon_help.png", "HELP", [this] {
    if (TeenpattiTutorial* tutorial = TeenpattiTutorial::create(
            static_cast<com::quorvinlabs::TeenpattiGameType>(gameType_), true, true, 200)) {
      tutorial->setName("teenpatti-help");
      addChild(tutorial, kTutorialZ);
    }
  });
  sideMenu_->addItem(MENU_SIDE_VOLUME);
  sideMenu_->addItem(MENU_SIDE_GET_CHIPS);
  addChild(sideMenu_.get(), kSideMenuZ);
}
