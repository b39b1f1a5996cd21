/*
 * Turns a card message into a tile that can be drawn and tapped. init copies the card, and build
 * walks its element tree and creates the nodes; they get their places only when setUnitSize fixes
 * the tile's size and starts layout. internalLayout then descends the same tree, with layoutRow
 * for stacked children, and finds each element's node by the element's address inside card_. A
 * completed touch ends in doAction, which passes the card's action to the lobby, the player, the
 * purchases or a new scene. shouldShow and score depend on the current balance, so their results
 * can change between calls.
 */
#include "lobby/OBCardNode.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Device.h"
#include "engine/services/Dialogs.h"
#include "lobby/LoadingLayer.h"
#include "lobby/QuorvinPurchases.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/SearchTableLayer.h"

using com::quorvinlabs::LobbyPacket2;
using engine::Rect;
using engine::Size;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
const Rect kBackgroundInsets(10, 10, 30, 30);
constexpr float kPressDelay = 0.1f, kPressFade = 0.1f;

// Top, right, bottom, left from one to four values; anything else is no spacing.
std::array<float, 4> expandSpacing(const google::protobuf::RepeatedField<int32_t>& values) {
  const auto v = [&](int i) { return static_cast<float>(values.Get(i)); };
  switch (values.size()) {
    case 1: return {v(0), v(0), v(0), v(0)};
    // Two values serve top and bottom, then right and left: 4, 10 becomes 4, 10, 4, 10.
    case 2: return {v(0), v(1), v(0), v(1)};
    case 3: return {v(0), v(1), v(0), v(2)};
    case 4: return {v(0), v(1), v(2), v(3)};
    default: return {0, 0, 0, 0};
  }
}

const char* fontFor(LobbyPacket2::LayoutType type) {
  switch (type) {
    case LobbyPacket2::TEXT_DIN_32: return "fonts/din_32.fnt";
    case LobbyPacket2::TEXT_DIN_40: return "fonts/din_40.fnt";
    case LobbyPacket2::TEXT_DIN_80: return "fonts/din_80.fnt";
    case LobbyPacket2::TEXT_AERO_30: return "fonts/aero_30.fnt";
    default: return nullptr;
  }
}

// How far a text leaf sits below the centre of its box: the fonts' baselines are low.
float textDrop(LobbyPacket2::LayoutType type) {
  switch (type) {
    case LobbyPacket2::TEXT_DIN_32: return 3;
    case LobbyPacket2::TEXT_DIN_40: return 5;
    case LobbyPacket2::TEXT_DIN_80: return 10;
    default: return 0;
  }
}

void playClick() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
}

}  // namespace

OBCardNode* OBCardNode::create(const Card& card) {
  return engine::create<OBCardNode>(card);
}

OBCardNode::~OBCardNode() = default;

bool OBCardNode::init(const Card& card) {
  if (!Node::init()) return false;
  setCascadeOpacityEnabled(true);
  // The copy has to come before build, which stores pointers into card_. Assigning card_ again
  // later would leave elementsWithNodes_ pointing at the wrong or at destroyed elements.
  card_ = card;
  // "card_game_videopoker", "card_drill_teenpatti": for scripts and tests.
  std::string type = LobbyPacket2::ActionType_Name(card_.action().type());
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  setName("card_" + type + "_" + gameTypeInString(card_.action().game()));
  background_ = engine::Scale9Sprite::createWithSpriteFrameName(kBackgroundFrame, kBackgroundInsets);
  if (background_) {
    addChild(background_);
  } else {
    engine::log(engine::LogLevel::Error, "OBCardNode: no frame %s", kBackgroundFrame);
  }
  build(*card_.mutable_root());
  return true;
}

engine::Node* OBCardNode::makeNode(const Element& element) const {
  const LobbyPacket2::LayoutType type = element.type();
  switch (type) {
    case LobbyPacket2::IMAGE_NINE_PATCH: {
      const auto& r = element.nine_patch();
      return engine::Scale9Sprite::createWithSpriteFrameName(
          element.image(), Rect(static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
                                static_cast<float>(r.height())));
    }
    case LobbyPacket2::IMAGE_STRETCH:
    case LobbyPacket2::IMAGE_CENTER: return engine::Sprite::createWithSpriteFrameName(element.image());
    default: break;
  }
  if (const char* font = fontFor(type)) return engine::Label::createWithBMFont(font, element.text());
  return nullptr;
}

// Nodes become direct children of the tile whatever their depth in the tree, so the layout can
// work in one coordinate system. An element without a node is passed over, but its children are
// still visited.
void OBCardNode::build(Element& element) {
  if (engine::Node* node = makeNode(element)) {
    addChild(node);
    element.set_user_index(static_cast<int32_t>(elementNodes_.size()));
    elementNodes_.emplace_back(node);
    elementsWithNodes_.push_back(&element);
    if (element.has_color()) {
      node->setColor(engine::Color3B(static_cast<uint8_t>(element.color().r()),
                                     static_cast<uint8_t>(element.color().g()),
                                     static_cast<uint8_t>(element.color().b())));
    }
    if (element.has_opacity()) node->setOpacity(static_cast<uint8_t>(element.opacity() % 256));
  }
  for (Element& child : *element.mutable_child()) build(child);
}

// Compares addresses, not contents: the element has to come from this tile's own card, as
// getCard() returns it, and a copy finds nothing.
engine::Node* OBCardNode::nodeFor(const Element& element) const {
  const auto found = std::find(elementsWithNodes_.begin(), elementsWithNodes_.end(), &element);
  return found == elementsWithNodes_.end() ? nullptr : elementNodes_[found - elementsWithNodes_.begin()].get();
}

void OBCardNode::setUnitSize(float unit, float gap) {
  if (unit == unitSize_) return;
  unitSize_ = unit;
  const float x = static_cast<float>(getXSpan()), y = static_cast<float>(getYSpan());
  // A tile that spans several units also covers the space between them, 2 * gap each time: a span
  // of 2 with unit 100 and gap 5 gives 200 + 10 = 210.
  setContentSize(Size(x * unit + (x - 1) * 2 * gap, y * unit + (y - 1) * 2 * gap));
  layout();
}

void OBCardNode::layout() {
  if (unitSize_ == 0) return;
  laidOut_ = true;
  const Size size = getContentSize();
  if (background_) {
    // The background is 10 units larger than the tile and pinned to its upper left corner, so the
    // surplus shows at the right and the bottom.
    background_->setContentSize(Size(size.width + 10, size.height + 10));
    Position::position(background_, 0, size.height, 0, 1);
  }
  internalLayout(card_.root(), Rect(0, 0, size.width, size.height));
}

// Fits an element into r and returns the space it takes, margins included. layoutRow calls this
// repeatedly for the same child, so a run has to set scale and position afresh instead of building
// on the last one.
Size OBCardNode::internalLayout(const Element& element, const Rect& r) {
  float w = element.width_in_percent() ? element.width() * r.size.width / 100 : static_cast<float>(element.width());
  float h =
      element.height_in_percent() ? element.height() * r.size.height / 100 : static_cast<float>(element.height());
  // A size of 0 means not given: the element starts from the whole available space and may shrink
  // to its content further down.
  if (w == 0) w = r.size.width;
  if (h == 0) h = r.size.height;
  const std::array<float, 4> p = expandSpacing(element.padding());
  const std::array<float, 4> m = expandSpacing(element.margin());
  // The stated size includes the margins: 200 wide with 10 at either side leaves wm = 180.
  float wm = w - m[1] - m[3];
  float hm = h - m[0] - m[2];
  const auto occupied = [&] { return Size(wm + m[1] + m[3], hm + m[0] + m[2]); };
  engine::Node* node = nodeFor(element);

  switch (element.type()) {
    case LobbyPacket2::FRAME:
    case LobbyPacket2::IMAGE_NINE_PATCH:
    case LobbyPacket2::IMAGE_REPEAT:
    case LobbyPacket2::IMAGE_STRETCH: {
      // The y axis points upwards, so the origin moves by the bottom values. The children share
      // this one rectangle and may overlap.
      const Rect inner(r.origin.x + m[3] + p[3], r.origin.y + m[2] + p[2], wm - p[1] - p[3], hm - p[0] - p[2]);
      float widest = 0, tallest = 0;
      for (const Element& child : element.child()) {
        const Size s = internalLayout(child, inner);
        widest = std::max(widest, s.width);
        tallest = std::max(tallest, s.height);
      }
      // The children had to be laid out first because the size can depend on them: padding of 5 at
      // either side and a widest child of 120 give 130.
      if (element.width() == 0) wm = p[3] + widest + p[1];
      if (element.height() == 0) hm = p[0] + tallest + p[2];
      if (node) {
        if (element.type() == LobbyPacket2::IMAGE_NINE_PATCH) {
          node->setContentSize(Size(wm, hm));
        } else if (element.type() == LobbyPacket2::IMAGE_STRETCH) {
          const Size own = node->getContentSize();
          if (own.width > 0 && own.height > 0) node->setScale(wm / own.width, hm / own.height);
        }
        Position::position(node, r.getMidX(), r.getMidY(), 0.5f, 0.5f);
      }
      return occupied();
    }
    case LobbyPacket2::ROW: return layoutRow(element, r, wm, hm, m);
    case LobbyPacket2::IMAGE_CENTER:
    case LobbyPacket2::TEXT_DIN_32:
    case LobbyPacket2::TEXT_DIN_40:
    case LobbyPacket2::TEXT_DIN_80:
    case LobbyPacket2::TEXT_AERO_30: {
      if (!node) return occupied();
      const Size own = node->getContentSize();
      float s = 1;
      if (own.width > 0 && own.height > 0) s = std::min(wm / own.width, hm / own.height);
      // A large picture or text shrinks but a small one is not enlarged: 300 x 50 in 150 x 100
      // gets min(0.5, 2) = 0.5.
      if (s >= 1) s = 1;
      node->setScale(s);
      Position::position(node, r.getMidX(), r.getMidY(), 0.5f, 0.5f);
      Position::shift(node, 0, -textDrop(element.type()));
      if (element.width() == 0) wm = own.width * s;
      if (element.height() == 0) hm = own.height * s;
      return occupied();
    }
    default: return Size::ZERO;  // COLUMN and unknown types have no layout of their own
  }
}

// Stacks the children vertically. Fixed heights are measured first, children with a height of 100
// percent then share what is left, and a last pass lays them all out again, since final places are
// known only once the heights are.
Size OBCardNode::layoutRow(const Element& element, const Rect& r, float wm, float hm,
                           const std::array<float, 4>& m) {
  const int count = element.child_size();
  std::vector<float> heights(static_cast<size_t>(count), 0);
  const auto flexible = [](const Element& child) { return child.height_in_percent() && child.height() == 100; };
  float remaining = hm, widest = 0;
  int flexibleCount = 0;
  for (int i = 0; i < count; ++i) {
    const Element& child = element.child(i);
    if (flexible(child)) {
      ++flexibleCount;
      continue;
    }
    const Size s = internalLayout(child, Rect(r.origin.x, r.origin.y, wm, hm));
    widest = std::max(widest, s.width);
    heights[i] = s.height;
    // With hm 300 and a fixed child of 60, 240 remain, so two flexible children get 120 each. The
    // floor of 0 prevents a negative share when the fixed children are too tall.
    remaining = std::max(0.0f, remaining - s.height);
  }
  for (int i = 0; flexibleCount > 0 && i < count; ++i) {
    const Element& child = element.child(i);
    if (!flexible(child)) continue;
    const Size s = internalLayout(child, Rect(r.origin.x, r.origin.y, wm, remaining / flexibleCount));
    widest = std::max(widest, s.width);
    heights[i] = s.height;
  }
  if (element.width() == 0) wm = widest;
  // With no height given and no flexible child, the row shrinks to its children: 60 and 90 out of
  // 300 leave 150, so hm becomes 150.
  if (element.height() == 0 && flexibleCount == 0) hm = std::max(0.0f, hm - remaining);
  const float x0 = r.origin.x + (r.size.width - wm) * 0.5f;
  float y = r.origin.y + (r.size.height - hm) * 0.5f;
  // y grows upwards, so the first child takes the lowest place.
  for (int i = 0; i < count; ++i) y += internalLayout(element.child(i), Rect(x0, y, wm, heights[i])).height;
  return Size(wm + m[1] + m[3], hm + m[0] + m[2]);
}

// The delay keeps a brief touch from darkening the tile: touchUp and touchCancelled stop the
// sequence, possibly before the fade has begun.
void OBCardNode::touchDown(const engine::Vec2&) {
  runAction(engine::Sequence::create(engine::DelayTime::create(kPressDelay),
                                     engine::FadeTo::create(kPressFade, kPressedOpacity)));
}

void OBCardNode::touchUp(const engine::Vec2&) {
  stopAllActions();
  setOpacity(255);
  playClick();
  if (card_.has_action()) doAction();
}

void OBCardNode::touchCancelled() {
  stopAllActions();
  setOpacity(255);
}

void OBCardNode::doAction() {
  const LobbyPacket2::CardAction& action = card_.action();
  switch (action.type()) {
    case LobbyPacket2::DRILL:
      if (lobby_) lobby_->drill(gameTypeInString(action.game()));
      break;
    case LobbyPacket2::FACEBOOK: {
      // removeCard may drop the last reference to this tile while the method is still running.
      engine::RefPtr<OBCardNode> keepAlive(this);
      User::getInstance()->loginUsingFacebook();
      if (lobby_) lobby_->removeCard(this, true);
      break;
    }
    case LobbyPacket2::FILTER_GAME: {
      if (!lobby_) break;
      SearchTableLayer* search = SearchTableLayer::create(action);
      if (!search) break;
      search->setBootKey(action.filter_key());
      for (uint64_t value : action.filter_value()) search->addOption(static_cast<long>(value));
      if (action.has_filter_multiplier()) search->setMultiplier(action.filter_multiplier());
      lobby_->addChild(search, 100);
      break;
    }
    case LobbyPacket2::GAME: {
      if (action.has_min_coins() && User::getInstance()->getCoins() < action.min_coins()) {
        // The button text is joined from pieces because in a single literal the C of Coins would
        // be read as another hex digit of the escape.
        GameServices::dialogs().showMessageBox(
            "You don't have enough coins to play this game. Buy some now or wait for bonus.",
            std::string("Buy ") + '\x02' + "Coins");
        break;
      }
      engine::Scene* scene = engine::Scene::create();
      LoadingLayer* loading = LoadingLayer::create(action);
      if (!scene || !loading) break;
      scene->addChild(loading);
      engine::Director::getInstance()->replaceScene(scene);
      break;
    }
    case LobbyPacket2::RATE:
      playClick();
      User::getInstance()->rate();
      break;
    case LobbyPacket2::BUY:
      QuorvinPurchases::getInstance()->purchase(action.inapp_productid());
      break;
    case LobbyPacket2::APP:
      GameServices::device().openUrl("market://details?id=" + action.android_package());
      break;
    default: break;
  }
}

bool OBCardNode::shouldShow() const {
  const auto type = card_.action().type();
  if (type == LobbyPacket2::FACEBOOK && User::getInstance()->isFacebook()) return false;
  if (type == LobbyPacket2::RATE && User::getInstance()->hasRated()) return false;
  return shouldShowAccordingToCard();
}

// Both limits are inclusive: with 100 and 500, a balance of 500 shows the card and 501 hides it.
bool OBCardNode::shouldShowAccordingToCard() const {
  if (!card_.has_filter()) return true;
  const auto& filter = card_.filter();
  const uint64_t coins = User::getInstance()->getCoins();
  if (filter.has_show_min_coins() && coins < filter.show_min_coins()) return false;
  if (filter.has_show_max_coins() && coins > filter.show_max_coins()) return false;
  return true;
}

// The squared distance between the balance and rank_coin, so a lower score means a closer match. A
// card without a rank gets -1, which no real score can be.
double OBCardNode::score() const {
  if (!card_.has_filter() || !card_.filter().has_rank_coin()) return -1;
  // Both values become signed before the subtraction because unsigned ones would wrap: 300 - 500
  // gives -200 and a score of 40000. Squaring as a double avoids integer overflow.
  const int64_t difference =
      static_cast<int64_t>(User::getInstance()->getCoins()) - static_cast<int64_t>(card_.filter().rank_coin());
  const double d = static_cast<double>(difference);
  return d * d;
}

// These strings go into the node's name and to the lobby's drill, so changing one affects both.
std::string OBCardNode::gameTypeInString(const GameType& game) {
  switch (game) {
    case LobbyPacket2::TEENPATTI: return "teenpatti";
    case LobbyPacket2::RUMMY: return "rummy";
    case LobbyPacket2::VIDEOPOKER: return "videopoker";
    case LobbyPacket2::ROULETTE: return "roulette";
    case LobbyPacket2::BINGO: return "bingo";
    case LobbyPacket2::POKER: return "poker";
    case LobbyPacket2::TAMBOLA: return "tambola";
    case LobbyPacket2::BLACKJACK: return "blackjack";
    case LobbyPacket2::CRAPS: return "craps";
    case LobbyPacket2::SLOTS: return "slots";
    case LobbyPacket2::ZARNIK_CASINO: return "zarnik_casino";
    case LobbyPacket2::MIROVEL_CASINO: return "mirovel_casino";
    default: return "none";
  }
}
