#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "table/TPCard.h"

namespace engine {
class Event;
class Label;
class ParticleSystem;
class Sprite;
class Touch;
}  // namespace engine

class AvatarNodeWithProgress;

// How a seat shows its chips: 0 a large counter with a chip icon under the seat, 1 a counter
// inside the bottom of the avatar, 2 a plain counter under the seat.
enum class TPChipsLayout : int { Large = 0, Inside = 1, Plain = 2 };

// One player's place at a table: the avatar with its turn ring, name, chip counter, status and
// chat bubbles, winner sparkle, an annotation picture and the cards, fanned out. The hand is up to
// six ordered groups of cards (one, possibly empty, at least).
class TPSeat : public engine::Node {
 public:
  static constexpr size_t kMaxGroups = 6;
  using CardGroup = std::vector<engine::RefPtr<TPCard>>;

  static TPSeat* create();
  bool init() override;
  ~TPSeat() override;

  void sitPlayer(const std::string& name, const std::string& avatar);
  const std::string& getPlayerName() const { return playerName_; }
  const std::string& getPlayerAvatar() const { return playerAvatar_; }
  bool isOpen() const;
  virtual void openSeat();

  // A positive time shows the message that long; otherwise it stays and is remembered.
  void showMessage(const std::string& text, float seconds);
  void hideMessage();
  const std::string& getMessage() const { return message_; }
  virtual void showChatMessage(const std::string& text, bool left, float seconds);

  void startTurn(float duration, float start);
  void endTurn(bool animate);
  float getTurnDuration() const;
  float getTurnStart() const;
  void setPlayTickTick(bool on);

  virtual void setChipsLayout(TPChipsLayout layout);
  void setChips(long long chips);
  long long getChips() const { return chips_; }
  void setNameVisible(bool visible);
  bool isNameVisible() const { return nameVisible_; }
  void setChipsVisible(bool visible);
  bool isChipsVisible() const { return chipsVisible_; }

  void showWinner(float seconds);
  void addAnnotation(const std::string& frameName);
  void removeAnnotation();

  // Cards.
  virtual void showCards(int count);
  virtual void showCards(const std::string& hand);
  virtual void setCardsOpen(bool open);
  virtual bool isCardsOpen() const { return cardsOpen_; }
  virtual void addCard(TPCard* card, float seconds);
  // `target` is a point on the screen; the card flies there, scaling to `scale`, and goes.
  virtual void removeSelectedCard(const engine::Vec2& target, float seconds, float scale);
  virtual void removeAnyCard(const engine::Vec2& target, float seconds, float scale);
  virtual int numCards() const;
  virtual std::string spec() const;
  virtual void removeCards();
  virtual void groupSelected();
  virtual int countSelected() const;
  virtual TPCardStyle getCardStyle() const;
  virtual void arrangeCards(float seconds);
  virtual void resetPositions();
  void sort();
  TPCard* getSelectedCard() const;
  void mergeEmpty();
  void internalRemoveCard(int group, int index, const engine::Vec2& target, float seconds, float scale);

  void setAllowClicksOnCards(bool allow) { tapsAllowed_ = allow; }
  bool isAllowClicksOnCards() const { return tapsAllowed_; }
  void setAllowCardsSelection(bool allow) { selectionAllowed_ = allow; }
  bool isAllowCardsSelection() const { return selectionAllowed_; }

  // Layout of the fan.
  virtual engine::Vec2 getCardsCenter() const;
  virtual float getCardSpacing() const;
  virtual engine::Vec2 getCardAnchor() const { return {0.5f, 0.01f}; }
  virtual float getCardRotation() const;
  virtual float getGroupSpacing() const { return 0; }

  void setOpacity(uint8_t opacity) override;
  void onEnter() override;
  void onExit() override;

  const std::vector<CardGroup>& getGroups() const { return groups_; }
  AvatarNodeWithProgress* getAvatar() const { return avatar_; }
  engine::Label* getNameLabel() const { return nameLabel_; }
  engine::Sprite* getEmptySeat() const { return emptySeat_; }
  engine::Sprite* getStatusBubble() const { return statusBubble_; }
  engine::Label* getStatusLabel() const { return statusLabel_; }
  engine::Sprite* getChatBubble() const { return chatBubble_; }
  engine::Label* getChatLabel() const { return chatLabel_; }
  engine::Sprite* getChipsBackground() const { return chipsBackground_; }
  engine::Label* getChipsLabel() const { return chipsLabel_; }
  engine::Sprite* getAnnotation() const { return annotation_; }
  engine::ParticleSystem* getWinnerEffect() const { return winner_; }

  std::function<void(int selected)> selectionChangedCallback;
  std::function<void()> cardsTappedCallback;

 protected:
  static constexpr int kCardZ = 2;
  static constexpr const char* kArrangeTimer = "arrange-cards";

  virtual bool touchBegan(engine::Touch* touch, engine::Event* event);
  virtual void touchMoved(engine::Touch* touch, engine::Event* event);
  virtual void touchEnded(engine::Touch* touch, engine::Event* event);
  virtual void touchCancelled(engine::Touch* touch, engine::Event* event);

  // The card under a point on the screen, front-most first; null when none.
  TPCard* cardAt(const engine::Vec2& worldPoint) const;
  static bool cardContains(const TPCard* card, const engine::Vec2& worldPoint);
  // Opens or closes a card after `seconds` when its state differs from the seat's.
  void matchOpenState(TPCard* card, float seconds);
  void removeChipsCounter();
  TPCard* addCardPicture(Card* card, int group);

  std::vector<CardGroup> groups_{1};
  bool cardsOpen_ = false;
  bool tapsAllowed_ = false;
  bool selectionAllowed_ = false;
  bool nameVisible_ = true;
  bool chipsVisible_ = true;
  AvatarNodeWithProgress* avatar_ = nullptr;
  engine::Label* nameLabel_ = nullptr;
  engine::Sprite* emptySeat_ = nullptr;
  engine::Sprite* statusBubble_ = nullptr;
  engine::Label* statusLabel_ = nullptr;
  engine::Sprite* chipsBackground_ = nullptr;
  engine::Label* chipsLabel_ = nullptr;
  engine::Sprite* chipsIcon_ = nullptr;

 private:
  void buildChatBubble(bool left);

  std::string playerName_;
  std::string playerAvatar_;
  std::string message_;
  long long chips_ = 0;
  bool tickTock_ = false;
  bool tapTracking_ = false;
  engine::Sprite* chatBubble_ = nullptr;
  engine::Label* chatLabel_ = nullptr;
  engine::ParticleSystem* winner_ = nullptr;
  engine::Sprite* annotation_ = nullptr;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
