#pragma once

#include <array>
#include <string>
#include <vector>

#include "com/quorvinlabs/lobby2.pb.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Scale9Sprite;
}

class MainMenuLayer;

// One tile of the lobby, built from a LobbyPacket2.Card: one node per drawable element of the
// card's element tree, laid out by a small box model (frames, vertical rows, images and texts with
// percentages, margins and padding); press feedback, the card's action on a tap, and whether the
// current balance shows it and how it ranks.
class OBCardNode : public engine::Node {
 public:
  using Card = com::quorvinlabs::LobbyPacket2_Card;
  using Element = com::quorvinlabs::LobbyPacket2_CardElement;
  using GameType = com::quorvinlabs::LobbyPacket2_GameType;

  static constexpr const char* kBackgroundFrame = "card_base.png";
  static constexpr uint8_t kPressedOpacity = 100;

  static OBCardNode* create(const Card& card);

  using Node::init;
  bool init(const Card& card);
  ~OBCardNode() override;

  void setLobby(MainMenuLayer* lobby) { lobby_ = lobby; }
  MainMenuLayer* getLobby() const { return lobby_; }
  int getXSpan() const { return card_.x_span(); }
  int getYSpan() const { return card_.y_span(); }
  const Card& getCard() const { return card_; }

  void setUnitSize(float unit, float gap);
  float getUnitSize() const { return unitSize_; }
  bool isLaidOut() const { return laidOut_; }

  virtual void doAction();
  virtual void layout();

  void touchDown(const engine::Vec2& point);
  void touchUp(const engine::Vec2& point);
  void touchCancelled();

  bool shouldShow() const;
  bool shouldShowAccordingToCard() const;
  double score() const;

  static std::string gameTypeInString(const GameType& game);

  engine::Scale9Sprite* getBackground() const { return background_.get(); }
  // The node of an element, or null when it has none (containers, or a picture that is missing).
  engine::Node* nodeFor(const Element& element) const;
  size_t elementNodeCount() const { return elementNodes_.size(); }

 private:
  void build(Element& element);
  engine::Node* makeNode(const Element& element) const;
  engine::Size internalLayout(const Element& element, const engine::Rect& available);
  engine::Size layoutRow(const Element& row, const engine::Rect& available, float innerWidth, float innerHeight,
                         const std::array<float, 4>& margin);

  Card card_;
  MainMenuLayer* lobby_ = nullptr;
  float unitSize_ = 0;
  bool laidOut_ = false;
  std::vector<engine::RefPtr<engine::Node>> elementNodes_;
  std::vector<const Element*> elementsWithNodes_;  // beside elementNodes_: whose node each one is
  engine::RefPtr<engine::Scale9Sprite> background_;
};
