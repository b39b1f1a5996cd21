#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "table/Deck.h"
#include "videopoker/CardNode.h"
#include "videopoker/VideoPokerVariant.h"

namespace com::quorvinlabs {
enum VideoPokerGameType : int;
}

namespace engine {
class Label;
class MenuItemSprite;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// The video poker screen of one variant: the player sets a bet, deals five cards, taps cards to
// hold them, draws once and is paid by the variant's paytable. Chips move through the wallet at
// once: the bet leaves it when the hand is dealt, the win comes in when the hand is judged.
//
// A hand goes Idle (DEAL enabled) -> Dealing (the cards turn one by one) -> Holding (DRAW enabled,
// taps hold) -> Drawing (the new cards turn) -> Idle (paid, game-over block, the title again
// 2.5 s later). The bet is 64-bit: it climbs the 1-2-5 ladder as far as the signed range reaches,
// and every amount derived from it saturates instead of wrapping.
class VideoPokerLayer : public engine::Layer {
 public:
  enum class Phase { Idle, Dealing, Holding, Drawing };

  static constexpr int kCards = 5;
  static constexpr float kFirstTurn = 0.5f;     // from DEAL or DRAW to the first card turning
  static constexpr float kTurnInterval = 0.1f;  // between two cards turning
  static constexpr float kTitleDelay = 2.5f;    // from a judged hand to the title showing again
  static constexpr float kPanelWidth = 844, kPanelHeight = 250, kPanelLift = 140;
  static constexpr float kRowHeight = 45, kRowPitch = 50, kRowLift = 10;
  static constexpr const char* kTurnTimer = "animate-cards";
  static constexpr const char* kTitleTimer = "show-title";

  // One line of the paytable: its box, the hand's name, what it pays at the current bet and the
  // highlight shown when it pays the hand.
  struct PaytableRow {
    engine::Scale9Sprite* box = nullptr;
    engine::Scale9Sprite* highlight = nullptr;
    engine::Label* name = nullptr;
    engine::Label* payout = nullptr;
    float inset = 0;  // of both labels from the box's ends
  };

  // A variant that "videopoker/spec.json" does not describe fit to play still makes a screen: it
  // is empty and goes back to the lobby as soon as it is shown.
  static VideoPokerLayer* create(com::quorvinlabs::VideoPokerGameType variant);

  using Layer::init;
  bool init(com::quorvinlabs::VideoPokerGameType variant);
  ~VideoPokerLayer() override;

  static const char* gameTypeToString(com::quorvinlabs::VideoPokerGameType variant);

  // The buttons. Each does nothing outside the phase in which its button can be pressed.
  void dealClicked();
  void drawClicked();
  void leftClicked();
  void rightClicked();
  void menuClicked();
  // The rules overlay of this variant above everything (the side menu's HELP entry).
  void showHelp();

  // Bet := value (at least 1); the bet box and every paytable row follow.
  void setBet(int64_t value);
  void checkResults();
  void highlight(int row);
  void resetHighlight();
  // One step of the card-turning timer.
  void animateCards(float dt);

  void onEnter() override;
  void onExit() override;

  com::quorvinlabs::VideoPokerGameType getVariant() const { return variant_; }
  bool isPlayable() const { return rules_.has_value(); }
  const VideoPokerVariant* getRules() const { return rules_ ? &*rules_ : nullptr; }
  Deck* getDeck() const { return deck_.get(); }
  Phase getPhase() const { return phase_; }
  int64_t getBet() const { return bet_; }
  // The amount the hand in play was dealt for, and what the last judged hand won.
  int64_t getStakedBet() const { return stakedBet_; }
  int64_t getLastWin() const { return lastWin_; }
  // The paytable row of the last judged hand; -1 when it paid nothing or none was judged yet.
  int getHighlightedRow() const { return highlighted_; }

  CardNode* getCardNode(int index) const { return cards_.at(static_cast<size_t>(index)).get(); }
  const std::vector<PaytableRow>& getPaytableRows() const { return rows_; }
  engine::Scale9Sprite* getCardPanel() const { return panel_; }
  engine::MenuItemSprite* getDealButton() const { return deal_; }
  engine::MenuItemSprite* getDrawButton() const { return draw_; }
  engine::MenuItemSprite* getBetDownButton() const { return betDown_; }
  engine::MenuItemSprite* getBetUpButton() const { return betUp_; }
  engine::MenuItemSprite* getMenuButton() const { return menu_; }
  engine::Label* getBalanceValue() const { return balance_; }
  engine::Label* getBetValue() const { return betValue_; }
  engine::Label* getWinValue() const { return winValue_; }
  engine::Scale9Sprite* getTitle() const { return title_; }
  engine::Sprite* getGameOverBlock() const { return gameOver_; }
  engine::Label* getFloatingBet() const { return floatingBet_; }

 protected:
  // The next card off the deck; null when there is none. Tests stack the deck through it.
  virtual Card* drawCard();

 private:
  bool setupUI();
  bool buildBottomBar();
  bool buildCardPanel();
  bool buildPaytable();
  bool buildTitleAndBlocks();
  void fitMenuBesidePaytable();
  void fitPayout(const PaytableRow& row) const;
  engine::Vec2 cardPosition(int index) const;
  // A face-down node for the next card off the deck; null when there is none (or its pictures are
  // missing).
  CardNode* newCardNode();
  // Every card back in the deck, shuffled for a new hand.
  void shuffleDeck();
  void placeCard(int index, CardNode* node);
  void startTurning();
  void finishTurning();
  void refreshBalance();
  void enableBetButtons();
  void showTitle();
  void floatBet(int64_t amount);
  void cardTouched(const engine::Vec2& worldPoint);

  com::quorvinlabs::VideoPokerGameType variant_{};
  std::optional<VideoPokerVariant> rules_;
  engine::RefPtr<Deck> deck_;
  std::array<engine::RefPtr<CardNode>, kCards> cards_;
  std::vector<PaytableRow> rows_;
  Phase phase_ = Phase::Idle;
  int64_t bet_ = 1;
  int64_t stakedBet_ = 0;
  int64_t lastWin_ = 0;
  int highlighted_ = -1;
  int revealIndex_ = 0;
  int activeTouch_ = -1;

  engine::Scale9Sprite* panel_ = nullptr;
  engine::Scale9Sprite* balanceBox_ = nullptr;
  engine::Scale9Sprite* betBox_ = nullptr;
  engine::Scale9Sprite* winBox_ = nullptr;
  engine::Label* balance_ = nullptr;
  engine::Label* betValue_ = nullptr;
  engine::Label* winValue_ = nullptr;
  engine::MenuItemSprite* deal_ = nullptr;
  engine::MenuItemSprite* draw_ = nullptr;
  engine::MenuItemSprite* betDown_ = nullptr;
  engine::MenuItemSprite* betUp_ = nullptr;
  engine::MenuItemSprite* menu_ = nullptr;
  engine::Scale9Sprite* title_ = nullptr;
  engine::Sprite* gameOver_ = nullptr;
  engine::Label* floatingBet_ = nullptr;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touches_;
  engine::RefPtr<engine::EventListenerCustom> moneyChanged_;
};
