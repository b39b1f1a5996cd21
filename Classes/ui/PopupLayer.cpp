/*
 * Puts a question over the running scene and reports the answer through two callbacks. init builds
 * everything around the message: its height after scaling sets the panel and inset sizes, and the
 * finished panel's box places the buttons. The owner then sets okCallback and cancelCallback and
 * calls show, which adds the layer from an action on the scene. While the layer is on stage,
 * onEnter's listener holds touches back; a button press goes through pressed, which runs the
 * matching callback and takes the popup down.
 */
#include "ui/PopupLayer.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/Utils.h"
#include "engine/actions/CallFunc.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "fonts/din_80.fnt";
constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr float kPanelWidth = 880, kPanelExtraHeight = 220;
constexpr float kInsetWidth = 786, kInsetExtraHeight = 50, kInsetDrop = 30;
constexpr float kMessageDrop = 5;
constexpr float kButtonGap = 17, kButtonLift = 40;
constexpr int kButtonWidth = 250;

}  // namespace

PopupLayer* PopupLayer::create(const std::string& message, const std::string& confirmText,
                               const std::string& declineText) {
  return engine::create<PopupLayer>(message, confirmText, declineText);
}

bool PopupLayer::init(const std::string& message, const std::string& confirmText, const std::string& declineText) {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 200))) return false;

  message_ = engine::Label::createWithBMFont(kFont, message, engine::TextHAlignment::Center, kMessageWidth);
  panel_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_base_bg.png", Rect(40, 40, 83, 65));
  inset_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", Rect(40, 40, 50, 71));
  confirm_ = Utils::createMenuButton("green", confirmText, 2, kButtonWidth);
  decline_ = Utils::createMenuButton("red", declineText, 2, kButtonWidth);
  if (!message_ || !panel_ || !inset_ || !confirm_ || !decline_) {
    engine::log(engine::LogLevel::Error, "PopupLayer: the panel, button pictures or fonts are missing");
    return false;
  }

  // Long messages shrink to fit the panel's text area; short ones keep their size.
  const Size text = message_->getContentSize();
  // A label 720 by 800 gives min(1, 1, 0.5), so it is drawn at half size and 400 high; the panel
  // becomes 620 high and the inset 450. The floor of 1 avoids dividing by zero for an empty
  // message.
  const float fit =
      std::min({1.0f, kMessageWidth / std::max(text.width, 1.0f), kMessageMaxHeight / std::max(text.height, 1.0f)});
  message_->setScale(fit);
  // The bounding box includes the scale just set; the content size would still give the unscaled
  // height.
  const float messageHeight = message_->getBoundingBox().size.height;

  panel_->setContentSize(Size(kPanelWidth, messageHeight + kPanelExtraHeight));
  inset_->setContentSize(Size(kInsetWidth, messageHeight + kInsetExtraHeight));
  panel_->addChild(inset_);
  Position::parent(inset_, 50, 100, 0.5f, 1);
  Position::shift(inset_, 0, -kInsetDrop);
  panel_->addChild(message_);
  Position::relative(message_, inset_, 50, 50, 0.5f, 0.5f);
  Position::shift(message_, 0, -kMessageDrop);

  addChild(panel_);
  Position::parent(panel_, 50, 50, 0.5f, 0.5f);

  // The callbacks hold a plain this: the popup owns the buttons, so a counted reference would form
  // a cycle that keeps them all alive.
  confirm_->setCallback([this](engine::Ref*) { pressed(true); });
  decline_->setCallback([this](engine::Ref*) { pressed(false); });
  engine::Menu* menu = engine::Menu::create({confirm_.get(), decline_.get()});
  menu->setPosition(0, 0);
  addChild(menu);
  // The menu sits at the layer's origin, so the panel's box is in the buttons' space too.
  const Rect panelBox = panel_->getBoundingBox();
  // Confirm starts 17 right of the panel's middle and decline ends 17 left of it, so 34 lie
  // between them.
  Position::position(confirm_, panelBox.getMidX(), panelBox.getMinY(), 0, 0);
  Position::shift(confirm_, kButtonGap, kButtonLift);
  Position::position(decline_, panelBox.getMidX(), panelBox.getMinY(), 1, 0);
  Position::shift(decline_, -kButtonGap, kButtonLift);
  return true;
}

void PopupLayer::show() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  // The action shares ownership, so the popup outlives the wait even if nothing else holds it.
  engine::RefPtr<PopupLayer> self(this);
  scene->runAction(engine::CallFunc::create([scene, self] {
    // Two calls to show before the action runs queue two actions; the parent check lets only the
    // first add the popup.
    if (!self->getParent()) scene->addChild(self.get(), kZOrder);
  }));
}

void PopupLayer::onEnter() {
  LayerColor::onEnter();
  // Front-most listeners hear a touch first: the buttons' menu, then this barrier, which keeps the
  // touch from everything beneath without claiming it.
  barrier_ = engine::EventListenerTouchOneByOne::create();
  barrier_->onTouchBegan = [](engine::Touch*, engine::Event* event) {
    event->stopPropagation();
    return false;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);
}

// The listener is dropped here and made anew by the next onEnter, so adding the popup again does
// not leave two registered.
void PopupLayer::onExit() {
  if (barrier_) {
    getEventDispatcher()->removeEventListener(barrier_);
    barrier_ = nullptr;
  }
  LayerColor::onExit();
}

void PopupLayer::pressed(bool confirmed) {
  // The callback may remove the popup, and removeFromParent may drop its last reference; this one
  // keeps the members valid until the method ends.
  engine::RefPtr<PopupLayer> keepAlive(this);
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
  const std::function<void()>& callback = confirmed ? okCallback : cancelCallback;
  if (callback) {
    // A copy: the callback may replace itself.
    const std::function<void()> run = callback;
    run();
  }
  removeFromParent();
}
