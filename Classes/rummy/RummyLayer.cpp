/*
 * Runs the Rummy table screen between the server and the player. Incoming packets pass through
 * onPacket to onControl, for seats, chat and buy-ins, or onRummy, for the play of a hand. Taps
 * arrive through callbacks of the table and the bottom bar; most moves change the screen at once
 * and send their packet without waiting for a reply. A RESET has to come first, because it builds
 * the table and the results screen, and onRummy ignores packets until both exist. mayDraw_,
 * hasDrawn_ and declaring_ decide which moves are open, while pile_ and deckCard_ hold the cards
 * that can be drawn.
 */
#include "rummy/RummyLayer.h"

#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Dialogs.h"
#include "lobby/ChatLayer.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/MenuLayerSide.h"
#include "rummy/RummyBottomBar.h"
#include "rummy/RummyResultLayer.h"
#include "rummy/RummyTutorialLayer.h"
#include "table/TPCard.h"
#include "table/TPTable.h"
#include "ui/PopupLayer.h"
#include "ui/QVEffects.h"

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RummyPacket;
using engine::Vec2;
using Status = com::quorvinlabs::RummyPacket::PlayerStatus;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr const char* kWinnerSound = "sound/winner.mp3";
constexpr const char* kMoneyChanged = "qv_money_changed";
// The results cover the table and the bar, but the menu and chat buttons lie above them, as does
// the final popup. That is why showResults has to hide the chat button itself.
constexpr int kHintZ = 1, kBarZ = 50, kResultsZ = 1002, kFinalPopupZ = 1003, kMenuZ = 1009, kChatZ = 1010,
              kSideMenuZ = 1010, kHelpZ = 1011;
constexpr uint8_t kSeatOpacity = 150, kWaitingOpacity = 155, kPlayingOpacity = 255;
constexpr float kLogoShift = 150;
constexpr uint8_t kLogoOpacity = 180;
constexpr int kCoverPoints = 80;  // a points table asks for 80 points' worth of coins
constexpr float kSnackSeconds = 4, kChatSeconds = 4;
constexpr double kPool101Resume = 3600, kPool202Resume = 7200;

// The pattern must hold exactly one %s. Text beyond 255 characters is cut off, which can matter
// for long player names.
std::string format(const char* pattern, const std::string& value) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, value.c_str());
  return text;
}

void playSound(const char* file) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(file);
}

}  // namespace

RummyLayer* RummyLayer::create(const std::string& url) {
  return engine::create<RummyLayer>(url);
}

// Builds all that does not depend on the kind of game; the table has to wait for the first RESET,
// which tells points from pool. Callbacks set here can therefore exist before table_ does.
bool RummyLayer::init(const std::string& url) {
  if (!TPNetworkLayer::init(url)) return false;
  setSignalStatusVisible(false);
  const engine::Size window = engine::Director::getInstance()->getWinSize();

  deckHint_ = engine::Sprite::createWithSpriteFrameName("tap_deck.png");
  discardHint_ = engine::Sprite::createWithSpriteFrameName("tap_discard.png");
  bar_ = RummyBottomBar::create();
  engine::Sprite* menuNormal = engine::Sprite::createWithSpriteFrameName("blue_menu_normal.png");
  engine::Sprite* chatNormal = engine::Sprite::createWithSpriteFrameName("blue_chat_normal.png");
  // Checked before anything is added or placed, since the steps below use all five without
  // looking.
  if (!deckHint_ || !discardHint_ || !bar_ || !menuNormal || !chatNormal) {
    engine::log(engine::LogLevel::Error, "RummyLayer: the Rummy sheets are not loaded");
    return false;
  }
  deckHint_->setName("rummy_deck_hint");  // scripts find what to tap by name
  discardHint_->setName("rummy_discard_hint");
  addChild(deckHint_, kHintZ);
  addChild(discardHint_, kHintZ);
  Position::position(deckHint_, window.width / 2, window.height * 0.48f, 1, 0.5f);
  Position::shift(deckHint_, 15, 25);
  // Placed from the deck hint, so that one must already be in its final position.
  Position::relative(discardHint_, deckHint_, 100, 50, 0, 0.5f);
  Position::shift(discardHint_, 35, 0);
  showHints(false);

  addChild(bar_, kBarZ);
  bar_->setPosition(0, 0);
  bar_->setEnabled(false);
  // Stays hidden until initTable has a table to go with it.
  bar_->setVisible(false);
  bar_->groupCallback = [this] {
    // Grouping and sorting send no packet from here; the arrangement goes out as the hand string
    // when the player declares.
    if (table_ && mySeat_ != kNoSeat) table_->groupSelected(mySeat_);
  };
  bar_->sortCallback = [this] {
    if (table_ && mySeat_ != kNoSeat) table_->sort(mySeat_);
  };
  bar_->discardCallback = [this] { onDiscard(); };
  bar_->finishCallback = [this] { onFinish(); };
  bar_->dropCallback = [this] { onDrop(); };
  bar_->declareCallback = [this] { onDeclareClicked(); };

  menuButton_ =
      engine::MenuItemSprite::create(menuNormal, engine::Sprite::createWithSpriteFrameName("blue_menu_clicked.png"),
                                     [this](engine::Ref*) { menuClicked(); });
  chatButton_ =
      engine::MenuItemSprite::create(chatNormal, engine::Sprite::createWithSpriteFrameName("blue_chat_clicked.png"),
                                     [this](engine::Ref*) { chatClicked(); });
  menuButton_->setName("rummy_menu");
  engine::Menu* menu = engine::Menu::create({menuButton_, chatButton_});
  menu->setPosition(0, 0);
  addChild(menu, kMenuZ);
  Position::position(menuButton_, 0, window.height, 0, 1);
  Position::shift(menuButton_, 10, -10);
  Position::position(chatButton_, window.width, window.height, 1, 1);
  Position::shift(chatButton_, -10, -10);
  buildChat();
  return true;
}

// The chat screen waits hidden above the table; its send hands the picked line to the table.
void RummyLayer::buildChat() {
  chat_ = ChatLayer::create();
  if (!chat_) {
    engine::log(engine::LogLevel::Error, "RummyLayer: the chat screen could not be built");
    // With chat_ null this hides the button. The table can be played without chat, so init still
    // succeeds.
    showChatButton();
    return;
  }
  chat_->setVisible(false);
  chat_->sendCallback = [this](const std::string& line) { sendChat(line); };
  chat_->closeCallback = [this] { showChatButton(); };
  addChild(chat_, kChatZ);
}

// Wallet changes made elsewhere, such as buying chips from the side menu, reach the player's own
// seat through this event.
void RummyLayer::onEnter() {
  TPNetworkLayer::onEnter();
  moneyListener_ = getEventDispatcher()->addCustomEventListener(kMoneyChanged, [this](engine::EventCustom*) {
    if (table_ && mySeat_ != kNoSeat)
      table_->setChips(mySeat_, static_cast<long long>(User::getInstance()->getCoins()));
  });
}

void RummyLayer::onExit() {
  // The listener captures this screen, so it must not outlive the screen's time on stage.
  if (moneyListener_) getEventDispatcher()->removeEventListener(moneyListener_);
  moneyListener_ = nullptr;
  TPNetworkLayer::onExit();
}

void RummyLayer::onLeave() {
  // Drops the address that resetTable stored for a pool game, so a player who leaves is not led
  // back to it. onExit does not touch the address.
  MainMenuLayer::clearResumeURL();
  TPNetworkLayer::onLeave();
}

// ---- the menu and chat ----------------------------------------------------------------------

void RummyLayer::menuClicked() {
  playSound(kClickSound);
  MenuLayerSide* side = MenuLayerSide::create(true, 4);
  if (!side) return;
  side->addPopupItem("icon_back.png", "BACK TO LOBBY", [this] { leave(); });
  side->addCustomItem("icon_help.png", "HELP", [this] {
    // The rules shown are those of the current game type, as set by the last RESET.
    if (RummyTutorialLayer* rules = RummyTutorialLayer::create(gameType_, true, true, 200)) addChild(rules, kHelpZ);
  });
  side->addItem(MENU_SIDE_VOLUME);
  side->addItem(MENU_SIDE_GET_CHIPS);
  sideMenu_ = side;
  addChild(side, kSideMenuZ);
}

// A table without its chat screen shows no chat button.
void RummyLayer::showChatButton() {
  chatButton_->setVisible(chat_ != nullptr);
}

// The button stays hidden while the chat is open; closing the chat or sending a line brings it
// back.
void RummyLayer::chatClicked() {
  playSound(kClickSound);
  if (!chat_) return;
  chatButton_->setVisible(false);
  chat_->setVisible(true);
}

void RummyLayer::sendChat(const std::string& text) {
  // The same packet object serves every send on this screen, so it is cleared first or fields of
  // the last message would go out again.
  packet.Clear();
  packet.mutable_control()->set_command(ControlPacket::CHAT);
  packet.mutable_control()->set_message(text);
  sendPacket(packet);
  if (chat_) chat_->setVisible(false);
  showChatButton();
  // The player's own line is shown here because onControl skips chat that comes back for the
  // player's own seat.
  if (table_ && mySeat_ != kNoSeat) table_->showChatMessage(mySeat_, text, kChatSeconds);
}

// ---- helpers --------------------------------------------------------------------------------

void RummyLayer::sendRummy(RummyPacket::Command command, const std::string& discard, const std::string& hand) {
  // Cleared before reuse, as in sendChat. Moves that carry no card or hand leave those arguments
  // out.
  packet.Clear();
  RummyPacket* rummy = packet.mutable_rummy();
  rummy->set_command(command);
  // An empty string leaves the field unset, not set to empty: DRAW_DECK goes out with the command
  // alone, SHOW with only the hand.
  if (!discard.empty()) rummy->set_discard(discard);
  if (!hand.empty()) rummy->set_hand(hand);
  sendPacket(packet);
}

// The open pile is hinted at only when it has a card, so pile_ must be up to date before this is
// called.
void RummyLayer::showHints(bool visible) {
  deckHint_->setVisible(visible);
  discardHint_->setVisible(visible && !pile_.empty());
}

void RummyLayer::snackbar(const std::string& text, float seconds) {
  QVEffects* effects = QVEffects::getInstance();
  if (!effects) return;
  // One snackbar object is reused for all notices and countdowns, so the duration is set anew
  // before each showing.
  snackbar_.setDuration(seconds);
  effects->snackbar(snackbar_, text);
}

// A loss the server reports for the local player leaves the wallet at once.
void RummyLayer::loseCoins(int64_t coins) {
  // Losses come as negative amounts: -40 takes 40 from the wallet. Zero and gains do nothing here,
  // as wins are credited in onResult and onFinalResult.
  if (coins >= 0) return;
  User::getInstance()->withdrawCoins(static_cast<uint64_t>(-coins));
  snackbar(format("YOU LOOSE %s COINS", Utils::currency(static_cast<double>(coins))), kSnackSeconds);
}

// Does nothing for someone without a seat, since the screen opens on the player's own row.
void RummyLayer::showResults() {
  if (!results_ || mySeat_ == kNoSeat) return;
  chatButton_->setVisible(false);
  results_->setVisible(true);
  results_->selectSeat(mySeat_);
}

// Needs a table; the handlers reached through onRummy have one by then.
std::string RummyLayer::playerName(int seat) const {
  return table_->getPlayerName(seat, kNoSeat);
}

// ---- the table ------------------------------------------------------------------------------

void RummyLayer::initTable(TPTableStyle style) {
  // The table is built once, so its style is that of the first RESET; later ones only clear it.
  if (table_) return;
  table_ = TPTable::create(style, 25);
  if (!table_) return;
  table_->setNumCommonCards(2);  // 0 the closed deck, 1 the open pile
  table_->setPotVisible(false);
  addChild(table_);
  table_->cardsSelectedCallback = [this](int seat, int count) { onCardsSelected(seat, count); };
  table_->commonCardClickedCallback = [this](int slot) {
    // A tap on either pile is only a request; the two handlers check whether a draw is open at
    // that moment.
    if (slot == 0) onDeckClicked();
    if (slot == 1) onDiscardClicked();
  };
  table_->setAllPlayersOpacity(kSeatOpacity, TPSeatFilter::All);
  bar_->setVisible(true);
}

// Puts the screen back to an empty table for a new or resumed session. Players and cards are
// removed because the SEAT, NEW_PLAYER and later Rummy packets fill them in again; the table and
// the results screen are kept and reused.
void RummyLayer::resetTable(const ControlPacket& control) {
  gameType_ = control.rummy_game_type();
  if (!table_) initTable(isPool() ? TPTableStyle::RummyPool : TPTableStyle::RummyPoints);
  if (!table_) return;
  // If this fails, the next RESET tries again; until then onRummy ignores the hand.
  if (!results_) {
    results_ = RummyResultLayer::create();
    if (results_) addChild(results_, kResultsZ);
  }
  // Only a pool game stores an address to come back to; a points table stores none.
  if (isPool()) {
    MainMenuLayer::setResumeURL(com::quorvinlabs::LobbyPacket2::RUMMY, getServerUrl(),
                                gameType_ == com::quorvinlabs::RUMMY_POOL_101 ? kPool101Resume : kPool202Resume);
  }
  table_->endAllTurns();
  table_->removeAllCards(TPSeatFilter::All);
  table_->leaveAllPlayers();
  table_->setAllPlayersOpacity(kSeatOpacity, TPSeatFilter::All);
  if (results_) {
    results_->setVisible(false);
    results_->reset();
  }
  showChatButton();
  bar_->hideDeclare();
  bar_->setEnabled(false);
  bar_->hideMessage();

  const char* logo = isPool() ? (gameType_ == com::quorvinlabs::RUMMY_POOL_101 ? "rummy/tbl_logo_i_101.png"
                                                                               : "rummy/tbl_logo_i_202.png")
                              : "rummy/tbl_logo_i_points.png";
  if (engine::Sprite* decoration = engine::Sprite::create(logo)) {
    decoration->setOpacity(kLogoOpacity);
    if (isPool()) decoration->setScale(0.9f);
    table_->setCentralDecoration(decoration, kLogoShift);
  }
  table_->tableMessageBottom(isPool() ? "Wait for all Players to Join" : "Wait for new round to Start", -1);
}

// Called for SEAT and NEW_PLAYER. A newcomer on a points table is marked as sitting out until a
// new round lists them as playing; pool players are not.
void RummyLayer::seatPlayer(const ControlPacket& control, bool sittingOut) {
  const int seat = control.seat();
  if (!table_ || !validSeat(seat) || !control.has_player()) return;
  // The server sends ids as text, so the local number is turned into text to compare. A match is
  // what sets mySeat_, on which all the player's own moves depend.
  if (control.player().id() == std::to_string(User::getInstance()->getUserId())) {
    mySeat_ = seat;
    table_->setFocus(seat);
  }
  table_->sitPlayer(seat, control.player().name(), control.player().avatar());
  table_->setPlayerOpacity(seat, kPlayingOpacity);
  // Only the player's own wallet is known here; what others hold has to come from the server.
  if (isMine(seat)) table_->setChips(seat, static_cast<long long>(User::getInstance()->getCoins()));
  if (sittingOut) table_->playerMessage(seat, "SITTING OUT", -1);
}

void RummyLayer::onPacket(const MessagePacket& incoming) {
  // A packet with both parts is handled as control only.
  if (incoming.has_control()) return onControl(incoming.control());
  if (incoming.has_rummy()) onRummy(incoming.rummy());
}

void RummyLayer::onControl(const ControlPacket& control) {
  switch (control.command()) {
    case ControlPacket::RESET:
      return resetTable(control);
    case ControlPacket::SEAT:
      return seatPlayer(control, false);
    case ControlPacket::NEW_PLAYER:
      return seatPlayer(control, !isPool());
    case ControlPacket::LEAVE:
      // The seat number is checked before it reaches the table, as it comes straight from the
      // packet.
      if (!table_ || !validSeat(control.seat())) return;
      table_->leavePlayer(control.seat());
      table_->setPlayerOpacity(control.seat(), kWaitingOpacity);
      if (results_) results_->removePlayer(control.seat());
      return;
    case ControlPacket::DEPOSIT:
      // The buy-in of a pool table; nothing else may take coins this way.
      if (control.coins() > 0) User::getInstance()->withdrawCoins(static_cast<uint64_t>(control.coins()));
      return;
    case ControlPacket::CHAT:
      if (table_ && validSeat(control.seat()) && !isMine(control.seat()) && table_->isSitting(control.seat()))
        table_->showChatMessage(control.seat(), control.message(), kChatSeconds);
      return;
    default:
      return;
  }
}

void RummyLayer::onRummy(const RummyPacket& p) {
  // The handlers below rely on this check and use table_ and results_ without repeating it.
  if (!table_ || !results_) return;
  // Packets without a seat are let through, because NEW_ROUND and RESULT name their seats entry by
  // entry and check each there.
  if (p.has_seat() && !validSeat(p.seat())) return;
  const int seat = p.seat();
  switch (p.command()) {
    case RummyPacket::NEW_ROUND:
      return onNewRound(p);
    case RummyPacket::HAND:
      // The hand is shown face up at the player's own seat, so without a seat there is nowhere to
      // put it. SORT is switched on here even out of turn, so cards can be arranged while waiting.
      if (mySeat_ == kNoSeat) return;
      table_->cardsVisible(mySeat_, p.hand(), true);
      table_->setAllowCardsSelection(mySeat_, true);
      bar_->getSort()->setEnabled(true);
      return;
    case RummyPacket::TURN:
      return onTurn(p);
    case RummyPacket::DECLARE:
      return onDeclare(p);
    case RummyPacket::SHOW:
      return onShow(p);
    case RummyPacket::DRAW_DISCARD:
      // The player's own draw was already carried out in onDiscardClicked; repeating it here would
      // take a second card off pile_.
      if (isMine(seat)) return;
      table_->drawCard(seat, 1, "", true);
      if (!pile_.empty()) pile_.pop_back();
      return updateDiscard();
    case RummyPacket::DRAW_DECK:
      // Same as above: onDeckClicked has already drawn the player's card. Another player's card is
      // drawn with an empty code, as its face is not known here.
      if (isMine(seat)) return;
      return table_->drawCard(seat, 0, "", true);
    case RummyPacket::DISCARD:
      return onOtherDiscard(p);
    case RummyPacket::DROP:
      return onPlayerOut(p, "DROPPED", "DROPPED");
    case RummyPacket::INVALID:
      return onPlayerOut(p, "INVALID", "WRONG DECLARATION");
    case RummyPacket::NO_SHOW:
      // This player wins without laying down a hand, so the row shows no cards and a score of 0.
      table_->removeCards(seat, false);
      table_->endTurn(seat);
      results_->addResult(seat, "", "WINNER");
      results_->setData(seat, "POINTS", 0);
      results_->setScore(seat, 0);
      return;
    case RummyPacket::RESULT:
      return onResult(p);
    case RummyPacket::FINAL_RESULT:
      return onFinalResult(p);
  }
}

// Clears all traces of the last round, then rebuilds every seat from the status list in the
// packet. The clearing has to come first, because the list fills in only the seats it names.
void RummyLayer::onNewRound(const RummyPacket& p) {
  table_->tableMessageTop("Starting New Round", 2);
  table_->removeAllCards(TPSeatFilter::All);
  table_->endAllTurns();
  table_->clearAllPlayerMessages(TPSeatFilter::All);
  table_->clearTableMessage();
  bar_->setEnabled(false);
  bar_->hideDeclare();
  bar_->hideMessage();
  results_->setVisible(false);
  results_->clearResults();
  showChatButton();
  // Every seat starts out dimmed and marked as sitting out. The list below lifts that seat by
  // seat, so a player it leaves out keeps the mark.
  table_->setAllPlayersOpacity(kWaitingOpacity, TPSeatFilter::All);
  table_->setAllPlayerMessages(TPSeatFilter::Occupied, "SITTING OUT", -1);
  table_->showCommonCard(0, "");
  if (engine::Sprite* deck = table_->getCommonCard(0)) deck->setName("rummy_deck");  // scripts tap it by name
  pile_.clear();
  showHints(false);

  // The limit is used in onResult to tell who is still in the pool; the point value is used there
  // to work out the coins needed for another round.
  if (isPool())
    poolLimit_ = gameType_ == com::quorvinlabs::RUMMY_POOL_101 ? 101 : 202;
  else
    pointValue_ = p.point_value();
  declaring_ = everyoneDeclaring_ = false;

  for (const Status& status : p.status()) {
    const int seat = status.seat();
    if (!validSeat(seat)) continue;
    switch (status.type()) {
      case Status::PLAYING:
        // Every player in the round is dealt 13 cards here; the faces of the player's own cards
        // come later with HAND.
        table_->cardsInHand(seat, 13);
        table_->setPlayerOpacity(seat, kPlayingOpacity);
        table_->clearPlayerMessage(seat);
        results_->setPlayerAtSeat(seat, playerName(seat), table_->getPlayerAvatar(seat));
        break;
      // Someone already out when this packet arrives needs a results row here, since clearResults
      // has just emptied them: 40 points for a drop, 80 for an invalid declaration further down.
      case Status::DROPPED:
        table_->removeCards(seat, false);
        table_->setPlayerOpacity(seat, kSeatOpacity);
        table_->playerMessage(seat, "DROPPED", -1);
        results_->addResult(seat, "", "DROPPED");
        results_->setData(seat, "POINTS", 40);
        results_->setScore(seat, 40);
        break;
      case Status::INVALID:
        table_->removeCards(seat, false);
        table_->setPlayerOpacity(seat, kSeatOpacity);
        table_->playerMessage(seat, "INVALID", -1);
        results_->addResult(seat, "", "INVALID");
        results_->setData(seat, "POINTS", 80);
        results_->setScore(seat, 80);
        break;
      case Status::BUSTED:
        table_->removeCards(seat, false);
        table_->setPlayerOpacity(seat, kSeatOpacity);
        table_->playerMessage(seat, "BUSTED", -1);
        break;
      // Cards are taken away as for a player who is out, but the seat keeps full brightness.
      case Status::WON:
        table_->removeCards(seat, false);
        table_->setPlayerOpacity(seat, kPlayingOpacity);
        table_->playerMessage(seat, "DECLARED", -1);
        break;
      default:
        break;
    }
    // Points sent by the server take precedence. Failing those, the player's own seat shows the
    // wallet, and other seats show no figure at all.
    if (status.has_points()) {
      table_->setChips(seat, status.points());
      table_->setChipsVisible(seat, true);
    } else if (isMine(seat)) {
      table_->setChips(seat, static_cast<long long>(User::getInstance()->getCoins()));
      table_->setChipsVisible(seat, true);
    } else {
      table_->setChipsVisible(seat, false);
    }
  }
  table_->showJoker(p.joker());
  if (p.has_discard()) pile_.push_back(p.discard());
  if (p.has_discard_minus_one()) pile_.push_back(p.discard_minus_one());
  updateDiscard();
}

// Starts the clock for the seat whose turn it is and, for the player, opens the first step of the
// turn. If drawn is already set, as when a turn is picked up halfway, the draw is skipped and the
// player goes straight to discarding.
void RummyLayer::onTurn(const RummyPacket& p) {
  table_->endAllTurns();
  table_->startTurn(p.seat(), static_cast<float>(p.total_duration()), static_cast<float>(p.start_duration()), true);
  // The next closed card comes along with the turn, so a tap on the deck can show it without
  // waiting for the server.
  if (p.has_deck()) deckCard_ = p.deck();
  if (isMine(p.seat())) {
    mayDraw_ = !p.drawn();
    hasDrawn_ = p.drawn();
    bar_->getDrop()->setEnabled(true);
    // Enabling a single item does not show it, and setEnabled(false) on the bar had hidden DROP.
    bar_->getDrop()->setVisible(true);
    table_->tableMessageTop("It's your turn", 2);
    showHints(mayDraw_);
    if (mayDraw_)
      table_->tableMessageBottom("Tap on table to Draw a card", 3);
    else
      table_->tableMessageBottom("Select a Card and click DISCARD", -1);
    // Cards may have been selected before the turn began, so the buttons are worked out again from
    // the current selection.
    onCardsSelected(mySeat_, table_->countSelected(mySeat_));
  } else {
    mayDraw_ = hasDrawn_ = false;
    bar_->getDrop()->setEnabled(false);
    bar_->getDrop()->setVisible(false);
    showHints(false);
  }
}

// ---- the player's moves ---------------------------------------------------------------------

void RummyLayer::onDeckClicked() {
  // A tap counts only while a draw is open and the card to be drawn is known.
  if (!mayDraw_ || deckCard_.empty() || mySeat_ == kNoSeat) return;
  table_->drawCard(mySeat_, 0, deckCard_, true);
  sendRummy(RummyPacket::DRAW_DECK);
  // Each card from the deck can be drawn once; the next one comes with a later TURN.
  deckCard_.clear();
  hasDrawn_ = true;
  mayDraw_ = false;
  showHints(false);
  // Has to follow the change of hasDrawn_, which decides whether one selected card enables DISCARD
  // and FINISH.
  onCardsSelected(mySeat_, table_->countSelected(mySeat_));
  table_->tableMessageBottom("Select a Card and click DISCARD", -1);
}

void RummyLayer::onDiscardClicked() {
  if (!mayDraw_ || pile_.empty() || mySeat_ == kNoSeat) return;
  // The top card is read here, before pop_back takes it off the pile. The steps after that are the
  // same as for a draw from the deck.
  table_->drawCard(mySeat_, 1, pile_.back(), true);
  sendRummy(RummyPacket::DRAW_DISCARD);
  pile_.pop_back();
  updateDiscard();
  showHints(false);
  hasDrawn_ = true;
  mayDraw_ = false;
  onCardsSelected(mySeat_, table_->countSelected(mySeat_));
  table_->tableMessageBottom("Select a Card and click DISCARD", -1);
}

// Turns the three buttons off, then back on as the selection allows. One card after a draw gives
// DISCARD and FINISH, one card before a draw gives nothing, and three cards give GROUP. SORT and
// DECLARE are left as they are.
void RummyLayer::onCardsSelected(int seat, int count) {
  if (!isMine(seat)) return;
  bar_->getDiscard()->setEnabled(false);
  bar_->getGroup()->setEnabled(false);
  bar_->getFinish()->setEnabled(false);
  if (count == 1 && hasDrawn_) {
    bar_->getDiscard()->setEnabled(true);
    bar_->getFinish()->setEnabled(true);
  }
  if (count >= 2) bar_->getGroup()->setEnabled(true);
  if (declaring_) bar_->getFinish()->setEnabled(true);
}

// Brings slot 1 of the table in line with pile_: the last card in it is the one shown, and an
// empty pile hides the slot. It also runs from timers after a discard.
void RummyLayer::updateDiscard() {
  if (!table_) return;
  if (pile_.empty())
    table_->hideCommonCard(1);
  else
    table_->showCommonCard(1, pile_.back());
  if (engine::Sprite* top = table_->getCommonCard(1)) top->setName("rummy_open_pile");
}

void RummyLayer::onDiscard() {
  if (mySeat_ == kNoSeat) return;
  TPCard* card = table_->getSelectedCard(mySeat_);
  if (!card) return;
  // The code is copied before the card leaves the hand, as both the packet and pile_ need it
  // afterwards.
  const std::string code = card->spec();
  table_->discardSelectedCard(mySeat_, 1, true);
  sendRummy(RummyPacket::DISCARD, code);
  // pile_ changes at once, but the picture of the open pile follows a second later.
  pile_.push_back(code);
  scheduleOnce([this](float) { updateDiscard(); }, 1, kDropCardTimer);
  bar_->setEnabled(false);
  // The player can go on arranging cards while the others play. The other buttons stay off, and
  // DROP hidden, until they are needed again.
  bar_->getSort()->setEnabled(true);
  table_->endTurn(mySeat_);
  mayDraw_ = hasDrawn_ = false;
  table_->clearTableMessage();
}

// Puts the selected card on the closed deck, slot 0, and announces the declaration. Nothing is
// added to pile_, as the card does not go to the open pile. The DECLARE button appears only when
// the server answers and onDeclare runs.
void RummyLayer::onFinish() {
  if (mySeat_ == kNoSeat) return;
  TPCard* card = table_->getSelectedCard(mySeat_);
  if (!card) return;
  const std::string code = card->spec();
  table_->discardSelectedCard(mySeat_, 0, false);
  sendRummy(RummyPacket::DECLARE, code);
  bar_->setEnabled(false);
  table_->endTurn(mySeat_);
  table_->clearTableMessage();
  table_->tableMessageBottom("Arrange your cards and click 'DECLARE'", -1);
}

void RummyLayer::onDeclareClicked() {
  if (mySeat_ == kNoSeat) return;
  bar_->setEnabled(false);
  table_->endTurn(mySeat_);
  // The hand must be read before the cards are removed, or there would be nothing left to send.
  // The string is the arrangement the player made with GROUP and SORT.
  const std::string hand = table_->getHand(mySeat_);
  table_->removeCards(mySeat_, false);
  sendRummy(RummyPacket::SHOW, "", hand);
  table_->clearTableMessage();
  table_->tableMessageTop("Please wait ...", -1);
}

// Nothing is sent until the player confirms; the work is all in the popup's callback.
void RummyLayer::onDrop() {
  PopupLayer* popup = PopupLayer::create("Are you sure you want to drop your cards ?", "Yes", "No");
  if (!popup) return;
  popup->okCallback = [this] {
    // The callback runs some time after the click, so the seat is checked then and not when the
    // popup opens.
    if (mySeat_ == kNoSeat) return;
    sendRummy(RummyPacket::DROP);
    table_->endTurn(mySeat_);
    table_->setPlayerOpacity(mySeat_, kWaitingOpacity);
    table_->removeCards(mySeat_, false);
    table_->playerMessage(mySeat_, "DROPPED", -1);
    bar_->setEnabled(false);
    // Shown without a timer; the next round, a result or a RESET takes it away.
    bar_->showMessage("DROPPED", -1);
    table_->clearTableMessage();
    showHints(false);
  };
  popup->show();
}

// ---- what the server says of the hand -------------------------------------------------------

void RummyLayer::onOtherDiscard(const RummyPacket& p) {
  // The player's own discard was already put on pile_ in onDiscard.
  if (isMine(p.seat())) return;
  // Which of the hidden cards leaves the hand does not matter; the packet's code decides what
  // lands on the pile.
  table_->discardAnyCard(p.seat(), 1, true);
  pile_.push_back(p.discard());
  scheduleOnce([this](float) { updateDiscard(); }, 1, kShowDiscardTimer);
}

// Declaring has two stages. First one player, after FINISH, gets time to arrange and declare;
// later the server opens it to everyone, and each player who still has to declare gets the same
// three buttons.
void RummyLayer::onDeclare(const RummyPacket& p) {
  if (!p.is_everyone_declaring()) {
    table_->playerMessage(p.seat(), "DECLARING", -1);
    table_->startTurn(p.seat(), static_cast<float>(p.total_duration()), static_cast<float>(p.start_duration()), true);
    if (isMine(p.seat())) {
      // Everything goes off first, so only GROUP, SORT and DECLARE come back; drawing, discarding
      // and dropping are closed from here on.
      bar_->setEnabled(false);
      bar_->showDeclare();
      for (engine::MenuItemSprite* button : {bar_->getGroup(), bar_->getSort(), bar_->getDeclare()})
        button->setEnabled(true);
      mayDraw_ = hasDrawn_ = false;
      declaring_ = true;
    }
    return;
  }
  // Someone in this stage who is not declaring, or has no seat, only sees the request to wait.
  if (p.is_me_declaring() && mySeat_ != kNoSeat) {
    table_->tableMessageBottom("Arrange your hands and 'DECLARE'", -1);
    table_->startTurn(mySeat_, static_cast<float>(p.total_duration()), static_cast<float>(p.start_duration()), true);
    bar_->setEnabled(false);
    bar_->showDeclare();
    for (engine::MenuItemSprite* button : {bar_->getDeclare(), bar_->getGroup(), bar_->getSort()})
      button->setEnabled(true);
  } else {
    table_->tableMessageTop("Wait for everyone to DECLARE", -1);
  }
  mayDraw_ = hasDrawn_ = false;
  declaring_ = everyoneDeclaring_ = true;
}

// Records one player's shown hand. The results row is filled in for every player; the second half
// gives a verdict and runs only when the packet carries one.
void RummyLayer::onShow(const RummyPacket& p) {
  const int seat = p.seat();
  table_->removeCards(seat, false);
  table_->endTurn(seat);
  results_->addResult(seat, p.hand(), p.results());
  results_->setData(seat, "POINTS", p.score());
  results_->setScore(seat, p.score());
  if (p.has_coins()) results_->setData(seat, "COINS", p.coins());
  if (p.has_total_score()) {
    // Where a running total is sent, the seat shows it in place of coins.
    table_->setChips(seat, p.total_score());
    results_->setData(seat, "TOTAL", p.total_score());
  }
  if (!p.has_valid()) return;
  if (p.valid()) {
    if (isMine(seat)) return showResults();
    table_->playerMessage(seat, "DECLARED", -1);
    table_->tableMessageTop(format("%s has made a VALID declaration", playerName(seat)), 3);
    return;
  }
  // A wrong declaration by the player can cost coins, so the wallet is settled before the results
  // open. The bar's message stays until the next round, a result or a RESET.
  if (isMine(seat)) {
    if (p.has_coins()) loseCoins(p.coins());
    bar_->showMessage("You made a WRONG declaration", -1);
    return showResults();
  }
  table_->playerMessage(seat, "INVALID", -1);
  table_->tableMessageTop(format("%s made a WRONG declaration", playerName(seat)), 3);
}

// DROP and INVALID: the player is out of the hand.
void RummyLayer::onPlayerOut(const RummyPacket& p, const char* message, const char* result) {
  const int seat = p.seat();
  // The two cases share the results row but not the rest: only a drop ends the seat's turn here
  // and is announced to the other players.
  const bool drop = p.command() == RummyPacket::DROP;
  table_->removeCards(seat, true);
  table_->setPlayerOpacity(seat, kSeatOpacity);
  table_->playerMessage(seat, message, -1);
  results_->addResult(seat, "", result);
  results_->setData(seat, "POINTS", p.score());
  if (p.has_coins()) results_->setData(seat, "COINS", p.coins());
  if (p.has_total_score()) {
    results_->setData(seat, "TOTAL", p.total_score());
    table_->setChips(seat, p.total_score());
  }
  results_->setScore(seat, p.score());
  if (drop) table_->endTurn(seat);
  if (isMine(seat)) {
    bar_->setEnabled(false);
    bar_->showMessage(drop ? "DROPPED" : "WRONG DECLARATION", -1);
    if (drop) table_->clearTableMessage();
    // Coins are taken only for the player's own seat; for others they are just a figure in the
    // results.
    if (p.has_coins()) loseCoins(p.coins());
  } else if (drop) {
    table_->tableMessageTop(format("%s has dropped cards", playerName(seat)), -1);
  }
}

// Ends the round: clears the table, fills in the totals and then goes one of two ways. A pool only
// counts down to its next round, while a points table settles coins and checks that the player can
// afford to go on.
void RummyLayer::onResult(const RummyPacket& p) {
  table_->endAllTurns();
  table_->removeAllCards(TPSeatFilter::All);
  showHints(false);
  bar_->setEnabled(false);
  bar_->hideMessage();
  table_->clearTableMessage();
  table_->hideCommonCard(0);
  table_->hideCommonCard(1);
  table_->hideJoker();
  table_->clearAllPlayerMessages(TPSeatFilter::All);
  table_->setAllPlayersOpacity(kPlayingOpacity, TPSeatFilter::Occupied);
  // Results that are already open are left alone, so the row the player is looking at does not
  // change.
  if (!results_->isVisible()) showResults();

  int64_t myCoins = 0;
  for (const RummyPacket::Result& score : p.scores()) {
    const int seat = score.seat();
    if (!validSeat(seat)) continue;
    if (isPool()) {
      results_->setData(seat, "TOTAL", score.points());
      // Reaching the limit means being out: with a limit of 101, a total of 100 gets the effect
      // and 101 does not.
      if (score.points() < poolLimit_) results_->winnerEffect(seat);
      continue;
    }
    if (score.has_coins()) {
      results_->setData(seat, "COINS", score.coins());
      if (score.coins() > 0) results_->winnerEffect(seat);
    }
    if (isMine(seat)) myCoins = score.coins();
  }
  // No coins change hands between pool rounds, so everything below is for points tables.
  if (isPool()) {
    if (QVEffects* effects = QVEffects::getInstance()) {
      snackbar_.setDuration(static_cast<float>(p.total_duration()));
      effects->snackbarCountdown(snackbar_, "Next Round in %d");
    }
    return;
  }
  User* user = User::getInstance();
  if (myCoins > 0) {
    user->addCoins(myCoins);
    playSound(kWinnerSound);
    snackbar(format("YOU WIN %s COINS", Utils::currency(static_cast<double>(myCoins))), kSnackSeconds);
    user->addLeaderboardScore("rummy_point_won", 1);
    user->addLeaderboardScore("rummy_games_won", 1);
  } else if (myCoins < 0) {
    loseCoins(myCoins);
  }
  // Compared after this round's win or loss has been booked. A point value of 50 asks for 50 * 80
  // = 4000 coins; the product is worked out in 64 bits so a large value does not overflow.
  const int64_t needed = int64_t{pointValue_} * kCoverPoints;
  if (static_cast<int64_t>(user->getCoins()) < needed) {
    GameServices::dialogs().showMessageBox(
        format("You need atleast %s coins to play this game", Utils::currency(static_cast<double>(needed))),
        "Not Enough Chips");
    // Without enough coins the player is sent to the lobby, and no countdown is scheduled.
    GameServices::launchLobby();
    return;
  }
  // The countdown begins 4 seconds late, when the notice of the win or loss has had its time, and
  // so is 4 seconds shorter: a total of 15 leaves 11.
  const int countdown = p.total_duration() - 4;
  scheduleOnce(
      [this, countdown](float) {
        if (QVEffects* effects = QVEffects::getInstance()) {
          snackbar_.setDuration(static_cast<float>(countdown));
          effects->snackbarCountdown(snackbar_, "Start New Round in %d");
        }
      },
      4, kShowWaitTimer);
}

// Closes a pool game. A win is credited here; the losing branch takes nothing from the wallet, as
// the buy-in already left it with the DEPOSIT packet.
void RummyLayer::onFinalResult(const RummyPacket& p) {
  engine::log(engine::LogLevel::Info, "FINAL RESULTS ARE HERE");
  int64_t myCoins = 0;
  for (const RummyPacket::Result& score : p.scores())
    if (isMine(score.seat())) myCoins = score.coins();
  std::string text;
  if (myCoins > 0) {
    playSound(kWinnerSound);
    User::getInstance()->addCoins(myCoins);
    text = format("Congratulations!! You won %s coins.", Utils::currency(static_cast<double>(myCoins)));
    User::getInstance()->addLeaderboardScore("rummy_pool_won", 1);
    User::getInstance()->addLeaderboardScore("rummy_games_won", 1);
  } else {
    // The amount is negated for the text, so -500 reads as 500 coins lost.
    text = format("Bad Day!! You lost %s coins.", Utils::currency(static_cast<double>(-myCoins)));
  }
  // The pool is over whichever button is chosen, so the way back to it is dropped before the popup
  // opens.
  MainMenuLayer::clearResumeURL();
  PopupLayer* popup = PopupLayer::create(text, "Lobby", "Stay Here");
  if (!popup) return;
  popup->okCallback = [] { GameServices::launchLobby(); };
  addChild(popup, kFinalPopupZ);
}
