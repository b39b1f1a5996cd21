/*
 * Keeps the view state of a five-seat card table and declares the operations that the game screens
 * call on it. Pictures, labels and positions belonging to a seat sit in parallel arrays indexed by
 * local seat, those of the shared cards in parallel arrays indexed by slot. An operation takes a
 * server seat number, and seatView shows how it reaches a view: localSeat turns the number into
 * the array index. The getters near the end of the public part skip that step and index the arrays
 * directly. Clicks travel the other way, out through the three callbacks.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

namespace engine {
// Only pointers to these types appear below, so declarations are enough; code that calls through
// the pointers has to include their headers itself.
class Label;
class Sprite;
}  // namespace engine

class TPCard;
class TPSeat;

// 0 the Rummy points table, 1 the Rummy pool tables, 2 Teen Patti, 3 the developer test screen.
enum class TPTableStyle : int { RummyPoints = 0, RummyPool = 1, TeenPatti = 2, Test = 3 };
// Which seats an operation on all players touches.
enum class TPSeatFilter : int { All = 0, Occupied = 1, Empty = 2 };

// The five-seat card table of Teen Patti and Rummy. Callers speak in the server's seat numbers
// (0 to 4); the table turns them so that the focus seat, the local player's, sits at the bottom
// (local seat 4) and the others follow clockwise. A seat number outside 0 to 4, or a shared-card
// slot at or above the number of slots, is logged as a caller error and changes nothing.
class TPTable : public engine::Layer {
 public:
  // Sizes all the arrays indexed by local seat and, as kSeats - 1 = 4, gives the starting focus.
  static constexpr int kSeats = 5;
  // Sizes the four commonXxx_ arrays. It is the room available, while numCommon_ is the number of
  // slots in use, so a table with three shared cards still has five array entries.
  static constexpr int kMaxCommonCards = 5;
  static constexpr float kCommonCardHeight = 109;

  static TPTable* create(TPTableStyle style, float verticalOffset);
  using Layer::init;
  // An overload, not an override: without the using line above, this two-argument version would
  // hide the init functions of the base class.
  bool init(TPTableStyle style, float verticalOffset);
  ~TPTable() override;

  // The result serves as an index into the seat arrays, so it has to lie in 0 to 4 wherever it is
  // used that way.
  int localSeat(int actual) const;
  int actualSeat(int local) const;

  // Players.
  void sitPlayer(int seat, const std::string& name, const std::string& avatar);
  void leavePlayer(int seat);
  void leaveAllPlayers();
  bool isSitting(int seat) const;
  std::string getPlayerName(int seat, int me) const;
  std::string getPlayerAvatar(int seat) const;
  // Takes a server seat number, unlike getSeatAtLocal, which takes a local one; the two agree only
  // where localSeat leaves the number unchanged.
  TPSeat* getSeat(int seat) const;  // null for a number outside 0 to 4
  // The focus decides which local seat a server seat falls on, so a local index worked out before
  // this call may stand for another player after it.
  void setFocus(int seat);
  int getFocus() const { return focus_; }
  void setPlayerOpacity(int seat, uint8_t opacity);
  uint8_t getPlayerOpacity(int seat) const;
  void setAllPlayersOpacity(uint8_t opacity, TPSeatFilter filter);
  void playerMessage(int seat, const std::string& text, float seconds);
  void setAllPlayerMessages(TPSeatFilter filter, const std::string& text, float seconds);
  void clearPlayerMessage(int seat);
  void clearAllPlayerMessages(TPSeatFilter filter);
  void showChatMessage(int seat, const std::string& text, float seconds);
  void setChips(int seat, long long chips);
  void setChipsVisible(int seat, bool visible);
  void setAnnotation(int seat, const std::string& frameName);
  void clearAnnotation(int seat);
  void clearAllAnnotations(TPSeatFilter filter);
  void startTurn(int seat, float duration, float start, bool sound);
  void endTurn(int seat);
  void endAllTurns();
  void showWinnerEffect(int seat, float seconds);

  // Cards at the seats.
  void cardsOnTable(int seat);
  void cardsInHand(int seat, int count);
  void cardsVisible(int seat, const std::string& hand, bool sound);
  void removeCards(int seat, bool sound);
  void removeAllCards(TPSeatFilter filter);
  void setAllowClicksOnCards(int seat, bool allow);
  void setAllowCardsSelection(int seat, bool allow);
  void sort(int seat);
  void groupSelected(int seat);
  int countSelected(int seat) const;
  TPCard* getSelectedCard(int seat) const;
  std::string getHand(int seat) const;
  void drawCard(int seat, int slot, const std::string& card, bool sound);
  void discardSelectedCard(int seat, int slot, bool sound);
  void discardAnyCard(int seat, int slot, bool sound);

  // The middle of the table.
  void setPot(long long amount);
  // Comes from the stored number, not from the text of the pot label, so shortening the amount for
  // display cannot change it.
  long long getPot() const { return pot_; }
  void setPotVisible(bool visible);
  void placeBet(int seat, long long amount, float seconds, bool sound);
  void winPot(int seat, long long amount, bool sound);
  void setNumCommonCards(int count);
  // The slots in use, not kMaxCommonCards.
  int getNumCommonCards() const { return numCommon_; }
  void showCommonCard(int slot, const std::string& card);
  void hideCommonCard(int slot);
  void clearCommonCards();
  void showJoker(const std::string& card);
  void hideJoker();
  void setDealerPosition(int seat);
  // Is -1 as long as no dealer has been set; test for that before using it as a seat number.
  int getDealerPosition() const { return dealer_; }
  void tableMessageTop(const std::string& text, float seconds);
  void tableMessageBottom(const std::string& text, float seconds);
  void clearTableMessage();
  void setCentralDecoration(engine::Node* sprite, float shift);
  void setSideDecoration(engine::Node* left, engine::Node* right, const engine::Vec2& offset);

  void onEnter() override;
  void onExit() override;

  // What the views show, for the game screens' own layout and for tests.
  TPTableStyle getStyle() const { return style_; }
  // Indexes by local seat without a range check: std::array's operator[] leaves an index outside 0
  // to 4 undefined, where getSeat answers null. The same holds for the other getters here that
  // take a local seat.
  TPSeat* getSeatAtLocal(int local) const { return seats_[local]; }
  engine::Sprite* getTablePile(int local) const { return tablePiles_[local]; }
  engine::Sprite* getBetMarker(int local) const { return betMarkers_[local]; }
  engine::Label* getBetLabel(int local) const { return betLabels_[local]; }
  // Refers into the table's own array, so copy the value if it has to outlive the table.
  const engine::Vec2& getBetPosition(int local) const { return betPositions_[local]; }
  engine::Sprite* getPotBox() const { return potBox_; }
  engine::Sprite* getPotChips() const { return potChips_; }
  engine::Label* getPotLabel() const { return potLabel_; }
  // Unchecked as well: the slot has to be within 0 to 4, whatever getNumCommonCards says.
  const engine::Vec2& getCommonSlot(int slot) const { return commonSlots_[slot]; }
  int getCommonPerspective(int slot) const { return commonPerspective_[slot]; }
  // Null while the slot has no picture, which is how each slot starts.
  engine::Sprite* getCommonCard(int slot) const { return commonCards_[slot]; }
  const std::string& getCommonText(int slot) const { return commonTexts_[slot]; }
  engine::Sprite* getJoker() const { return joker_; }
  engine::Sprite* getDealerMarker() const { return dealerMarker_; }
  engine::Sprite* getMessageBox() const { return messageBox_; }
  engine::Label* getMessageLabel() const { return messageLabel_; }
  engine::Label* getBottomMessage() const { return bottomMessage_; }
  const engine::Vec2& getMessageShownPoint() const { return messageShown_; }
  const engine::Vec2& getMessageHiddenPoint() const { return messageHidden_; }

  // A screen sets the callbacks it needs and leaves the others empty. Calling an empty
  // std::function throws, so test each one before the call.
  std::function<void(int seat)> cardsClickedCallback;
  std::function<void(int seat, int selected)> cardsSelectedCallback;
  std::function<void(int slot)> commonCardClickedCallback;

 private:
  bool buildBackground();
  bool buildMessages();
  bool buildSeats();
  bool buildPilesAndMarkers();
  bool buildPot();
  TPSeat* makeSeat(int local);
  bool checkSeat(int seat, const char* operation) const;
  bool checkSlot(int slot, const char* operation) const;
  bool matches(int seat, TPSeatFilter filter) const;
  // Makes no range check of its own, so a number that comes from a caller has to pass checkSeat
  // first. The result is null until the seats have been built.
  TPSeat* seatView(int seat) const { return seats_[localSeat(seat)]; }
  // True for TeenPatti and Test, false for both Rummy styles; a new style counts as false until it
  // is added here.
  bool focusSeatHasHand() const { return style_ == TPTableStyle::TeenPatti || style_ == TPTableStyle::Test; }
  engine::Sprite* makeCommonPicture(int perspective, const std::string& card) const;
  int commonSlotAt(const engine::Vec2& worldPoint) const;
  void placePotLabel();

  TPTableStyle style_ = TPTableStyle::TeenPatti;
  float verticalOffset_ = 0;
  // Starts at kSeats - 1 = 4, so server seat 4 has the bottom place until another focus is chosen.
  int focus_ = kSeats - 1;
  // -1 stands for no dealer. It is no valid index, so it must not reach the seat arrays.
  int dealer_ = -1;
  long long pot_ = 0;
  int numCommon_ = 0;

  // The empty braces set the pointers to null; without them they would start with indeterminate
  // values. These raw pointers keep nothing alive, so whatever removes a node also has to clear
  // its entry.
  std::array<TPSeat*, kSeats> seats_{};
  std::array<engine::Sprite*, kSeats> tablePiles_{};
  std::array<engine::Sprite*, kSeats> betMarkers_{};
  std::array<engine::Label*, kSeats> betLabels_{};
  std::array<engine::Vec2, kSeats> betPositions_{};
  std::array<engine::Vec2, kMaxCommonCards> commonSlots_{};
  // Entry i belongs to the same slot as entry i of the other commonXxx_ arrays, so the four have
  // to be changed together.
  std::array<int, kMaxCommonCards> commonPerspective_{};
  std::array<engine::Sprite*, kMaxCommonCards> commonCards_{};
  std::array<std::string, kMaxCommonCards> commonTexts_{};
  engine::Sprite* joker_ = nullptr;
  engine::Sprite* dealerMarker_ = nullptr;
  engine::Sprite* potBox_ = nullptr;
  engine::Sprite* potChips_ = nullptr;
  engine::Label* potLabel_ = nullptr;
  engine::Sprite* messageBox_ = nullptr;
  engine::Label* messageLabel_ = nullptr;
  engine::Label* bottomMessage_ = nullptr;
  engine::Vec2 messageShown_;
  engine::Vec2 messageHidden_;
  // Holds a reference of its own, unlike the raw pointers above, so the listener lives at least
  // until this is reset.
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
