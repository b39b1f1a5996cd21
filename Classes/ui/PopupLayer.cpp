#include "ui/PopupLayer.h"

#include <algorithm>

#include "core/GameServices.h"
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
#include "ui/BoxPlacement.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "fonts/din_80.fnt";
constexpr const char* kButtonFont = "fonts/din_40.fnt";
constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr float kPanelWidth = 880, kPanelExtraHeight = 220;
constexpr float kInsetWidth = 786, kInsetExtraHeight = 50, kInsetDrop = 30;
constexpr float kMessageDrop = 5;
constexpr float kButtonGap = 17, kButtonLift = 40;
constexpr int kButtonWidth = 250;

// The standard type-2 text button: nine-slice normal and pressed pictures of the colour, the text
// centred on them at a fixed width.
// TODO(ui): use Utils::createMenuButton(colour, text, 2, width) once it is in core.
engine::MenuItemSprite* textButton(const std::string& colour, const std::string& text, int width) {
  const Rect insets(29, 0, 84, 80);
  engine::Scale9Sprite* normal =
      engine::Scale9Sprite::createWithSpriteFrameName("btn2_" + colour + "_normal.png", insets);
  engine::Scale9Sprite* pressed =
      engine::Scale9Sprite::createWithSpriteFrameName("btn2_" + colour + "_clicked.png", insets);
  engine::Label* label =
      engine::Label::createWithBMFont(kButtonFont, text, engine::TextHAlignment::Center, static_cast<float>(width));
  if (!normal || !pressed || !label) return nullptr;
  const Size size(2 * insets.origin.x + width, insets.size.height);
  normal->setContentSize(size);
  pressed->setContentSize(size);
  engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed);
  item->addChild(label);
  placeBoxPoint(label, Vec2(0.5f, 0.5f), Vec2(size.width / 2, size.height / 2));
  return item;
}

}  // namespace

PopupLayer* PopupLayer::create(const std::string& message, const std::string& confirmText,
                               const std::string& declineText) {
  return engine::create<PopupLayer>(message, confirmText, declineText);
}

bool PopupLayer::init(const std::string& message, const std::string& confirmText, const std::string& declineText) {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 200))) return false;
  const Size window = getContentSize();

  message_ = engine::Label::createWithBMFont(kFont, message, engine::TextHAlignment::Center, kMessageWidth);
  panel_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_base_bg.png", Rect(40, 40, 83, 65));
  inset_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", Rect(40, 40, 50, 71));
  confirm_ = textButton("green", confirmText, kButtonWidth);
  decline_ = textButton("red", declineText, kButtonWidth);
  if (!message_ || !panel_ || !inset_ || !confirm_ || !decline_) {
    engine::log(engine::LogLevel::Error, "PopupLayer: the panel, button pictures or fonts are missing");
    return false;
  }

  // Long messages shrink to fit the panel's text area; short ones keep their size.
  const Size text = message_->getContentSize();
  const float fit =
      std::min({1.0f, kMessageWidth / std::max(text.width, 1.0f), kMessageMaxHeight / std::max(text.height, 1.0f)});
  message_->setScale(fit);
  const float messageHeight = message_->getBoundingBox().size.height;

  panel_->setContentSize(Size(kPanelWidth, messageHeight + kPanelExtraHeight));
  inset_->setContentSize(Size(kInsetWidth, messageHeight + kInsetExtraHeight));
  const Size panel = panel_->getContentSize();
  panel_->addChild(inset_);
  placeBoxPoint(inset_, Vec2(0.5f, 1), Vec2(panel.width / 2, panel.height - kInsetDrop));
  panel_->addChild(message_);
  placeBoxPoint(message_, Vec2(0.5f, 0.5f), boxPoint(inset_, Vec2(0.5f, 0.5f)) + Vec2(0, -kMessageDrop));

  addChild(panel_);
  placeBoxPoint(panel_, Vec2(0.5f, 0.5f), Vec2(window.width / 2, window.height / 2));

  confirm_->setCallback([this](engine::Ref*) { pressed(true); });
  decline_->setCallback([this](engine::Ref*) { pressed(false); });
  engine::Menu* menu = engine::Menu::create({confirm_.get(), decline_.get()});
  menu->setPosition(0, 0);
  addChild(menu);
  const Vec2 bottomCentre = boxPoint(panel_, Vec2(0.5f, 0));
  placeBoxPoint(confirm_, Vec2(0, 0), bottomCentre + Vec2(kButtonGap, kButtonLift));
  placeBoxPoint(decline_, Vec2(1, 0), bottomCentre + Vec2(-kButtonGap, kButtonLift));
  return true;
}

void PopupLayer::show() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  engine::RefPtr<PopupLayer> self(this);
  scene->runAction(engine::CallFunc::create([scene, self] {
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

void PopupLayer::onExit() {
  if (barrier_) {
    getEventDispatcher()->removeEventListener(barrier_);
    barrier_ = nullptr;
  }
  LayerColor::onExit();
}

void PopupLayer::pressed(bool confirmed) {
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
