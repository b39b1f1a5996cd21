/*
 * Shows a login screen and leaves it for the main menu once the user is logged in. init builds the
 * widgets with the buttons hidden; onEnter starts listening for the two login events and then
 * shows the buttons or moves on at once. A click swaps the buttons for a status message and starts
 * a login on User. From there qv_logged_in leads to goToMainMenu, and qv_login_failed brings the
 * buttons back for another try.
 */
#include "lobby/WelcomeLayer.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "lobby/MainMenuLayer.h"

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";

void playClick() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
}

}  // namespace

WelcomeLayer* WelcomeLayer::create() {
  return engine::create<WelcomeLayer>();
}

// Gives null if the scene or the layer cannot be made, so the caller has to check before running
// it.
engine::Scene* WelcomeLayer::createScene() {
  engine::Scene* scene = engine::Scene::create();
  WelcomeLayer* welcome = create();
  if (!scene || !welcome) return nullptr;
  scene->addChild(welcome);
  return scene;
}

bool WelcomeLayer::init() {
  if (!Layer::init()) return false;
  background_ = engine::Sprite::create("onboarding/welcome_bg.jpg");
  social_ = Utils::createMenuButton("blue", "Login using Facebook", 1, 0);
  guest_ = Utils::createMenuButton("orange", "Login as Guest", 1, 0);
  logo_ = engine::Sprite::create("onboarding/logo-large.png");
  status_ = engine::Label::createWithSystemFont("", "Arial", 30);
  offer_ = engine::Label::createWithSystemFont("Login with facebook and earn 10000 free coins", "Arial", 18);
  // Has to come before the names, callbacks and layout below, which use these pointers unchecked.
  if (!background_ || !social_ || !guest_ || !logo_ || !status_ || !offer_) {
    engine::log(engine::LogLevel::Error, "WelcomeLayer: a picture, button or font is missing");
    return false;
  }
  // Named for scripts and tests.
  setName("welcome");
  social_->setName("welcome_social");
  guest_->setName("welcome_guest");
  status_->setName("welcome_status");
  social_->setCallback([this](engine::Ref*) { facebookLoginClicked(); });
  guest_->setCallback([this](engine::Ref*) { guestLoginClicked(); });
  menu_ = engine::Menu::create({social_.get(), guest_.get()});

  const engine::Size window = engine::Director::getInstance()->getWinSize();
  const engine::Size picture = background_->getContentSize();
  // The larger ratio makes the picture cover the window and lets the excess run over the edges:
  // 1000x500 in a 1200x800 window has ratios 1.2 and 1.6, so it becomes 1600x800.
  background_->setScale(std::max(window.width / picture.width, window.height / picture.height));
  addChild(background_);
  Position::window(background_, 50, 50, 0.5f, 0.5f);

  // The buttons' menu sits at the layer's origin, so they share the other elements' space.
  menu_->setPosition(0, 0);
  addChild(menu_);
  // Built from the bottom up: the guest button, the social button above it and later the offer
  // above that, so each needs the one below already in place.
  Position::window(guest_, 50, 0, 0.5f, 0);
  Position::shift(guest_, 0, 20);
  Position::relative(social_, guest_, 50, 100, 0.5f, 0);
  Position::shift(social_, 0, 20);

  addChild(logo_);
  Position::window(logo_, 50, 100, 0.5f, 1);
  Position::shift(logo_, 0, -30);
  addChild(status_);
  addChild(offer_);
  offer_->setColor(engine::Color3B(248, 223, 78));
  Position::relative(offer_, social_, 50, 100, 0.5f, 0);
  Position::shift(offer_, 0, 20);

  social_->setVisible(false);
  guest_->setVisible(false);
  offer_->setVisible(false);
  // Stands only until onEnter, which shows the buttons or leaves for the menu.
  showMessage("Connecting to Server...");
  return true;
}

void WelcomeLayer::showButtons() {
  social_->setVisible(true);
  offer_->setVisible(true);
  guest_->setVisible(true);
  status_->setVisible(false);
}

void WelcomeLayer::showMessage(const std::string& text) {
  social_->setVisible(false);
  offer_->setVisible(false);
  guest_->setVisible(false);
  status_->setVisible(true);
  status_->setString(text);
  // Placed anew for each text, centred on the guest button's top edge; the button is hidden but
  // still serves as the anchor.
  Position::relative(status_, guest_, 50, 100, 0.5f, 0.5f);
}

void WelcomeLayer::onEnter() {
  Layer::onEnter();
  engine::EventDispatcher* events = getEventDispatcher();
  loggedIn_ = events->addCustomEventListener(
      "qv_logged_in", [this](engine::EventCustom*) { goToMainMenu(); }, this);
  loginFailed_ = events->addCustomEventListener(
      "qv_login_failed", [this](engine::EventCustom*) { showButtons(); }, this);
  // Covers a login that was complete before the listeners above existed, whose event this layer
  // could not have heard.
  if (User::getInstance()->isLoggedIn()) {
    goToMainMenu();
  } else {
    showButtons();
  }
}

void WelcomeLayer::onExit() {
  // Goes over the members' addresses, so that the loop can also null them; a further exit then
  // finds nothing to remove.
  for (auto* listener : {&loggedIn_, &loginFailed_}) {
    if (*listener) getEventDispatcher()->removeEventListener(*listener);
    *listener = nullptr;
  }
  Layer::onExit();
}

void WelcomeLayer::goToMainMenu() {
  engine::Scene* scene = engine::Scene::create();
  MainMenuLayer* lobby = MainMenuLayer::create({});
  // If either part is missing, the welcome screen simply stays.
  if (!scene || !lobby) return;
  scene->addChild(lobby);
  engine::Director::getInstance()->replaceScene(scene);
}

void WelcomeLayer::facebookLoginClicked() {
  engine::log(engine::LogLevel::Info, "facebook clicked");
  playClick();
  // Shown before the login starts: if the call itself raised qv_login_failed, a message set
  // afterwards would hide the buttons again.
  showMessage("Ok! Checking with Facebook");
  User::getInstance()->loginUsingFacebook();
}

void WelcomeLayer::guestLoginClicked() {
  engine::log(engine::LogLevel::Info, "guest clicked");
  playClick();
  // Goes before the login call for the same reason as in facebookLoginClicked.
  showMessage("Ok! Logging as Guest");
  User::getInstance()->loginAsGuest();
}
