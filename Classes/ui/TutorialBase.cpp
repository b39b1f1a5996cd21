/*
 * Sets up a dimmed overlay in init and, if it is modal, puts up a touch barrier each time it
 * enters the scene and takes it down when it leaves. Because onEnter reads the modal flag, init
 * has to run before the overlay is added to a running scene. The close button plays a click and
 * removes the overlay from its parent.
 */
#include "ui/TutorialBase.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/Position.h"
#include "engine/base/Log.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/services/AudioEngine.h"

namespace {
constexpr const char* kClickSound = "sound/click_soft.mp3";
}  // namespace

bool TutorialBase::init(int opacity, bool closeButton, bool modal) {
  // Without the clamp an opacity of 300 would wrap to 44 in the eight-bit value.
  const auto alpha = static_cast<uint8_t>(std::clamp(opacity, 0, 255));
  if (!LayerColor::init(engine::Color4B(0, 0, 0, alpha))) return false;

  if (closeButton) {
    engine::MenuItemImage* button = engine::MenuItemImage::createWithSpriteFrameNames(
        kCloseNormal, kCloseClicked, [this](engine::Ref*) { closePressed(); });
    if (!button) {
      engine::log(engine::LogLevel::Error, "TutorialBase: the close button's pictures are missing");
      return false;
    }
    closeMenu_ = engine::Menu::create({button});
    closeMenu_->setPosition(0, 0);
    addChild(closeMenu_);
    Position::window(button, 100, 100, 1, 1);
    Position::shift(button, -kCloseInset, -kCloseInset);
    closeButton_ = button;
  }
  modal_ = modal;
  return true;
}

void TutorialBase::onEnter() {
  LayerColor::onEnter();
  if (!modal_) return;
  // Scene-graph priority: the overlay's own children (the close button's menu) hear a touch first.
  engine::EventListenerTouchOneByOne* barrier = engine::EventListenerTouchOneByOne::create();
  barrier->setSwallowTouches(true);
  barrier->onTouchBegan = [this](engine::Touch*, engine::Event* event) {
    // Returning false leaves the touch unclaimed, so nothing is swallowed while the overlay is
    // hidden.
    if (!isVisibleInHierarchy()) return false;
    event->stopPropagation();
    return true;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier, this);
}

void TutorialBase::onExit() {
  // This drops all listeners registered for the overlay itself, including those a subclass has
  // added.
  if (modal_) getEventDispatcher()->removeEventListenersForTarget(this);
  LayerColor::onExit();
}

void TutorialBase::closePressed() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
  // Kept last: the parent may hold the final reference, so no member may be used after this.
  removeFromParent();
}
