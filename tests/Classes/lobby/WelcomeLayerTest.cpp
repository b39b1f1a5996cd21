/*
 * Follows the first screen through its outcomes: a stored account passes straight to the lobby,
 * otherwise the login buttons appear, give way to a status line during a login and return if it
 * fails. The screen learns the result through custom events, so the tests raise these directly
 * instead of completing a real login. Scene changes take effect on a later frame, which is why a
 * lookup follows nextFrame.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/AppDelegate.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/HttpRequest.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/WelcomeLayer.h"

namespace lobby_test {
namespace {

class WelcomeLayerTest : public LobbyFixture {
 protected:
  // Returns null if the screen is not in the running scene after that frame, so tests assert on
  // the result before using it.
  WelcomeLayer* show() {
    director_.director()->replaceScene(WelcomeLayer::createScene());
    nextFrame();
    return find<WelcomeLayer>();
  }
  void raise(const char* event) { director_.director()->getEventDispatcher()->dispatchCustomEvent(event); }
  static engine::Vec2 centre(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
  }
};

// The welcome screen is still found after one frame, with its buttons already hidden, and the
// lobby replaces it on the next. The player therefore sees no login choice flash up.
TEST_F(WelcomeLayerTest, AStoredAccountGoesStraightToTheLobby) {
  logIn();
  WelcomeLayer* welcome = show();
  ASSERT_TRUE(welcome);
  EXPECT_FALSE(welcome->getGuestButton()->isVisible());
  EXPECT_FALSE(welcome->getSocialButton()->isVisible());
  nextFrame();
  EXPECT_TRUE(find<MainMenuLayer>());
  EXPECT_FALSE(find<WelcomeLayer>());
}

TEST_F(WelcomeLayerTest, TheButtonsStackAboveTheBottomEdgeUnderTheLogo) {
  WelcomeLayer* welcome = show();
  ASSERT_TRUE(welcome);
  const engine::Rect guest = welcome->getGuestButton()->getBoundingBox();
  const engine::Rect social = welcome->getSocialButton()->getBoundingBox();
  const engine::Rect offer = welcome->getOfferText()->getBoundingBox();
  // The column is built from the bottom with a gap of 20: the guest button, then the social
  // button, then the offer. Each expectation uses the measured edge of the item below, so the
  // button heights are not fixed here.
  EXPECT_FLOAT_EQ(guest.getMinY(), 20);
  EXPECT_FLOAT_EQ(guest.getMidX(), 512);
  EXPECT_FLOAT_EQ(social.getMinY(), guest.getMaxY() + 20);
  EXPECT_FLOAT_EQ(offer.getMinY(), social.getMaxY() + 20);
  EXPECT_FLOAT_EQ(welcome->getLogo()->getBoundingBox().getMaxY(), 768 - 30);
  EXPECT_EQ(welcome->getOfferText()->getString(), "Login with facebook and earn 10000 free coins");
  EXPECT_EQ(welcome->getOfferText()->getColor(), engine::Color3B(248, 223, 78));
  const engine::Rect background = welcome->getBackground()->getBoundingBox();
  EXPECT_TRUE(background.getMinX() <= 0 && background.getMaxX() >= 1024 && background.getMinY() <= 0 &&
              background.getMaxY() >= 768)
      << "the backdrop covers the window";
}

TEST_F(WelcomeLayerTest, AGuestLoginHidesTheButtonsWaitsAndComesBackOnFailure) {
  WelcomeLayer* welcome = show();
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(welcome->getGuestButton()->isVisible());
  EXPECT_TRUE(welcome->getOfferText()->isVisible());
  EXPECT_FALSE(welcome->getStatusText()->isVisible());

  // Measured before the tap, while the button is visible, and used again for the second tap at the
  // same spot.
  const engine::Vec2 guest = centre(welcome->getGuestButton());
  director_.tap(guest);
  EXPECT_TRUE(logged("guest clicked"));
  EXPECT_TRUE(played("sound/click_soft.mp3"));
  EXPECT_FALSE(welcome->getGuestButton()->isVisible());
  EXPECT_FALSE(welcome->getSocialButton()->isVisible());
  EXPECT_TRUE(welcome->getStatusText()->isVisible());
  EXPECT_EQ(welcome->getStatusText()->getString(), "Ok! Logging as Guest");
  director_.tap(guest);  // a second tap while the first login is under way
  // One pending request after two taps shows that the hidden button no longer reacts, so a login
  // cannot be started twice.
  EXPECT_EQ(pendingTo("/users/guest2").size(), 1u);

  http_.respond(pendingTo("/users/guest2")[0], 500);
  EXPECT_TRUE(welcome->getGuestButton()->isVisible());
  EXPECT_FALSE(welcome->getStatusText()->isVisible());

  // The guest request has already failed, so it is the event alone that takes the screen to the
  // lobby.
  raise("qv_logged_in");
  nextFrame();
  EXPECT_TRUE(find<MainMenuLayer>());
}

TEST_F(WelcomeLayerTest, ASocialLoginWaitsForItsOutcome) {
  WelcomeLayer* welcome = show();
  // Called directly, without a tap, so the test covers what follows the click and not the button's
  // position.
  welcome->facebookLoginClicked();
  EXPECT_TRUE(logged("facebook clicked"));
  EXPECT_EQ(welcome->getStatusText()->getString(), "Ok! Checking with Facebook");
  EXPECT_FALSE(welcome->getSocialButton()->isVisible());
  raise("qv_login_failed");
  EXPECT_TRUE(welcome->getSocialButton()->isVisible());
  welcome->removeFromParent();
  raise("qv_logged_in");  // the listeners left with the screen
  nextFrame();
  EXPECT_FALSE(find<MainMenuLayer>());
}

TEST_F(WelcomeLayerTest, TheApplicationOpensItFirstAndAgainWhenTheAccountIsLost) {
  AppDelegate app;
  ASSERT_TRUE(app.launch());
  nextFrame();
  EXPECT_TRUE(find<WelcomeLayer>());
  logIn();
  // An empty scene takes the first welcome screen away, so the one found at the end must have been
  // opened by the logout event.
  director_.director()->replaceScene(engine::Scene::create());
  nextFrame();
  // The account is cleared before the event is raised, because a welcome screen that still found
  // one would hide its buttons and move on to the lobby.
  store_.setIntegerForKey("quorvin_userid", -1);
  raise("qv_logged_out");
  nextFrame();
  WelcomeLayer* welcome = find<WelcomeLayer>();
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(welcome->getGuestButton()->isVisible());
}

}  // namespace
}  // namespace lobby_test
