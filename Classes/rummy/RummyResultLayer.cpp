/*
 * Covers the window with the results of a round: a row of player tabs, one shared hand view and a
 * row of figures for the selected seat. Hands, tags and figures are stored by seat, and selectSeat
 * copies the chosen seat's into the shared view and labels; new data for the selected seat is
 * redrawn at once. A seat needs setPlayerAtSeat before addResult or setScore has an effect,
 * whereas setData stores figures even without a tab. A selected_ of -1 means that no seat is
 * chosen.
 */
#include "rummy/RummyResultLayer.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "rummy/RummyResult.h"
#include "table/TPSeat.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr float kTabDrop = 120;
constexpr uint8_t kTabOpacity = 155;
constexpr float kWinnerSeconds = 2;

// Puts the centre of a node's box at x, whatever its anchor.
void centreX(engine::Node* node, float x) {
  // Works from the bounding box, so scale must be set first. With anchor 0, a box 100 wide and x
  // 300, the node goes to 250 and its box spans 250 to 350.
  node->setPositionX(x - (0.5f - node->getAnchorPoint().x) * node->getBoundingBox().size.width);
}

}  // namespace

RummyResultLayer* RummyResultLayer::create() {
  return engine::create<RummyResultLayer>();
}

bool RummyResultLayer::init() {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 200))) return false;
  setName("rummy_results");  // scripts find the screen and its cross by name
  const Size window = engine::Director::getInstance()->getWinSize();

  if (engine::Sprite* background = engine::Sprite::create("onboarding/cards_texture.jpg")) {
    const Size picture = background->getContentSize();
    // The larger ratio makes the picture cover the window, cropping the excess. A 500 by 500
    // picture in a 1000 by 500 window is scaled by 2, not 1.
    background->setScale(std::max(window.width / picture.width, window.height / picture.height));
    addChild(background);
    Position::parent(background, 50, 50, 0.5f, 0.5f);
  } else {
    engine::log(engine::LogLevel::Warning, "RummyResultLayer: no background picture");
  }

  handView_ = RummyResult::create(window.width - 40);
  engine::Sprite* cross = engine::Sprite::createWithSpriteFrameName("red_cross_normal.png");
  if (!handView_ || !cross) {
    engine::log(engine::LogLevel::Error, "RummyResultLayer: the hand view or the close button cannot be built");
    return false;
  }
  addChild(handView_);
  Position::parent(handView_, 50, 50, 0.5f, 0.5f);
  Position::shift(handView_, 0, -25);
  handView_->setVisible(false);

  // A fixed set of label pairs serves every seat; showData refills them, so figures past
  // kMaxFigures are stored but not shown.
  for (size_t i = 0; i < kMaxFigures; ++i) {
    values_[i] = engine::Label::createWithBMFont("fonts/din_80.fnt", "0");
    names_[i] = engine::Label::createWithSystemFont("", "Helvetica-Bold", 32);
    if (!values_[i]) return false;
    addChild(values_[i]);
    addChild(names_[i]);
    values_[i]->setVisible(false);
    names_[i]->setVisible(false);
  }

  close_ = engine::MenuItemSprite::create(cross, engine::Sprite::createWithSpriteFrameName("red_cross_clicked.png"));
  close_->setName("rummy_results_close");
  close_->setCallback([this](engine::Ref*) {
    if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
    // Only hides the layer. Tabs, hands and selection remain, so making it visible again shows the
    // same results.
    setVisible(false);
  });
  engine::Menu* menu = engine::Menu::create({close_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 1);
  Position::position(close_, window.width, window.height, 1, 1);
  Position::shift(close_, -10, -10);
  return true;
}

void RummyResultLayer::onEnter() {
  LayerColor::onEnter();
  touches_ = engine::EventListenerTouchOneByOne::create();
  touches_->setSwallowTouches(true);
  // Claims each touch while the layer is on show, which with swallowing keeps it from what lies
  // beneath. While hidden it declines, and touches pass on.
  touches_->onTouchBegan = [this](engine::Touch*, engine::Event*) { return isVisibleInHierarchy(); };
  touches_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // Tab boxes are in this layer's coordinates, so the touch has to be converted before
    // comparing.
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    for (const auto& [seat, tab] : tabs_) {
      if (tab->getBoundingBox().containsPoint(point)) {
        selectSeat(seat);
        return;
      }
    }
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches_.get(), this);
}

void RummyResultLayer::onExit() {
  // Pairs with the registration in onEnter. Each entry makes a new listener, so leaving out the
  // removal would let old ones pile up.
  if (touches_) getEventDispatcher()->removeEventListener(touches_.get());
  touches_.reset();
  LayerColor::onExit();
}

TPSeat* RummyResultLayer::getTab(int seat) const {
  auto it = tabs_.find(seat);
  return it == tabs_.end() ? nullptr : it->second;
}

const RummyResultLayer::Figures* RummyResultLayer::getFigures(int seat) const {
  auto it = data_.find(seat);
  // Points into data_, so it must not be kept across removePlayer, clearResults or reset.
  return it == data_.end() ? nullptr : &it->second;
}

void RummyResultLayer::setPlayerAtSeat(int seat, const std::string& name, const std::string& avatar) {
  TPSeat* tab = getTab(seat);
  // A seat that already has a tab keeps it: the player is replaced and the look goes back to
  // waiting, but any stored hand and figures stay.
  if (!tab) {
    tab = TPSeat::create();
    if (!tab) return;
    tab->setChipsLayout(TPChipsLayout::Inside);
    addChild(tab);
    Position::parent(tab, 50, 100, 0.5f, 1);
    // The height is settled here once; arrangeTabs later changes only the horizontal place.
    Position::shift(tab, 0, -kTabDrop);
    tabs_[seat] = tab;
  }
  tab->setChipsVisible(false);
  tab->setOpacity(kTabOpacity);
  tab->setScale(kTabScale);
  tab->sitPlayer(name, avatar);
  arrangeTabs();
  // The first player seated becomes the selection, so the screen has someone to show without a
  // tap.
  if (selected_ == -1) selectSeat(seat);
}

void RummyResultLayer::removePlayer(int seat) {
  auto it = tabs_.find(seat);
  if (it != tabs_.end()) {
    it->second->removeFromParent();
    tabs_.erase(it);
  }
  hands_.erase(seat);
  tags_.erase(seat);
  data_.erase(seat);
  arrangeTabs();
  if (seat != selected_) return;
  // The selection passes to the first tab left. The removed seat's data is already gone by now, so
  // it cannot be drawn again.
  if (!tabs_.empty()) return selectSeat(tabs_.begin()->first);
  selected_ = -1;
  handView_->setVisible(false);
  showData(-1);
}

void RummyResultLayer::addResult(int seat, const std::string& hand, const std::string& tags) {
  if (!getTab(seat)) return;
  hands_[seat] = hand;
  tags_[seat] = tags;
  if (seat == selected_) selectSeat(seat);
}

void RummyResultLayer::setData(int seat, const std::string& name, int64_t value) {
  Figures& figures = data_[seat];
  // Updating a known name keeps its place, so columns stay in the order in which the names first
  // came.
  auto it = std::find_if(figures.begin(), figures.end(), [&](const auto& figure) { return figure.first == name; });
  if (it != figures.end())
    it->second = value;
  else
    figures.emplace_back(name, value);
  if (seat == selected_) showData(seat);
}

void RummyResultLayer::setScore(int seat, int64_t value) {
  TPSeat* tab = getTab(seat);
  if (!tab) return;
  // Full opacity and visible chips set a scored seat apart from those still waiting for a result.
  tab->setOpacity(255);
  tab->setChips(value);
  tab->setChipsVisible(true);
}

void RummyResultLayer::winnerEffect(int seat) {
  if (TPSeat* tab = getTab(seat)) tab->showWinner(kWinnerSeconds);
}

void RummyResultLayer::scaleTabs() {
  for (const auto& [seat, tab] : tabs_) tab->setScale(seat == selected_ ? kSelectedTabScale : kTabScale);
}

void RummyResultLayer::arrangeTabs() {
  if (tabs_.empty()) return;
  const float W = getContentSize().width;
  const float n = static_cast<float>(tabs_.size());
  const float w = tabs_.begin()->second->getContentSize().width;
  // Leaves equal gaps between the tabs and at both ends, up to kMaxTabStep. For W 1000 and four
  // tabs of 100, the gap is 120 and the step 220, so the first centre falls at 170. Under the cap
  // the row is narrower but still centred.
  const float step = std::min((W - n * w) / (n + 1) + w, kMaxTabStep);
  scaleTabs();
  float x = (W - step * (n - 1)) / 2;
  for (const auto& [seat, tab] : tabs_) {
    centreX(tab, x);
    x += step;
  }
}

void RummyResultLayer::selectSeat(int seat) {
  if (seat == -1) return;
  selected_ = seat;
  scaleTabs();
  auto hand = hands_.find(seat);
  // A seat without a record hides the hand view. One with an empty hand shows its tags string as a
  // message, such as "DROPPED"; any other hand is laid out in groups.
  if (hand == hands_.end()) {
    handView_->setVisible(false);
  } else {
    if (!hand->second.empty())
      handView_->setResult(hand->second, tags_[seat]);
    else
      handView_->setMessage(tags_[seat]);
    // Zero times place and open the cards immediately, so switching tabs replays no animation. The
    // call also makes the view visible again after a seat without a hand.
    handView_->show(0, 0);
  }
  showData(seat);
}

void RummyResultLayer::showData(int seat) {
  // All pairs are hidden first, or a seat with fewer figures would keep the last columns of the
  // one before.
  for (size_t i = 0; i < kMaxFigures; ++i) {
    values_[i]->setVisible(false);
    names_[i]->setVisible(false);
  }
  const Figures* figures = getFigures(seat);
  if (!figures || figures->empty()) return;
  const size_t k = std::min(figures->size(), kMaxFigures);
  // Centres the columns: three figures stand at the middle and one kFigureStep to either side.
  const float x0 = (getContentSize().width - (static_cast<float>(k) - 1) * kFigureStep) / 2;
  for (size_t i = 0; i < k; ++i) {
    const float x = x0 + kFigureStep * static_cast<float>(i);
    values_[i]->setString(Utils::currency(static_cast<double>((*figures)[i].second)));
    names_[i]->setString((*figures)[i].first);
    // A figure wider than its column shrinks so that it does not run into the next one.
    for (engine::Label* label : {values_[i].get(), names_[i].get()})
      label->setScale(std::min(1.0f, kFigureWidth / std::max(label->getContentSize().width, 1.0f)));
    // Placed here, not when built: a label's box follows its text and scale, and the name is
    // empty until now, so a place taken earlier would leave it over the value. The names keep
    // one line under the values' full height, however much a wide value shrinks.
    Position::relativeY(values_[i], handView_, 0, 1);
    Position::shift(values_[i], 0, -90);
    // Content height ignores scale. With the box top at 300 and a height of 80 this gives 220 even
    // when the value is shrunk to half and really ends at 260.
    const float valuesBottom = values_[i]->getBoundingBox().getMaxY() - values_[i]->getContentSize().height;
    Position::positionY(names_[i], valuesBottom + 10, 1);
    // Centred only after the text and scale are set, as both change the box that centreX measures.
    centreX(values_[i], x);
    centreX(names_[i], x);
    values_[i]->setVisible(true);
    names_[i]->setVisible(true);
  }
}

void RummyResultLayer::clearResults() {
  hands_.clear();
  tags_.clear();
  data_.clear();
  for (const auto& [seat, tab] : tabs_) {
    tab->setScale(kTabScale);
    tab->setOpacity(kTabOpacity);
    tab->setChipsVisible(false);
  }
  // Players and selection survive. Selecting again enlarges the chosen tab, which the loop has
  // just shrunk, and hides the hand and figures now that the stores are empty.
  if (selected_ != -1) selectSeat(selected_);
}

void RummyResultLayer::reset() {
  // Tabs leave the layer before the map forgets them; otherwise they would stay on screen with
  // nothing left to find them by.
  for (const auto& [seat, tab] : tabs_) tab->removeFromParent();
  tabs_.clear();
  hands_.clear();
  tags_.clear();
  data_.clear();
  // With no selection, the next player seated is selected automatically.
  selected_ = -1;
  handView_->setVisible(false);
  showData(-1);
}
