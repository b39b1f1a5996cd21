#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerCustom;
class Label;
class Menu;
class Scene;
class MenuItemSprite;
class Sprite;
}  // namespace engine

// The first screen: straight on to the lobby when the device holds an account, otherwise the guest
// and social logins, waiting for "qv_logged_in" (on to the lobby) or "qv_login_failed" (the
// buttons again).
class WelcomeLayer : public engine::Layer {
 public:
  static WelcomeLayer* create();
  // A scene holding a new welcome screen (the application's first scene).
  static engine::Scene* createScene();

  bool init() override;

  void showButtons();
  void showMessage(const std::string& text);
  void facebookLoginClicked();
  void guestLoginClicked();

  void onEnter() override;
  void onExit() override;

  engine::Sprite* getBackground() const { return background_.get(); }
  engine::Sprite* getLogo() const { return logo_.get(); }
  engine::MenuItemSprite* getGuestButton() const { return guest_.get(); }
  engine::MenuItemSprite* getSocialButton() const { return social_.get(); }
  engine::Label* getOfferText() const { return offer_.get(); }
  engine::Label* getStatusText() const { return status_.get(); }

 private:
  void goToMainMenu();

  engine::RefPtr<engine::Sprite> background_;
  engine::RefPtr<engine::MenuItemSprite> social_;
  engine::RefPtr<engine::MenuItemSprite> guest_;
  engine::RefPtr<engine::Menu> menu_;
  engine::RefPtr<engine::Sprite> logo_;
  engine::RefPtr<engine::Label> status_;
  engine::RefPtr<engine::Label> offer_;
  engine::RefPtr<engine::EventListenerCustom> loggedIn_;
  engine::RefPtr<engine::EventListenerCustom> loginFailed_;
};
