/*
 * Shows one judged hand, or one message, in a view sized to a given width. setResult splits the
 * hand and tag strings, builds hidden cards and stores them in group slots; show then places the
 * groups, slides the cards out and schedules each group's reveal. Labels and glows are built once
 * by init and reused for later hands, while cards are made anew for each. Either setter starts
 * with clear, so the content must be set before show is called.
 */
#include "rummy/RummyResult.h"

#include "core/Position.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "table/Card.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "Helvetica-Bold";
constexpr float kTagFontSize = 24, kMessageFontSize = 48;
constexpr float kTagDrop = 5;
constexpr float kGlowMargin = 20;
const Rect kGlowInsets(40, 40, 120, 120);
constexpr float kViewCards = 8;     // the view is eight card widths wide at its chosen style
constexpr float kHandCards = 4.8f;  // 13 cards overlapping in their groups take 4.8 card widths
constexpr float kEaseRate = 2;

}  // namespace

RummyResult* RummyResult::create(float width) {
  return engine::create<RummyResult>(width);
}

std::string RummyResult::visualResult(const std::string& tag) {
  if (tag == "pure_run") return "PURE RUN";
  if (tag == "set") return "SET";
  if (tag == "run") return "RUN";
  if (tag == "invalid") return "INVALID";
  return tag;
}

int RummyResult::tagForResult(const std::string& tag) {
  return tag == "invalid" ? 0 : 1;
}

bool RummyResult::init(float width) {
  if (!Node::init()) return false;
  // The largest style whose eight card widths the view can hold, none larger than the big cards.
  auto span = [](TPCardStyle style) { return kViewCards * TPCard::getSize(style).width; };
  // A width between two spans takes the larger style and shrinks it, so cards are scaled down
  // rather than blown up. If eight normal cards span 600 and eight big ones 800, a width of 700
  // gives big cards at 0.875. Above the big span the view itself is narrowed and the scale is 1.
  if (width > span(TPCardStyle::Big)) {
    style_ = TPCardStyle::Big;
    width = span(TPCardStyle::Big);
  } else if (width > span(TPCardStyle::Normal)) {
    style_ = TPCardStyle::Big;
  } else if (width > span(TPCardStyle::Small)) {
    style_ = TPCardStyle::Normal;
  } else {
    style_ = TPCardStyle::Small;
  }
  scale_ = width / span(style_);
  const Size base = TPCard::getSize(style_);
  cardSize_ = Size(base.width * scale_, base.height * scale_);
  setContentSize(Size(width, cardSize_.height));

  for (size_t i = 0; i < kMaxGroups; ++i) {
    // The text is a placeholder that setResult replaces. The font shrinks with the cards.
    tagLabels_[i] = engine::Label::createWithSystemFont("INVALID", kFont, kTagFontSize * scale_);
    greenGlows_[i] = engine::Scale9Sprite::createWithSpriteFrameName("green_glow.png", kGlowInsets);
    redGlows_[i] = engine::Scale9Sprite::createWithSpriteFrameName("red_glow.png", kGlowInsets);
    if (!tagLabels_[i] || !greenGlows_[i] || !redGlows_[i]) {
      engine::log(engine::LogLevel::Error, "RummyResult: the glow pictures are missing");
      return false;
    }
    addChild(greenGlows_[i]);
    addChild(redGlows_[i]);
    addChild(tagLabels_[i]);
    Position::position(tagLabels_[i], width / 2, -kTagDrop, 0.5f, 1);
  }
  message_ = engine::Label::createWithSystemFont("DROPPED", kFont, kMessageFontSize);
  addChild(message_);
  Position::parent(message_, 50, 50, 0.5f, 0.5f);
  // Hides the placeholders. It must come last, since clear uses all the labels and glows and the
  // message.
  clear();
  return true;
}

void RummyResult::clear() {
  for (auto& group : cards_) {
    for (const auto& card : group) card->removeFromParent();
    group.clear();
  }
  groupCount_ = 0;
  for (size_t i = 0; i < kMaxGroups; ++i) {
    // A delayed reveal runs as an action on this label. Left running, it would show the old
    // group's tag and glow over whatever is set next.
    tagLabels_[i]->stopAllActions();
    tagLabels_[i]->setVisible(false);
    greenGlows_[i]->setVisible(false);
    redGlows_[i]->setVisible(false);
  }
  message_->setVisible(false);
}

void RummyResult::setMessage(const std::string& text) {
  clear();
  message_->setString(text);
  Position::parent(message_, 50, 50, 0.5f, 0.5f);
  message_->setVisible(true);
}

void RummyResult::setResult(const std::string& hand, const std::string& tags) {
  clear();
  const std::vector<std::string> groups = Utils::splitString(hand, ":", true);
  const std::vector<std::string> groupTags = Utils::splitString(tags, ":", true);
  // Counts cards across all groups, and only those really created; a code that yields no card uses
  // up none of the limit.
  size_t read = 0;
  bool cut = false;
  for (size_t g = 0; g < groups.size() && !cut; ++g) {
    std::vector<engine::RefPtr<TPCard>> cards;
    for (const std::string& code : Utils::splitString(groups[g], ",", false)) {
      // Reached only when a code follows the fourteenth card. The cards already gathered for this
      // group are still shown: groups of 10 and 6 come out as 10 and 4.
      if (read == kMaxCards) {
        cut = true;
        break;
      }
      TPCard* card = TPCard::create(Card::create(code), style_);
      if (!card) continue;
      card->setVisible(false);
      card->setScale(scale_);
      addChild(card);
      cards.emplace_back(card);
      ++read;
    }
    // A group without a card takes its tag with it.
    if (cards.empty()) continue;
    if (groupCount_ == kMaxGroups) {
      engine::log(engine::LogLevel::Warning, "RummyResult: more than %zu groups; the rest is not shown", kMaxGroups);
      // These cards were already added as children, so they must be taken out again or they would
      // stay in the view outside every slot.
      for (const auto& card : cards) card->removeFromParent();
      break;
    }
    // Tags are looked up by the position in the string, slots by the groups kept. If the second of
    // three groups yields no card, the third still reads the third tag but fills slot 1.
    const std::string tag = g < groupTags.size() ? groupTags[g] : "";
    const size_t i = groupCount_++;
    tagLabels_[i]->setString(visualResult(tag));
    // The node's integer tag keeps the verdict until revealGroup picks a glow by it. A group with
    // no tag in the string gets an empty label and counts as green.
    tagLabels_[i]->setTag(tagForResult(tag));
    const float n = static_cast<float>(cards.size());
    // The first card counts in full and each further one adds a step: three cards take 1.66 card
    // widths, plus 20 on either side.
    const Size glow(cardSize_.width + (n - 1) * kCardStep * cardSize_.width + 2 * kGlowMargin,
                    cardSize_.height + 2 * kGlowMargin);
    greenGlows_[i]->setContentSize(glow);
    redGlows_[i]->setContentSize(glow);
    cards_[i] = std::move(cards);
  }
  if (cut) engine::log(engine::LogLevel::Warning, "RummyResult: more than %zu cards; the rest is not shown", kMaxCards);
}

void RummyResult::show(float seconds, float stagger) {
  setVisible(true);
  const float w = cardSize_.width;
  // An estimate from the number of groups, not from the cards present. The view is eight cards
  // wide, so room is seven: three groups need 6.8 and start 0.1 card further right, four need 7.8
  // and start at the left edge. The cast before subtracting keeps zero groups from wrapping round.
  const float needed = kHandCards * w + (static_cast<float>(groupCount_) - 1) * w;
  const float room = getContentSize().width - w;
  float x = w / 2;
  if (needed < room) x += (room - needed) / 2;
  if (message_->isVisible()) return;
  for (size_t i = 0; i < groupCount_; ++i) {
    layOutGroup(i, x, seconds);
    // Moves from this group's first card centre to the next group's, leaving the last and first
    // cards edge to edge.
    x += (static_cast<float>(cards_[i].size()) - 1) * kCardStep * w + w;
  }
  // Runs after the whole layout, because layOutGroup closes the cards and a reveal without delay
  // opens them at once.
  for (size_t i = 0; i < groupCount_; ++i) {
    // Spreads the stagger over the groups: 0.5 seconds with a stagger of 1 and four groups gives
    // 0.5, 0.75, 1 and 1.25.
    const float delay = std::max(0.0f, seconds + static_cast<float>(i) * stagger / static_cast<float>(groupCount_));
    revealGroup(i, delay);
  }
}

void RummyResult::layOutGroup(size_t group, float startX, float seconds) {
  const float w = cardSize_.width;
  const Size view = getContentSize();
  for (engine::Scale9Sprite* glow : {greenGlows_[group].get(), redGlows_[group].get()})
    Position::position(glow, startX - w / 2 - kGlowMargin, view.height + kGlowMargin, 0, 1);
  const auto& cards = cards_[group];
  for (size_t k = 0; k < cards.size(); ++k) {
    TPCard* card = cards[k].get();
    // Ends a slide left from an earlier show, which would otherwise pull the card towards its old
    // target.
    card->stopAllActions();
    Position::position(card, view.width / 2, view.height, 0.5f, 1);
    card->close();
    card->setVisible(true);
    const Vec2 target(startX + static_cast<float>(k) * kCardStep * w, card->getPosition().y);
    if (seconds > 0)
      card->runAction(engine::EaseIn::create(engine::MoveTo::create(seconds, target), kEaseRate));
    else
      card->setPosition(target);
  }
  const float lastX = startX + (static_cast<float>(cards.size()) - 1) * kCardStep * w;
  engine::Label* tag = tagLabels_[group].get();
  Position::position(tag, (startX + lastX) / 2, -kTagDrop, 0.5f, 1);
}

void RummyResult::revealGroup(size_t group, float delay) {
  engine::Label* tag = tagLabels_[group].get();
  engine::Scale9Sprite* glow = tag->getTag() == 1 ? greenGlows_[group].get() : redGlows_[group].get();
  // The copy goes into the callback, so its references keep the cards alive until a delayed reveal
  // has run.
  std::vector<engine::RefPtr<TPCard>> cards = cards_[group];
  auto reveal = [tag, glow, cards] {
    tag->setVisible(true);
    glow->setVisible(true);
    for (const auto& card : cards) card->open();
  };
  tag->stopAllActions();
  if (delay <= 0) return reveal();
  // Needed when show is repeated for the same hand, whose tag and glow are still visible from the
  // last reveal.
  tag->setVisible(false);
  greenGlows_[group]->setVisible(false);
  redGlows_[group]->setVisible(false);
  tag->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(reveal)));
}
