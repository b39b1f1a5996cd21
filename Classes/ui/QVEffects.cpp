/*
 * Runs the scene-wide effects from one layer, found again by its tag on the running scene. A
 * public call builds the nodes it lacks, sets up their actions and stores a clock and an end
 * value; update then advances the snackbar text, the spotlight glide and the big-win count every
 * frame. Sliding and timed hiding are left to engine actions, while text and light are set by hand
 * from the clocks. A new snackbar or big win cancels what the previous one left running, since the
 * nodes are shared between calls.
 */
#include "ui/QVEffects.h"

#include <cmath>
#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "ui/QVSnackbarConfig.h"
#include "ui/ShadowLayer.h"

using engine::Vec2;

namespace {

constexpr const char* kCoinsFile = "effects/coins.plist";
constexpr const char* kBigWinTitleFile = "effects/big_win_text.png";
constexpr const char* kBigWinSound = "sound/big_win.mp3";
constexpr const char* kPatchFrame = "patch.png";
constexpr const char* kSmallFont = "fonts/din_40.fnt";
constexpr const char* kLargeFont = "fonts/din_80.fnt";

constexpr float kBigWinCoinsDuration = 4, kBigWinCoinsSpeed = 800;
constexpr int kBigWinCoinsCount = 100;
constexpr float kBigWinBandHeight = 300;
constexpr float kBigWinTitleGrowth = 1;
constexpr float kBigWinCountUp = 1;
// Counted from the start of bigwin, so it must exceed title growth plus count-up (1 + 1 = 2 s) for
// the final amount to be seen before the nodes hide.
constexpr float kBigWinShown = 4.5f;

constexpr float kSlide = 0.3f;
constexpr float kStripPaddingX = 30, kStripPaddingY = 20;

void playEffect(const char* file) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(file);
}

std::string countdownText(const std::string& format, int seconds) {
  char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int length = std::snprintf(buffer, sizeof buffer, format.c_str(), seconds);
#pragma GCC diagnostic pop
  return length < 0 ? std::string() : std::string(buffer);
}

}  // namespace

// The layer belongs to one scene, so a pointer kept past a scene change does not lead to the new
// scene's layer; ask again instead.
QVEffects* QVEffects::getInstance() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  if (auto* existing = scene->getChildByTag<QVEffects*>(kTag)) return existing;
  QVEffects* effects = create();
  if (!effects) return nullptr;
  effects->addToScene(scene);
  return effects;
}

QVEffects* QVEffects::create() {
  return engine::create<QVEffects>();
}

bool QVEffects::init() {
  if (!Layer::init()) return false;
  window_ = engine::Director::getInstance()->getWinSize();
  scheduleUpdate();
  return true;
}

void QVEffects::addToScene(engine::Scene* scene) {
  scene->addChild(this, kZOrder, kTag);
}

void QVEffects::update(float dt) {
  refreshSnackbar(dt);
  glideSpotlight(dt);
  countUp(dt);
}

// Coin shower.

void QVEffects::coins(float duration, float speed, int count) {
  if (!emitter_) {
    emitter_ = engine::ParticleSystem::create(kCoinsFile);
    if (!emitter_) return;
    emitter_->setPosition(window_.width / 2, 0);
    // Centre plus or minus half the width covers the whole bottom edge: at 1280 wide, 640 give or
    // take 640 runs from 0 to 1280.
    emitter_->setPosVar(Vec2(window_.width / 2, 0));
    addChild(emitter_);
  }
  emitter_->setTotalParticles(count);
  emitter_->setSpeed(speed);
  emitter_->setSpeedVar(speed / 2);
  emitter_->setDuration(duration);
  emitter_->resetSystem();
}

// Big win.

bool QVEffects::buildBigWin() {
  engine::Sprite* band = engine::Sprite::createWithSpriteFrameName(kPatchFrame);
  engine::Sprite* title = engine::Sprite::create(kBigWinTitleFile);
  engine::Label* amount = engine::Label::createWithBMFont(kLargeFont, "0");
  // Nothing is added or stored until all three exist, so bigWinTitle_ alone tells bigwin and
  // countUp whether the set is complete.
  if (!band || !title || !amount) {
    engine::log(engine::LogLevel::Error, "QVEffects: the big-win pictures or font are missing");
    return false;
  }
  band->setColor(engine::Color3B::BLACK);
  band->setOpacity(200);
  band->setScale(window_.width / band->getContentSize().width, kBigWinBandHeight / band->getContentSize().height);
  amount->setColor(engine::Color3B(0, 255, 0));
  amount->setScale(1.2f);
  Position::position(amount, window_.width / 2, window_.height / 2, 0.5f, 0.5f);
  // The amount anchors the layout: the title sits 20 above it and the band starts 30 below its
  // foot. The band is added first at the same z order, which keeps it behind the other two.
  Position::relative(title, amount, 50, 100, 0.5f, 0);
  Position::shift(title, 0, 20);
  Position::relative(band, amount, 50, 0, 0.5f, 0);
  Position::shift(band, 0, -30);
  addChild(band, 1);
  addChild(title, 1);
  addChild(amount, 1);
  bigWinBand_ = band;
  bigWinTitle_ = title;
  bigWinAmount_ = amount;
  return true;
}

void QVEffects::bigwin(unsigned long long amount) {
  if (!bigWinTitle_ && !buildBigWin()) return;
  coins(kBigWinCoinsDuration, kBigWinCoinsSpeed, kBigWinCoinsCount);
  engine::Node* const nodes[] = {bigWinBand_.get(), bigWinTitle_.get(), bigWinAmount_.get()};
  for (engine::Node* node : nodes) {
    // A big win during the last one starts afresh instead of vanishing at the old one's end.
    node->stopAllActions();
    node->setVisible(true);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(kBigWinShown), engine::Hide::create()));
  }
  bigWinAmount_->setString("0");
  bigWinTitle_->setScale(0);
  bigWinTitle_->runAction(engine::EaseExponentialIn::create(engine::ScaleTo::create(kBigWinTitleGrowth, 1)));
  bigWinAmountValue_ = amount;
  // The clock starts at -1 so that counting waits for the title: it reaches 0 after one second and
  // 1, the end, after two.
  countUpClock_ = -kBigWinTitleGrowth;
  countUpLength_ = kBigWinCountUp;
  playEffect(kBigWinSound);
}

void QVEffects::countUp(float dt) {
  // Once the clock passes the end this returns, so the Hide action at 4.5 s is not undone by
  // another setVisible(true).
  if (!bigWinTitle_ || !(countUpClock_ < countUpLength_)) return;
  countUpClock_ += dt;
  if (countUpClock_ < 0) {
    bigWinAmount_->setVisible(false);
  } else if (countUpClock_ < countUpLength_) {
    bigWinAmount_->setVisible(true);
    // With an amount of 1000000 and the clock at 0.25, the label is given 250000. A float keeps
    // about seven digits, so large sums are approximate while counting; the final step below
    // passes the amount as a double.
    const float shown = std::floor(countUpClock_ / countUpLength_ * static_cast<float>(bigWinAmountValue_));
    bigWinAmount_->setString(Utils::fullCurrency(shown));
  } else {
    bigWinAmount_->setVisible(true);
    bigWinAmount_->setString(Utils::fullCurrency(static_cast<double>(bigWinAmountValue_)));
  }
}

// Snackbar.

void QVEffects::snackbar(const QVSnackbarConfig& config, const std::string& text) {
  internalSnackbar(config, text, nullptr);
}

void QVEffects::snackbar(const QVSnackbarConfig& config, TextProvider provider) {
  if (!provider) {
    internalSnackbar(config, std::string(), nullptr);
    return;
  }
  // The first text is fetched ahead because the strip's size is measured from it.
  const std::string first = provider(0);
  internalSnackbar(config, first, std::move(provider));
}

void QVEffects::snackbarCountdown(const QVSnackbarConfig& config, const std::string& format) {
  const float duration = config.getDuration();
  // The cast drops the fraction: for 5 s the text starts at 5, reads 4 at 0.4 s (4.6 left) and 0
  // during the last second.
  snackbar(config,
           [format, duration](float elapsed) { return countdownText(format, static_cast<int>(duration - elapsed)); });
}

void QVEffects::hideSnackbar() {
  for (engine::Node* node :
       {static_cast<engine::Node*>(snackbarBackground_.get()), static_cast<engine::Node*>(snackbarSmall_.get()),
        static_cast<engine::Node*>(snackbarLarge_.get())}) {
    if (!node) continue;
    // Both labels and the strip: a strip still sliding in, or the label not chosen next, would
    // otherwise show its text again.
    node->stopAllActions();
    node->unscheduleAllCallbacks();
    node->setVisible(false);
  }
  refreshClock_ = 0;
  refreshLength_ = 0;
  provider_ = nullptr;
}

engine::Label* QVEffects::snackbarLabel(bool small) {
  engine::RefPtr<engine::Label>& label = small ? snackbarSmall_ : snackbarLarge_;
  if (!label) {
    label = engine::Label::createWithBMFont(small ? kSmallFont : kLargeFont, "");
    if (label) addChild(label);
  }
  return label.get();
}

void QVEffects::internalSnackbar(const QVSnackbarConfig& config, const std::string& text, TextProvider provider) {
  // This comes first because it also hides the label of the other size and clears provider_, which
  // is set again only at the end of this method.
  hideSnackbar();
  if (!snackbarBackground_) {
    snackbarBackground_ = engine::Sprite::createWithSpriteFrameName(kPatchFrame);
    if (!snackbarBackground_) return;
    addChild(snackbarBackground_);
  }
  const bool small = config.getSmall();
  engine::Label* label = snackbarLabel(small);
  if (!label) return;
  label->setString(text);

  engine::Sprite* background = snackbarBackground_.get();
  background->setColor(config.getBgColor());
  label->setColor(config.getTextColor());

  // A label of 300 by 40 gives a strip of 330 by 60; the padding is the total, so 15 and 10 on
  // each side.
  const engine::Size strip(label->getContentSize().width + kStripPaddingX,
                           label->getContentSize().height + kStripPaddingY);
  background->setScale(strip.width / background->getContentSize().width,
                       strip.height / background->getContentSize().height);

  const bool left = config.getLeft();
  const float y = config.getYPercent() * window_.height / 100;
  Position::position(background, left ? 0 : window_.width, y, left ? 0.0f : 1.0f, 0.5f);
  // The label is placed while the strip is at rest, before the shift below, so it appears where
  // the strip will stop.
  Position::relative(label, background, 50, 50, 0.5f, 0.5f);
  Position::shift(label, 0, small ? -5 : -10);

  background->setVisible(true);
  label->setVisible(false);

  const float duration = config.getDuration();
  // Without a duration the strip stays, with no slide, until hideSnackbar or the next snackbar; a
  // provider is not kept, so the text stays as first set.
  if (duration <= 0) {
    label->setVisible(true);
    return;
  }
  // From the left, a strip 330 wide is shifted by -330 and moves +330; from the right the signs
  // swap. For 3 s it slides in by 0.3, rests to 3.3 and is gone at 3.6, with the label visible
  // from 0.3 to 3.3.
  const float outwards = left ? -strip.width : strip.width;
  Position::shift(background, outwards, 0);
  background->runAction(engine::Sequence::create(
      engine::EaseExponentialIn::create(engine::MoveBy::create(kSlide, Vec2(-outwards, 0))),
      engine::DelayTime::create(duration),
      engine::EaseExponentialOut::create(engine::MoveBy::create(kSlide, Vec2(outwards, 0))), engine::Hide::create()));
  label->runAction(engine::Sequence::create(engine::DelayTime::create(kSlide), engine::Show::create(),
                                            engine::DelayTime::create(duration), engine::Hide::create()));
  if (provider) {
    refreshClock_ = 0;
    refreshLength_ = duration;
    provider_ = std::move(provider);
  }
}

void QVEffects::refreshSnackbar(float dt) {
  if (!(refreshClock_ < refreshLength_) || !provider_) return;
  engine::Label* label = nullptr;
  if (snackbarSmall_ && snackbarSmall_->isVisible()) {
    label = snackbarSmall_.get();
  } else if (snackbarLarge_ && snackbarLarge_->isVisible()) {
    label = snackbarLarge_.get();
  }
  // No visible label means the strip is still sliding, so the clock stands still and the
  // provider's elapsed time starts when the text appears.
  if (!label) return;
  refreshClock_ += dt;
  label->setString(provider_(refreshClock_));
}

// Spotlight.

void QVEffects::spotlight(const Vec2& position, float size, float duration) {
  if (!shadow_) {
    shadow_ = ShadowLayer::create();
    if (!shadow_) return;
    addChild(shadow_, kShadowZOrder);
  }
  if (duration < 0) {
    shadow_->setLightPosition(position);
    shadow_->setLightSize(size);
    // Progress 1 and a negative speed both end a glide in progress, which would otherwise pull the
    // light away on the next frame.
    lightProgress_ = 1;
    lightSpeed_ = -1;
    return;
  }
  // Starts from where the light is now, so a call during a glide changes its course without a
  // jump.
  lightStart_ = shadow_->getLightPosition();
  lightStartSize_ = shadow_->getLightSize();
  lightTarget_ = position;
  lightTargetSize_ = size;
  lightProgress_ = 0;
  lightSpeed_ = 1 / duration;
}

void QVEffects::glideSpotlight(float dt) {
  if (!shadow_ || !(lightSpeed_ > 0) || !(lightProgress_ < 1)) return;
  lightProgress_ += lightSpeed_ * dt;
  if (lightProgress_ < 1) {
    // Going from size 100 to 300 in 2 s, the speed is 0.5; after 1 s the progress is 0.5 and the
    // size 200.
    shadow_->setLightPosition(lightStart_ * (1 - lightProgress_) + lightTarget_ * lightProgress_);
    shadow_->setLightSize(lightStartSize_ + (lightTargetSize_ - lightStartSize_) * lightProgress_);
  } else {
    shadow_->setLightPosition(lightTarget_);
    shadow_->setLightSize(lightTargetSize_);
  }
}

void QVEffects::clearSpotlight() {
  if (!shadow_) return;
  // The shadow is taken out and forgotten, so the next spotlight makes a new ShadowLayer and
  // glides from that one's initial position and size.
  shadow_->removeFromParent();
  shadow_ = nullptr;
}
