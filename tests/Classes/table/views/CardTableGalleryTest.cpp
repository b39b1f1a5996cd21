/*
 * Puts the gallery's ready-made card tables on screen and checks that they are populated and, for
 * Teen Patti, that the scripted round moves on. Each test has a named screen built and made the
 * current scene, then reads the table's state after advancing the clock. If an environment
 * variable names a folder, the same screen is also drawn off screen and saved as a PNG.
 */
#include "platform/desktop/gallery/CardTableGallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TableViewFixture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"
#include "table/TPSeat.h"
#include "table/TPTable.h"

namespace table_test {
namespace {

class CardTableGalleryTest : public TableViewFixture {
 protected:
  // The scene is filled before it replaces the current one, and the step lets the replacement take
  // effect. The result is null if the screen has no child named card_table, so callers assert on
  // it first.
  TPTable* show(const std::string& name) {
    engine::Scene* screen = engine::Scene::create();
    EXPECT_TRUE(CardTableGallery::populate(name, screen));
    director_.director()->replaceScene(screen);
    director_.step();
    return screen->getChildByName<TPTable*>("card_table");
  }
  // With QUORVIN_TABLE_SHOTS set to a folder, the screen is also drawn by the OpenGL renderer there.
  void shoot(const std::string& name) {
    const char* folder = std::getenv("QUORVIN_TABLE_SHOTS");
    if (!folder) return;
    auto context = engine::OffscreenGLContext::create(1024, 768);
    if (!context) return;
    auto renderer = engine::GLRenderer::create(&engine::OffscreenGLContext::procAddress);
    ASSERT_TRUE(renderer);
    renderer->setTarget(context->framebuffer(), 1024, 768);
    // Ownership moves to the director on the next line, so this plain pointer is kept for the
    // capture and is valid until the renderer is replaced.
    engine::GLRenderer* gl = renderer.get();
    director_.director()->setRenderer(std::move(renderer));
    director_.step();
    EXPECT_TRUE(gl->captureFrame().writePng(std::string(folder) + "/" + name + ".png"));
    // Takes the renderer off the director while the local GL context still exists, since the
    // context is destroyed when this function returns.
    director_.director()->setRenderer(nullptr);
  }
};

TEST_F(CardTableGalleryTest, TeenPattiTableRunsItsRound) {
  TPTable* table = show(CardTableGallery::kTeenPatti);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getPlayerName(4, 4), "You");
  EXPECT_EQ(table->getHand(4), "As,Ks,Qs");
  EXPECT_TRUE(table->getSeat(1)->getAvatar()->getRing()->isVisible());
  director_.advance(4);
  shoot(CardTableGallery::kTeenPatti);
  EXPECT_GT(table->getPot(), 12'000);
  EXPECT_TRUE(table->getSeat(2)->getChatBubble()->isVisible());
  director_.advance(25);
  EXPECT_TRUE(table->getSeat(1)->getAvatar()->getRing()->isVisible());  // the turn came round again
}

TEST_F(CardTableGalleryTest, RummyTableShowsTheRackAndTheDeck) {
  auto* files = engine::FileUtils::getInstance();
  // The extra art folder has to be on the search path before the table is built.
  files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
  TPTable* table = show(CardTableGallery::kRummy);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getSeat(4)->numCards(), 13);
  EXPECT_EQ(table->getSeat(4)->getGroups().size(), 4u);
  EXPECT_NE(table->getCommonCard(0), nullptr);
  EXPECT_NE(table->getCommonCard(1), nullptr);
  EXPECT_NE(table->getJoker(), nullptr);
  director_.advance(1);
  shoot(CardTableGallery::kRummy);
  // An unknown screen name is answered with false, so a misspelt name does not pass as an empty
  // screen.
  EXPECT_FALSE(CardTableGallery::populate("nothing", engine::Scene::create()));
}

}  // namespace
}  // namespace table_test
