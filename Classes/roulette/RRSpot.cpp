/*
 * Holds the numbers of one bet spot and keeps its chips on the board in step with the stakes.
 * setMyBet stores the player's stake and creates, relabels or drops the chip and its amount label.
 * setOtherBet stores no amount and just adds or drops a marker. New nodes are placed at origin_,
 * so the origin must be set before the first bet.
 */
#include "roulette/RRSpot.h"

#include <algorithm>

#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "rules/RouletteSpots.h"
#include "table/TableSound.h"

RRSpot* RRSpot::create() {
  return engine::create<RRSpot>();
}

bool RRSpot::contains(int n) const {
  return std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end();
}

int RRSpot::multiplier() const {
  return roulette::Spot::multiplierFor(getNumbersCount());
}

void RRSpot::setMyBet(int64_t amount, engine::Node* board, bool removeNodes, bool playSound) {
  myBet_ = amount;
  if (amount != 0) {
    if (playSound) playTableSound("roulette/sound/bet.mp3");
    // A raised stake keeps the chip already there and changes its text alone.
    if (!myChip_ && !myLabel_) {
      myChip_ = engine::Sprite::createWithSpriteFrameName("table_chip_green.png");
      myLabel_ = engine::Label::createWithBMFont("roulette/arial-20.fnt", "");
      for (engine::Node* node : {static_cast<engine::Node*>(myChip_), static_cast<engine::Node*>(myLabel_)}) {
        // If one of the two could not be created, the other is still shown.
        if (!node) continue;
        node->setPosition(origin_);
        board->addChild(node, kMyChipZ);
      }
    }
    if (myLabel_) myLabel_->setString(Utils::currency(static_cast<double>(amount)));
    return;
  }
  if (removeNodes) {
    if (myChip_) myChip_->removeFromParent();
    if (myLabel_) myLabel_->removeFromParent();
  }
  // Forgotten in both cases, so the next stake builds new nodes. A caller that passes removeNodes
  // as false has to fetch the old ones through the getters beforehand.
  myChip_ = nullptr;
  myLabel_ = nullptr;
}

void RRSpot::setOtherBet(int64_t amount, engine::Node* board, bool removeNode) {
  // A change from one non-zero amount to another alters nothing on the board.
  if (amount != 0 && !otherChip_) {
    otherChip_ = engine::Sprite::createWithSpriteFrameName("table_chip_blue.png");
    if (!otherChip_) return;
    otherChip_->setOpacity(150);
    otherChip_->setPosition(origin_);
    board->addChild(otherChip_, kOtherChipZ);
  } else if (amount == 0 && otherChip_) {
    if (removeNode) otherChip_->removeFromParent();
    otherChip_ = nullptr;
  }
}
