#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "table/TPCard.h"

// A row of card pictures from grouped card notation ("As,Kd:2c"): within a group each card lies
// over the previous one a third of a card width further on; a gap of one card width separates the
// groups. The node is as wide as the row and one card high; its cards stand on its bottom edge.
class TTHand : public engine::Node {
 public:
  static constexpr float kOverlap = 0.33f;  // of a card width, between two cards of a group

  // Open shows the faces, otherwise the backs. Entries that are not cards, or whose pictures are
  // missing, are skipped (logged) and the rest laid out without them.
  static TTHand* create(const std::string& notation, TPCardStyle style, bool open);

  using Node::init;
  bool init(const std::string& notation, TPCardStyle style, bool open);

  // In reading order.
  const std::vector<engine::RefPtr<TPCard>>& getCards() const { return cards_; }

 private:
  std::vector<engine::RefPtr<TPCard>> cards_;
};
