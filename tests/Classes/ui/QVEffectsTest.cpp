/*
 * Runs the effects layer (snackbars, countdowns, big win, coins and spotlight) through time and
 * reads its nodes back at chosen moments. A test starts an effect, advances the director in small
 * fixed frames and compares visibility, text and position with the effect's timeline. A timed
 * snackbar slides in for 0.3 s, shows its text for the configured duration and then slides out,
 * and most of the snackbar figures follow from that. The layer belongs to the running scene, so
 * the tests fetch it through getInstance(). The last fixtures change the window size to check
 * pixel conversion and full-width layout.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "ui/QVEffects.h"
#include "ui/QVSnackbarConfig.h"
#include "ui/ShadowLayer.h"

using engine::Rect;
using engine::Vec2;

namespace ui_test {
namespace {

class QVEffectsTest : public UiFixture {
 protected:
  QVEffects* effects() {
    // Asked anew on each call, because a scene change brings another layer; the first call in a
    // scene creates it.
    QVEffects* layer = QVEffects::getInstance();
    EXPECT_NE(layer, nullptr);
    return layer;
  }
  float width() const { return director_.director()->getWinSize().width; }
};

TEST_F(QVEffectsTest, OneLayerPerSceneOnTopWithItsTag) {
  QVEffects* first = effects();
  EXPECT_EQ(QVEffects::getInstance(), first);
  EXPECT_EQ(first->getParent(), scene_);
  EXPECT_EQ(first->getLocalZOrder(), QVEffects::kZOrder);
  EXPECT_EQ(scene_->getChildByTag(QVEffects::kTag), first);

  // The new scene must get a layer of its own. The first pointer is not used from here on, as its
  // scene has been replaced.
  engine::Scene* next = director_.runEmptyScene();
  QVEffects* second = effects();
  EXPECT_EQ(second->getParent(), next);
  EXPECT_EQ(next->getChildByTag(QVEffects::kTag), second);
}

TEST_F(QVEffectsTest, NoLayerWithoutARunningScene) {
  engine::Director::getInstance()->reset();
  EXPECT_EQ(QVEffects::getInstance(), nullptr);
}

TEST_F(QVEffectsTest, SnackbarWithoutDurationShowsAtOnceAndStaysUntilHidden) {
  // Zero and negative durations both mean no time limit and no slide.
  for (float duration : {0.0f, -1.0f}) {
    SCOPED_TRACE(duration);
    QVSnackbarConfig config;
    config.setDuration(duration);
    effects()->snackbar(config, "Saved");
    engine::Sprite* strip = effects()->getSnackbarBackground();
    engine::Label* label = effects()->getSnackbarSmallLabel();
    ASSERT_TRUE(strip && label);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "Saved");
    // Flush with the right edge, its centre at 20 % of the height.
    const Rect box = strip->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxX(), width());
    EXPECT_FLOAT_EQ(box.getMidY(), 768 * 0.2f);
    // The strip is the text plus fixed margins: a label of 100 by 20 gives 130 by 40.
    EXPECT_FLOAT_EQ(box.size.width, label->getContentSize().width + 30);
    EXPECT_FLOAT_EQ(box.size.height, label->getContentSize().height + 20);
    // A minute is far beyond the default 4 s, so a timer left running would show here.
    director_.advance(60, 0.5f);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(label->isVisible());
    EXPECT_FLOAT_EQ(strip->getBoundingBox().getMaxX(), width());
    effects()->hideSnackbar();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(label->isVisible());
  }
}

TEST_F(QVEffectsTest, SnackbarSlidesFromItsEdgeAndBack) {
  for (bool left : {false, true}) {
    SCOPED_TRACE(left);
    QVSnackbarConfig config;
    config.setLeft(left);
    // The large label is a separate node from the small one, hence the other getter below.
    config.setSmall(false);
    config.setYPercent(50);
    config.setBgColor(engine::Color3B(10, 20, 30));
    config.setTextColor(engine::Color3B::WHITE);
    config.setDuration(2);
    effects()->snackbar(config, "Hello");
    engine::Sprite* strip = effects()->getSnackbarBackground();
    engine::Label* label = effects()->getSnackbarLargeLabel();
    ASSERT_TRUE(strip && label);
    EXPECT_EQ(strip->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(label->getColor(), engine::Color3B::WHITE);
    const float stripWidth = strip->getBoundingBox().size.width;
    // The strip's inner edge starts on the screen edge (off screen) and ends a strip width in.
    const auto innerEdge = [&] {
      // Measured from the strip's own side, so both directions share the same figures. On the
      // right of a 1024 window, a strip 200 wide goes from minX 1024 (0) to minX 824 (200).
      const Rect box = strip->getBoundingBox();
      return left ? box.getMaxX() : width() - box.getMinX();
    };
    EXPECT_FLOAT_EQ(innerEdge(), 0);
    EXPECT_FALSE(label->isVisible());
    // Halfway through the slide; the text waits until the strip has arrived.
    director_.advance(0.15f, 0.05f);
    EXPECT_GT(innerEdge(), 0);
    EXPECT_LT(innerEdge(), stripWidth);
    EXPECT_FALSE(label->isVisible());
    // 0.35 s after the call: the slide is over and the text is up.
    director_.advance(0.2f, 0.05f);
    EXPECT_FLOAT_EQ(innerEdge(), stripWidth);
    EXPECT_TRUE(label->isVisible());
    // The large text sits 10 below the strip's centre.
    EXPECT_FLOAT_EQ(label->getBoundingBox().getMidY(), strip->getBoundingBox().getMidY() - 10);
    director_.advance(2.1f, 0.05f);  // 2.45 s: sliding out, text gone
    EXPECT_FALSE(label->isVisible());
    EXPECT_LT(innerEdge(), stripWidth);
    EXPECT_TRUE(strip->isVisible());
    // 2.75 s: the strip is back outside the screen and is switched off as well.
    director_.advance(0.3f, 0.05f);
    EXPECT_FLOAT_EQ(innerEdge(), 0);
    EXPECT_FALSE(strip->isVisible());
  }
}

TEST_F(QVEffectsTest, CountdownShowsTheWholeSecondsLeftWhileTheTextShows) {
  QVSnackbarConfig config;
  config.setDuration(10);
  effects()->snackbarCountdown(config, "Next round in %d");
  engine::Label* label = effects()->getSnackbarSmallLabel();
  ASSERT_NE(label, nullptr);
  // The text is filled in by the call itself, before the label shows, so 10 is never seen on
  // screen.
  EXPECT_EQ(label->getString(), "Next round in 10");
  // Frames of 0.05 s: the text shows on the frame that reaches 0.3 s and has then been up 0.05 s.
  const struct {
    // The text has been up for at - 0.25 seconds, and the rest is cut to whole seconds: at 5.5 it
    // has shown for 5.25, 4.75 are left, and it reads 4. The moments keep clear of exact whole
    // seconds, where rounding could tip the figure.
    float at;  // seconds since the call
    const char* text;
  } expected[] = {{0.3f, "Next round in 9"}, {1.2f, "Next round in 9"}, {1.4f, "Next round in 8"},
                  {5.5f, "Next round in 4"}, {9.4f, "Next round in 0"}, {10.2f, "Next round in 0"}};
  float now = 0;
  for (const auto& step : expected) {
    // The table holds times since the call, while advance() takes the time to add.
    director_.advance(step.at - now, 0.05f);
    now = step.at;
    SCOPED_TRACE(now);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), step.text);
  }
  // The text leaves at 0.3 + 10 = 10.3 s.
  director_.advance(10.35f - now, 0.05f);
  EXPECT_FALSE(label->isVisible());
  EXPECT_TRUE(effects()->getSnackbarBackground()->isVisible());  // sliding out
  director_.advance(0.3f, 0.05f);
  EXPECT_FALSE(effects()->getSnackbarBackground()->isVisible());
}

TEST_F(QVEffectsTest, ANewSnackbarReplacesTheOneShowing) {
  QVSnackbarConfig countdown;
  countdown.setDuration(5);
  effects()->snackbarCountdown(countdown, "%d");
  // The small text is due at 0.3 s, so its show is still pending when the second call comes and
  // has to be cancelled by it.
  director_.advance(0.2f, 0.05f);  // the small text is about to show

  QVSnackbarConfig large;
  large.setSmall(false);
  large.setDuration(3);
  effects()->snackbar(large, "Replaced");
  engine::Label* small = effects()->getSnackbarSmallLabel();
  engine::Label* big = effects()->getSnackbarLargeLabel();
  // Kept to show that the countdown no longer rewrites its label once it has been replaced.
  const std::string smallText = small->getString();
  director_.advance(0.5f, 0.05f);
  EXPECT_FALSE(small->isVisible());  // the old strip's show never comes
  EXPECT_EQ(small->getString(), smallText);
  EXPECT_TRUE(big->isVisible());
  EXPECT_EQ(big->getString(), "Replaced");  // no provider rewrites it
  // The old strip's slide-out (due at 5.3 s) is gone; the new one leaves at 3.3 s after its call.
  director_.advance(2.5f, 0.05f);
  // 3.0 s after the second call, still inside its text time of 0.3 to 3.3 s.
  EXPECT_TRUE(effects()->getSnackbarBackground()->isVisible());
  EXPECT_TRUE(big->isVisible());
  // 3.7 s after the second call: the text went at 3.3 and the strip has slid out since.
  director_.advance(0.7f, 0.05f);
  EXPECT_FALSE(big->isVisible());
  EXPECT_FALSE(effects()->getSnackbarBackground()->isVisible());
}

TEST_F(QVEffectsTest, HidingDuringTheSlideKeepsTheStripHidden) {
  QVSnackbarConfig config;
  effects()->snackbarCountdown(config, "%d");
  director_.advance(0.1f, 0.05f);
  effects()->hideSnackbar();
  // 1.1 s after the call the text would be up and, with the default 4 s, still showing, so a
  // hidden label here is the work of hideSnackbar() and not of the timer.
  director_.advance(1, 0.05f);
  EXPECT_FALSE(effects()->getSnackbarSmallLabel()->isVisible());
  EXPECT_FALSE(effects()->getSnackbarBackground()->isVisible());
}

TEST_F(QVEffectsTest, LiveTextFollowsTheTimeTheLabelHasShown) {
  QVSnackbarConfig config;
  config.setDuration(1);
  int calls = 0;
  // The provider is given the seconds its label has been visible and returns them in hundredths,
  // which makes the clock readable in the text.
  effects()->snackbar(config, [&calls](float t) {
    ++calls;
    return std::to_string(static_cast<int>(t * 100));
  });
  engine::Label* label = effects()->getSnackbarSmallLabel();
  // The first text is fetched at once with time 0; that is the single call counted below.
  EXPECT_EQ(label->getString(), "0");
  director_.advance(0.25f, 0.05f);
  EXPECT_EQ(calls, 1);  // the clock waits while the text is hidden
  director_.advance(0.1f, 0.05f);
  // At 0.35 s two frames have counted, those reaching 0.30 and 0.35, so the clock stands at 0.10.
  EXPECT_EQ(label->getString(), "10");
  // 2.35 s in all, well past the end of the text at about 1.3 s.
  director_.advance(2, 0.05f);
  const int after = calls;
  director_.advance(1, 0.05f);
  EXPECT_EQ(calls, after);  // idle once the duration is used up
}

TEST_F(QVEffectsTest, BigWinHidesThenCountsThenShowsTheFullAmount) {
  effects()->bigwin(1234567);
  engine::Label* amount = effects()->getBigWinAmount();
  engine::Sprite* title = effects()->getBigWinTitle();
  engine::Sprite* band = effects()->getBigWinBand();
  ASSERT_TRUE(amount && title && band);
  EXPECT_TRUE(played("sound/big_win.mp3"));
  // The big win also starts the coins, with a count and speed of its own.
  EXPECT_EQ(effects()->getCoinEmitter()->getTotalParticles(), 100);
  EXPECT_FLOAT_EQ(effects()->getCoinEmitter()->getSpeed(), 800);

  // The title is still growing, and the amount stays hidden until later.
  director_.advance(0.5f, 0.05f);
  EXPECT_FALSE(amount->isVisible());
  EXPECT_GT(title->getScale(), 0);
  EXPECT_LT(title->getScale(), 1);
  director_.advance(1.0f, 0.05f);  // 1.5 s: counting
  EXPECT_FLOAT_EQ(title->getScale(), 1);
  EXPECT_TRUE(amount->isVisible());
  // The title's bottom sits 20 above the amount, the band's bottom 30 below it, full width.
  EXPECT_NEAR(title->getBoundingBox().getMinY(), amount->getBoundingBox().getMaxY() + 20, 1e-2);
  EXPECT_NEAR(band->getBoundingBox().getMinY(), amount->getBoundingBox().getMinY() - 30, 1e-2);
  EXPECT_NEAR(band->getBoundingBox().size.width, width(), 1e-2);
  EXPECT_NEAR(band->getBoundingBox().size.height, 300, 1e-2);
  const std::string counting = amount->getString();
  // Neither the start nor the final value, so the amount must be partway through its count.
  EXPECT_NE(counting, "0");
  EXPECT_NE(counting, "1,234,567");
  director_.advance(1.0f, 0.05f);  // 2.5 s
  EXPECT_EQ(amount->getString(), "1,234,567");
  // The finished amount stays up with title and band, and the three go together between 4.4 and
  // 4.55 s.
  director_.advance(1.9f, 0.05f);  // 4.4 s
  EXPECT_TRUE(amount->isVisible() && title->isVisible() && band->isVisible());
  director_.advance(0.15f, 0.05f);  // 4.55 s
  EXPECT_FALSE(amount->isVisible() || title->isVisible() || band->isVisible());
}

TEST_F(QVEffectsTest, ASecondBigWinStartsAfresh) {
  effects()->bigwin(500);
  // The first run is past its count but has not ended yet, so its remaining steps are still
  // pending when the second begins.
  director_.advance(3, 0.05f);
  effects()->bigwin(900);
  engine::Label* amount = effects()->getBigWinAmount();
  // Either hidden or back at 0: the first run's 500 must not be left on view.
  EXPECT_FALSE(amount->isVisible() && amount->getString() != "0");
  // 5.5 s after the first call and 2.5 s after the second. Had the first run's ending survived, it
  // would have hidden the amount by now; the second has just finished counting.
  director_.advance(2.5f, 0.05f);  // past the first one's end
  EXPECT_TRUE(amount->isVisible());
  EXPECT_EQ(amount->getString(), "900");
}

TEST_F(QVEffectsTest, CoinsRiseFromTheBottomEdgeAndRestartWithNewSettings) {
  effects()->coins(4, 500, 100);
  engine::ParticleSystem* emitter = effects()->getCoinEmitter();
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->getPosition(), Vec2(width() / 2, 0));
  // A spread of half the width around the middle lets coins start anywhere along the bottom edge.
  EXPECT_EQ(emitter->getPosVar(), Vec2(width() / 2, 0));
  director_.advance(1);
  EXPECT_GT(emitter->getParticleCount(), 10u);

  // The arguments are duration, speed and number of coins, as the getters below read them back.
  // The same emitter is used again, and its coins in flight are dropped, not left to fall.
  effects()->coins(2, 300, 50);
  EXPECT_EQ(effects()->getCoinEmitter(), emitter);
  EXPECT_EQ(emitter->getParticleCount(), 0u);
  EXPECT_EQ(emitter->getTotalParticles(), 50);
  EXPECT_FLOAT_EQ(emitter->getSpeed(), 300);
  // The speed varies by half its value: 300 / 2 = 150.
  EXPECT_FLOAT_EQ(emitter->getSpeedVar(), 150);
  EXPECT_FLOAT_EQ(emitter->getDuration(), 2);
  EXPECT_TRUE(emitter->isActive());
  director_.advance(2.1f);
  EXPECT_FALSE(emitter->isActive());
}

TEST_F(QVEffectsTest, SpotlightJumpsOrGlidesLinearly) {
  // A negative time moves the light within the call, so it is checked without running a frame; the
  // zero further down is given one step.
  effects()->spotlight(Vec2(100, 100), 50, -1);
  ShadowLayer* shadow = effects()->getShadowLayer();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->getLocalZOrder(), QVEffects::kShadowZOrder);
  EXPECT_EQ(shadow->getLightPosition(), Vec2(100, 100));
  EXPECT_FLOAT_EQ(shadow->getLightSize(), 50);

  effects()->spotlight(Vec2(500, 300), 150, 0.5f);
  director_.advance(0.25f, 0.05f);
  // Half of the 0.5 s has passed, so each value is halfway: x 100 + 400 / 2, y 100 + 200 / 2, size
  // 50 + 100 / 2.
  EXPECT_NEAR(shadow->getLightPosition().x, 300, 1e-2);
  EXPECT_NEAR(shadow->getLightPosition().y, 200, 1e-2);
  EXPECT_NEAR(shadow->getLightSize(), 100, 1e-2);
  // 0.55 s: past the end, the light rests exactly on its target and does not overshoot.
  director_.advance(0.3f, 0.05f);
  EXPECT_EQ(shadow->getLightPosition(), Vec2(500, 300));
  EXPECT_FLOAT_EQ(shadow->getLightSize(), 150);

  effects()->spotlight(Vec2(10, 20), 30, 0);
  director_.step();
  EXPECT_EQ(shadow->getLightPosition(), Vec2(10, 20));
  EXPECT_FLOAT_EQ(shadow->getLightSize(), 30);

  // Holds the shadow layer past its removal so that its parent can still be read.
  const engine::RefPtr<ShadowLayer> removed(shadow);
  effects()->clearSpotlight();
  EXPECT_EQ(effects()->getShadowLayer(), nullptr);
  EXPECT_EQ(removed->getParent(), nullptr);
  // After clearing, the next spotlight has to make a new shadow layer.
  effects()->spotlight(Vec2(10, 20), 30, -1);
  EXPECT_NE(effects()->getShadowLayer(), nullptr);
}

// A window of twice the design size: the shader gets the light in window pixels.
class ShadowLayerTest : public UiFixture {
 protected:
  ShadowLayerTest() : UiFixture(engine::Size(2048, 1536)) {}
};

TEST_F(ShadowLayerTest, LightIsKeptAndDrawnInWindowPixels) {
  ShadowLayer* shadow = ShadowLayer::create();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->getColor(), engine::Color3B::BLACK);
  EXPECT_EQ(shadow->getOpacity(), ShadowLayer::kOpacity);
  EXPECT_FLOAT_EQ(shadow->getLightSize(), 0);
  shadow->setLightPosition(Vec2(100, 50));
  shadow->setLightSize(150);
  // The setters take design units and the plain getters return them unchanged; the pixel getters
  // double them here, as 2048 / 1024 = 2.
  EXPECT_EQ(shadow->getLightPositionInPixels(), Vec2(200, 100));
  EXPECT_FLOAT_EQ(shadow->getLightSizeInPixels(), 300);
  EXPECT_EQ(shadow->getLightPosition(), Vec2(100, 50));
  EXPECT_FLOAT_EQ(shadow->getLightSize(), 150);

  scene_->addChild(shadow);
  // The uniforms are read after a drawn frame, so the layer must be in the scene first.
  director_.step();
  const engine::ShaderProgram* program = shadow->getShaderProgram();
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program->getUniform("position"), nullptr);
  EXPECT_FLOAT_EQ(program->getUniform("position")->values[0], 200);
  EXPECT_FLOAT_EQ(program->getUniform("position")->values[1], 100);
  ASSERT_NE(program->getUniform("lightSize"), nullptr);
  EXPECT_FLOAT_EQ(program->getUniform("lightSize")->values[0], 300);
}

// A wide window: the design width follows the aspect, and the effects follow the window.
class WideWindowEffectsTest : public UiFixture {
 protected:
  WideWindowEffectsTest() : UiFixture(engine::Size(1664, 768)) {}
};

TEST_F(WideWindowEffectsTest, StripsCoinsAndBandSpanTheWholeWidth) {
  QVEffects* effects = QVEffects::getInstance();
  ASSERT_NE(effects, nullptr);
  QVSnackbarConfig config;
  // With no duration the strip is in place at once, so its edge can be measured without advancing
  // time.
  config.setDuration(0);
  effects->snackbar(config, "Wide");
  EXPECT_FLOAT_EQ(effects->getSnackbarBackground()->getBoundingBox().getMaxX(), 1664);
  effects->bigwin(10);
  // Half of 1664, the middle of the wide window's bottom edge.
  EXPECT_EQ(effects->getCoinEmitter()->getPosition(), Vec2(832, 0));
  EXPECT_NEAR(effects->getBigWinBand()->getBoundingBox().size.width, 1664, 1e-2);
}

// Other tests here lean on these defaults: the strip at 20 % of the height, the small label, and
// the 4 s that outlast the hiding test.
TEST(QVSnackbarConfigTest, FreshConfigHoldsTheDefaultStyle) {
  const QVSnackbarConfig config;
  EXPECT_EQ(config.getBgColor(), engine::Color3B(255, 255, 0));
  EXPECT_EQ(config.getTextColor(), engine::Color3B(0, 0, 0));
  EXPECT_FALSE(config.getLeft());
  EXPECT_TRUE(config.getSmall());
  EXPECT_FLOAT_EQ(config.getYPercent(), 20);
  EXPECT_FLOAT_EQ(config.getDuration(), 4);
}

}  // namespace
}  // namespace ui_test
