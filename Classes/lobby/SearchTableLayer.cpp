/*
 * Builds a dialog whose slider picks one of several stakes and whose buttons depend on the user's
 * coins. init creates and lays out the widgets, each placed against ones already positioned.
 * Stakes come in through addOption and touches through processPoint; both end in selectOption, the
 * one place that brings knob, fill, amount, buttons and warning into line with the selection.
 * searchClicked then adds the chosen stake to action_ and replaces the scene with a loading one
 * built from it.
 */
#include "lobby/SearchTableLayer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "lobby/LoadingLayer.h"

using com::quorvinlabs::LobbyPacket2;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
const engine::Color3B kAffordable(255, 255, 255);
const engine::Color3B kTooDear(155, 155, 155);

// Stays silent when there is no audio engine.
void playClick() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
}

// An empty result means the key has no caption; setBootKey then leaves the label as it is.
std::string optionNameFor(const std::string& key) {
  if (key == "boot") return "BOOT\nAMOUNT";
  if (key == "pv") return "POINT\nVALUE";
  if (key == "buyin") return "BUY\nIN";
  if (key == "min_bet") return "MIN\nBET";
  return "";
}

}  // namespace

SearchTableLayer* SearchTableLayer::create(const CardAction& action) {
  return engine::create<SearchTableLayer>(action);
}

bool SearchTableLayer::init(const CardAction& action) {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 200))) return false;
  if (action.type() != LobbyPacket2::FILTER_GAME || !action.has_game()) {
    engine::log(engine::LogLevel::Error, "SearchTableLayer: the action is not a FILTER_GAME with a game");
  }
  action_ = action;
  setName("find_table");

  panel_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_base_bg.png", Rect(40, 40, 83, 65));
  title_ = engine::Label::createWithBMFont("fonts/din_80.fnt", "FIND A TABLE");
  inset_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", Rect(40, 40, 50, 71));
  optionName_ = engine::Label::createWithBMFont("fonts/din_32.fnt", "BOOT\nAMOUNT", engine::TextHAlignment::Center);
  coin_ = engine::Sprite::createWithSpriteFrameName("coin-medium.png");
  amount_ = engine::Label::createWithBMFont("fonts/din_80.fnt", "1000", engine::TextHAlignment::Right, 250);
  sliderBackground_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_slider_bg.png", Rect(40, 0, 62, 0));
  arrow_ = engine::Sprite::createWithSpriteFrameName("slider_arrow.png");
  engine::Sprite* fillPicture = engine::Sprite::createWithSpriteFrameName("panel_slider.png");
  // A missing picture becomes a null fill_, so the one check below catches it as well.
  fill_ = fillPicture ? engine::ProgressTimer::create(fillPicture) : nullptr;
  knob_ = engine::Sprite::createWithSpriteFrameName("slider_knob.png");
  takeSeat_ = Utils::createMenuButton("green", "TAKE SEAT", 1, 0);
  buyChips_ = Utils::createMenuButton("red", "BUY CHIPS", 1, 0);
  close_ = engine::MenuItemImage::createWithSpriteFrameNames("red_cross_normal.png", "red_cross_clicked.png");
  warning_ = engine::Label::createWithBMFont("fonts/din_32.fnt", "", engine::TextHAlignment::Left);
  // Checked together before the first use, since everything below dereferences these pointers. On
  // failure nothing has been added to the layer yet.
  if (!panel_ || !title_ || !inset_ || !optionName_ || !coin_ || !amount_ || !sliderBackground_ || !arrow_ || !fill_ ||
      !knob_ || !takeSeat_ || !buyChips_ || !close_ || !warning_) {
    engine::log(engine::LogLevel::Error, "SearchTableLayer: a picture or font of the dialog is missing");
    return false;
  }

  panel_->setContentSize(Size(600, 350));
  addChild(panel_);
  Position::window(panel_, 50, 50, 0.5f, 0.5f);
  addChild(title_);
  Position::relative(title_, panel_, 50, 100, 0.5f, 0);

  inset_->setContentSize(Size(500, 135));
  addChild(inset_);
  Position::relative(inset_, panel_, 50, 100, 0.5f, 1);
  Position::shift(inset_, 0, -20);
  optionName_->setScale(1.2f);
  addChild(optionName_);
  placeOptionName();
  addChild(coin_);
  Position::relative(coin_, inset_, 100, 50, 1, 0.5f);
  Position::shift(coin_, -10, 0);
  amount_->setScale(1.2f);
  addChild(amount_);
  Position::relative(amount_, inset_, 100, 50, 1, 0.5f);
  Position::shift(amount_, -100, -15);

  sliderBackground_->setContentSize(Size(400, 55));
  addChild(sliderBackground_);
  Position::relative(sliderBackground_, inset_, 50, 0, 0.5f, 1);
  Position::shift(sliderBackground_, 0, -25);
  addChild(arrow_);
  Position::relative(arrow_, inset_, 50, 0, 0.5f, 1);
  Position::shift(arrow_, 0, 10);
  fill_->setType(engine::ProgressTimer::Type::Bar);
  // The midpoint at the left edge and a change rate along x only make the bar grow from left to
  // right, in step with the knob.
  fill_->setMidpoint(Vec2(0, 0.5f));
  fill_->setBarChangeRate(Vec2(1, 0));
  fill_->setPercentage(100);
  // Stretches the bar to the background's width less 40, here 360, whatever the picture's own
  // width is. fillLeft and step measure this scaled box, so the slider's arithmetic follows from
  // it.
  fill_->setScaleX((sliderBackground_->getContentSize().width - 40) / fill_->getContentSize().width);
  addChild(fill_);
  Position::relative(fill_, sliderBackground_, 50, 50, 0.5f, 0.5f);
  addChild(knob_);
  Position::relative(knob_, fill_, 50, 50, 0.5f, 0.5f);

  // The menu sits at the layer's origin, so the buttons share the other widgets' space.
  takeSeat_->setCallback([this](engine::Ref*) { searchClicked(); });
  buyChips_->setCallback([this](engine::Ref*) { buyClicked(); });
  close_->setCallback([this](engine::Ref*) {
    // Removal may drop the last outside reference to the layer, which owns the button whose
    // callback is running; this one holds it until the callback returns.
    engine::RefPtr<SearchTableLayer> keepAlive(this);
    playClick();
    removeFromParent();
  });
  engine::Menu* menu = engine::Menu::create({takeSeat_.get(), buyChips_.get(), close_.get()});
  menu->setPosition(0, 0);
  // In front of the other widgets, because onEnter's listener claims every touch and the buttons
  // must hear theirs first.
  addChild(menu, 1);
  // TAKE SEAT is placed before BUY CHIPS, which takes its height from it, as the warning does
  // later.
  Position::relative(takeSeat_, fill_, 50, 0, 0.5f, 1);
  Position::shift(takeSeat_, 0, -30);
  const Rect panelBox = panel_->getBoundingBox();
  Position::position(buyChips_, panelBox.getMaxX(), takeSeat_->getBoundingBox().getMidY(), 1, 0.5f);
  Position::shift(buyChips_, -20, 0);
  Position::window(close_, 100, 100, 1, 1);
  Position::shift(close_, -20, -20);

  warning_->setColor(engine::Color3B(0, 0, 0));
  // The 50 is the warning's 30 from the panel's left edge plus the button's 20 from the right.
  // With a button 200 wide, 600 - 50 - 200 leaves 350.
  warningWidth_ = panelBox.size.width - 50 - buyChips_->getBoundingBox().size.width;
  addChild(warning_);
  warning_->setVisible(false);
  return true;
}

// Called again after a change of text, so that the label is placed for its new size.
void SearchTableLayer::placeOptionName() {
  Position::relative(optionName_, inset_, 0, 50, 0, 0.5f);
  Position::shift(optionName_, 30, -5);
}

void SearchTableLayer::setBootKey(const std::string& key) {
  // Stored even when it has no caption, because searchClicked sends it as the argument's key.
  bootKey_ = key;
  const std::string name = optionNameFor(key);
  if (name.empty()) return;
  optionName_->setString(name);
  placeOptionName();
}

// Each addition moves the selection back to the first stake, so any other choice has to be made
// after the last one is added.
void SearchTableLayer::addOption(long value) {
  options_.push_back(value);
  selectOption(0);
}

float SearchTableLayer::fillLeft() const {
  return fill_->getBoundingBox().getMinX();
}

// The distance between neighbouring stops: 5 options have 4 gaps, so a bar 360 wide gives 90. With
// fewer than two options it is 0, which avoids a zero divisor and tells processPoint there is
// nothing to slide.
float SearchTableLayer::step() const {
  return options_.size() < 2 ? 0 : fill_->getBoundingBox().size.width / static_cast<float>(options_.size() - 1);
}

void SearchTableLayer::selectOption(int index) {
  if (options_.empty()) return;
  const int n = static_cast<int>(options_.size());
  // With 5 options, 7 becomes 4 and -1 becomes 0, so a drag past either end rests on the last stop
  // there.
  index = std::clamp(index, 0, n - 1);
  // A single option leaves knob, fill and arrow where init put them, as n - 1 would be a zero
  // divisor.
  if (n >= 2) {
    // For index 3 of 5 on a bar 360 wide, the knob stands 270 from the left and the fill shows 75
    // percent.
    Position::position(knob_, fillLeft() + static_cast<float>(index) * step(),
                       fill_->getBoundingBox().getMidY(), 0.5f, 0.5f);
    fill_->setPercentage(static_cast<float>(index) * 100 / static_cast<float>(n - 1));
    Position::position(arrow_, knob_->getBoundingBox().getMidX(), arrow_->getBoundingBox().getMidY(), 0.5f, 0.5f);
  }
  selected_ = index;
  const long value = options_[static_cast<size_t>(index)];
  // The label shows the stake alone, but the wallet is held against stake times multiplier: a
  // stake of 1,000 with multiplier 20 needs 20,000, and exactly 20,000 is enough.
  const double required = static_cast<double>(value) * multiplier_;
  amount_->setString(Utils::currency(static_cast<double>(value)));
  const bool affordable = static_cast<double>(User::getInstance()->getCoins()) >= required;
  takeSeat_->setVisible(affordable);
  buyChips_->setVisible(!affordable);
  warning_->setVisible(!affordable);
  amount_->setColor(affordable ? kAffordable : kTooDear);
  if (!affordable) {
    // Its two lines shrink into the width beside BUY CHIPS rather than wrap out of the panel.
    warning_->setString("You need minimum " + Utils::currency(required) + " coins\nto play on this table");
    const float natural = warning_->getContentSize().width;
    // A text 500 wide in a space of 350 is scaled to 0.7; one that fits gets 1 again, which undoes
    // an earlier shrink.
    warning_->setScale(natural > warningWidth_ ? warningWidth_ / natural : 1);
    const Rect panelBox = panel_->getBoundingBox();
    Position::position(warning_, panelBox.getMinX(), takeSeat_->getBoundingBox().getMidY(), 0, 0.5f);
    Position::shift(warning_, 30, 0);
  }
}

void SearchTableLayer::processPoint(const Vec2& point) {
  const float s = step();
  if (!(s > 0)) return;
  const int offset = static_cast<int>(point.x - fillLeft());
  // Goes to the nearest stop: with a step of 90, an offset of 200 gives 2 and 230 gives 3.
  selectOption(static_cast<int>(std::lround(static_cast<float>(offset) / s)));
}

void SearchTableLayer::onEnter() {
  LayerColor::onEnter();
  listener_ = engine::EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  // Every touch is claimed and swallowed, so nothing beneath hears it; only one that begins on the
  // slider moves it. The buttons' menu is in front and hears a touch first.
  auto onSlider = std::make_shared<bool>(false);
  // The four callbacks share one flag, so what is decided when a touch begins holds for its moves
  // until it ends or is cancelled.
  listener_->onTouchBegan = [this, onSlider](engine::Touch* touch, engine::Event*) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    *onSlider = options_.size() >= 2 && fill_->getBoundingBox().containsPoint(p);
    if (*onSlider) processPoint(p);
    return true;
  };
  listener_->onTouchMoved = [this, onSlider](engine::Touch* touch, engine::Event*) {
    if (*onSlider) processPoint(convertToNodeSpace(touch->getLocation()));
  };
  listener_->onTouchEnded = [this, onSlider](engine::Touch* touch, engine::Event*) {
    // The release counts as a last move, so the selection matches where the finger was lifted.
    if (*onSlider) processPoint(convertToNodeSpace(touch->getLocation()));
    *onSlider = false;
  };
  listener_->onTouchCancelled = [onSlider](engine::Touch*, engine::Event*) { *onSlider = false; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void SearchTableLayer::onExit() {
  if (listener_) {
    // onEnter makes a new listener each time, so this one, whose callbacks capture this, must go
    // before the layer is entered again.
    getEventDispatcher()->removeEventListener(listener_);
    listener_ = nullptr;
  }
  LayerColor::onExit();
}

void SearchTableLayer::searchClicked() {
  playClick();
  char value[32];
  // The 32 bytes hold any 64-bit long, which takes at most 20 characters and the terminator.
  // Without options the value sent is "0".
  std::snprintf(value, sizeof value, "%ld", options_.empty() ? 0L : options_[static_cast<size_t>(selected_)]);
  // Appends, so arguments the card already carried go along with the stake.
  LobbyPacket2::CardAction::Argument* argument = action_.add_arg();
  argument->set_key(bootKey_);
  argument->set_value(value);
  action_.set_type(LobbyPacket2::GAME);
  engine::Scene* scene = engine::Scene::create();
  LoadingLayer* loading = LoadingLayer::create(action_);
  // If either is missing, the current scene keeps running.
  if (!scene || !loading) return;
  scene->addChild(loading);
  engine::Director::getInstance()->replaceScene(scene);
}

// Only announces the wish to buy; the dialog stays open.
void SearchTableLayer::buyClicked() {
  playClick();
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
}
