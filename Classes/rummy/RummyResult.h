#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"
#include "table/TPCard.h"

namespace engine {
class Label;
class Scale9Sprite;
}  // namespace engine

// A declared Rummy hand as the table server judged it: the cards laid out group by group, each
// group labelled with its tag ("PURE RUN", "SET", "RUN", "INVALID") and framed by a green glow
// (valid) or a red one (invalid); or one message such as "DROPPED" for a player without a hand.
// The client never judges a group: the tags come with the hand.
class RummyResult : public engine::Node {
 public:
  static constexpr size_t kMaxGroups = 6;
  // A declared hand holds 13 cards, 14 with the one drawn; cards past these are not shown, so that
  // an overlong hand from the server costs no more than a whole one.
  static constexpr size_t kMaxCards = 14;
  // Cards of a group overlap: each shows this fraction of a card width of the one beneath.
  static constexpr float kCardStep = 0.33f;

  static RummyResult* create(float width);
  using Node::init;
  bool init(float width);

  // "pure_run" -> "PURE RUN", "set" -> "SET", "run" -> "RUN", "invalid" -> "INVALID"; anything else
  // as written.
  static std::string visualResult(const std::string& tag);
  // 0 (red) for "invalid", 1 (green) for every other tag.
  static int tagForResult(const std::string& tag);

  // Groups joined by ":", cards by ","; tags joined by ":" in the same order. Empty groups are
  // skipped with their tags; at most kMaxGroups groups and kMaxCards cards are read. The cards stay
  // hidden until show().
  void setResult(const std::string& hand, const std::string& tags);
  void setMessage(const std::string& text);
  void show(float seconds, float stagger);
  void clear();

  size_t getGroupCount() const { return groupCount_; }
  const std::vector<engine::RefPtr<TPCard>>& getCards(size_t group) const { return cards_.at(group); }
  engine::Label* getTagLabel(size_t group) const { return tagLabels_.at(group).get(); }
  engine::Scale9Sprite* getGreenGlow(size_t group) const { return greenGlows_.at(group).get(); }
  engine::Scale9Sprite* getRedGlow(size_t group) const { return redGlows_.at(group).get(); }
  engine::Label* getMessageLabel() const { return message_.get(); }
  TPCardStyle getCardStyle() const { return style_; }
  const engine::Size& getCardSize() const { return cardSize_; }
  float getCardScale() const { return scale_; }

 private:
  void layOutGroup(size_t group, float startX, float seconds);
  void revealGroup(size_t group, float delay);

  size_t groupCount_ = 0;
  std::array<std::vector<engine::RefPtr<TPCard>>, kMaxGroups> cards_;
  std::array<engine::RefPtr<engine::Label>, kMaxGroups> tagLabels_;
  std::array<engine::RefPtr<engine::Scale9Sprite>, kMaxGroups> greenGlows_;
  std::array<engine::RefPtr<engine::Scale9Sprite>, kMaxGroups> redGlows_;
  engine::RefPtr<engine::Label> message_;
  TPCardStyle style_ = TPCardStyle::Small;
  engine::Size cardSize_;
  float scale_ = 1;
};
