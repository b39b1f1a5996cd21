/*
 * Lays out a row of card pictures from a notation string. One running x carries the layout: it
 * moves on by a third of a card width after each card and by a further full width after each
 * group, and its last value yields the width of the node.
 */
#include "table/TTHand.h"

#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"

TTHand* TTHand::create(const std::string& notation, TPCardStyle style, bool open) {
  return engine::create<TTHand>(notation, style, open);
}

bool TTHand::init(const std::string& notation, TPCardStyle style, bool open) {
  if (!Node::init()) return false;
  const engine::Size card = TPCard::getSize(style);
  const float step = kOverlap * card.width;

  float x = 0;
  int groups = 0;
  for (const CardList& group : Card::readGroups(notation)) {
    bool first = true;
    for (const engine::RefPtr<Card>& entry : group) {
      TPCard* view = TPCard::create(entry.get(), style);
      if (!view) {
        // A card without a view takes no place: x stays put, and the next card of the group moves
        // up into the gap.
        engine::log(engine::LogLevel::Error, "TTHand: no card view for \"%s\" in \"%s\"", entry->spec().c_str(),
                    notation.c_str());
        continue;
      }
      // The name goes to the first card actually shown, so if a group's first entry fails, its
      // second one carries it.
      if (first) view->setName("group_" + std::to_string(groups));
      first = false;
      if (open) view->open();
      addChild(view);
      Position::position(view, x, 0, 0, 0);
      cards_.emplace_back(view);
      x += step;
    }
    // A group with no view adds no gap and uses up no number, so the group names run on without
    // holes.
    if (first) continue;  // nothing of this group could be shown
    // With cards 100 wide, "As,Kd:2c" puts its cards at 0, 33 and 33 + 33 + 100 = 166.
    x += card.width;
    ++groups;
  }
  // (g - 1 + c) x 0.33w + w + (g - 1) x w, with c the commas: the last card's right edge.
  const float width = cards_.empty() ? 0 : x - step;
  setContentSize(engine::Size(width, card.height));
  return true;
}
