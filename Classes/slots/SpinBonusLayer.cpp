/*
 * Runs a bonus wheel of twelve 30-degree sectors whose final angle decides the prize. A tap picks
 * a random offset, spinWith turns the wheel and straightens it onto a sector, and checkWheel reads
 * that sector from the rotation. It then either pays and closes the layer or starts another spin,
 * so one tap can lead to several turns. The jackpot count carries over between those turns, and
 * paid_ blocks further spins once a prize is given.
 */
#include "slots/SpinBonusLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/GameServices.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "ui/QVEffects.h"

SpinBonusLayer* SpinBonusLayer::create(uint64_t bet, const std::string& settings) {
  return engine::create<SpinBonusLayer>(bet, settings);
}

// Parsed settings replace the defaults from the front, and surplus values are ignored: 3 and 6
// alone give 3, 6, 10, 50 and a jackpot of 1000. Six sectors are laid out twice around the wheel.
// Jackpot sectors hold only a marker; the value itself goes out through the reference.
std::array<int, SpinBonusLayer::kSectors> SpinBonusLayer::sectorsFor(const std::string& settings, int& jackpot) {
  std::array<int, 5> values = {2, 5, 10, 50, 1000};
  const std::vector<int> parsed = parseSettings(settings);
  for (size_t i = 0; i < parsed.size() && i < values.size(); ++i) values[i] = parsed[i];
  const int a = values[0], b = values[1], c = values[2], d = values[3];
  jackpot = values[4];
  return {a, kRespin, b, c, kJackpot, d, a, kRespin, b, c, kJackpot, d};
}

// Sector 0 is drawn at the right and the arrow reads the top, a quarter turn or 3 sectors further,
// so rotation 0 gives sector 3. Turning clockwise by 90 gives 6. The double modulo also handles
// negative angles: -30 becomes 330 and gives sector 2. Division rounds down, so 89 would give 5;
// the angle should be snapped first.
int SpinBonusLayer::sectorAt(int degrees) {
  const int turned = ((degrees % 360) + 360) % 360;
  return (turned / 30 % 12 + 3) % 12;
}

// Returns the shortest turn to a multiple of 30, at most 15 degrees: 2255 has remainder 5 and
// gives -5, remainder 15 gives -15 and 16 gives +14.
int SpinBonusLayer::snapCorrection(int degrees) {
  const int r = ((degrees % 30) + 30) % 30;
  return r <= 15 ? -r : 30 - r;
}

bool SpinBonusLayer::init(uint64_t bet, const std::string& settings) {
  if (!initBonus(bet)) return false;
  sectors_ = sectorsFor(settings, jackpot_);
  const float W = window_.width, H = window_.height;
  if (engine::Sprite* background = engine::Sprite::create("slots/bonusbg.jpg")) {
    const engine::Size size = background->getContentSize();
    // The larger ratio makes the picture cover the window in both directions, with any excess
    // running over the edges.
    background->setScale(std::max(W / size.width, H / size.height));
    background->setPosition(W / 2, H / 2);
    addChild(background);
  }
  engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("jackpot_bg.png");
  wheel_ = engine::Sprite::create("slots/wheel_no_shadow.png");
  arrow_ = engine::Sprite::createWithSpriteFrameName("wheel_arrow.png");
  spinButton_ = engine::MenuItemImage::createWithSpriteFrameNames("spin-me.png", "spin-me.png",
                                                                  [this](engine::Ref* s) { spinMeClicked(s); });
  if (!panel || !wheel_ || !arrow_ || !spinButton_) {
    engine::log(engine::LogLevel::Error, "SpinBonusLayer: a wheel picture is missing");
    return false;
  }
  panel->setAnchorPoint(engine::Vec2(1, 0.5f));
  // Right edge of a 904-wide block centred in the window: at a width of 1024 the margin is 60 and
  // the edge lies at 964.
  panel->setPosition(W - (W - 904) / 2, H / 2 - 30);
  addChild(panel);
  const engine::Rect box = panel->getBoundingBox();
  wheel_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // Puts the wheel's right edge 75 inside the panel's left edge, whatever the size of the wheel
  // picture.
  wheel_->setPosition(box.getMinX() + 75 - wheel_->getContentSize().width / 2, box.getMidY());
  addChild(wheel_);
  // The arrow is a child of the layer and not of the wheel, so it stays still while the wheel
  // turns.
  arrow_->setPosition(wheel_->getPositionX(), wheel_->getPositionY() + 64);
  addChild(arrow_, 2);
  spinButton_->setPosition(wheel_->getPosition());
  spinButton_->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.2f), engine::ScaleTo::create(0.5f, 1.0f))));
  engine::Menu* menu = engine::Menu::create({spinButton_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 3);

  for (int i = 0; i < 3; ++i) {
    const float x = box.getMidX() + std::array<float, 3>{-55, 30, 115}[i];
    dark_[i] = engine::Sprite::createWithSpriteFrameName("jackpot_duck_dark.png");
    bright_[i] = engine::Sprite::createWithSpriteFrameName("jackpot_duck_bright.png");
    if (!dark_[i] || !bright_[i]) return false;
    dark_[i]->setPosition(x, box.getMidY() + 10);
    bright_[i]->setPosition(x, box.getMidY() + 10);
    // Each bright picture lies hidden over its dark twin until checkWheel counts a jackpot sector.
    bright_[i]->setVisible(false);
    addChild(dark_[i], 1);
    addChild(bright_[i], 1);
  }
  const engine::Size wheelSize = wheel_->getContentSize();
  for (int d = 0; d < kSectors; ++d) {
    const float angle = d * 30 * std::numbers::pi_v<float> / 180;
    labels_[d] = engine::Label::createWithBMFont("fonts/din_24.fnt", Utils::currency(double(prize(sectors_[d]))));
    if (!labels_[d]) return false;
    labels_[d]->setColor(engine::Color3B(255, 255, 0));
    labels_[d]->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2));
    // Labels sit 170 from the wheel's centre, running counter-clockwise from the right. The
    // rotation turns their tops outwards: 90 for sector 0, 0 for sector 3 at the top. As children
    // of the wheel they turn with it.
    labels_[d]->setPosition(wheelSize.width / 2 + 170 * std::cos(angle), wheelSize.height / 2 + 170 * std::sin(angle));
    labels_[d]->setRotation(90 - 30 * d);
    // Negative entries are markers and not prizes, so their labels stay hidden.
    labels_[d]->setVisible(sectors_[d] >= 0);
    wheel_->addChild(labels_[d]);
  }
  jackpotLabel_ =
      engine::Label::createWithSystemFont(Utils::fullCurrency(double(prize(jackpot_))), "Helvetica-Bold", 36);
  jackpotLabel_->setAnchorPoint(engine::Vec2(1, 0));
  jackpotLabel_->setPosition(box.getMaxX() - 35, box.getMinY() + 120);
  addChild(jackpotLabel_, 2);
  return true;
}

// Also called by checkWheel for a further spin, with a null sender, which is ignored.
void SpinBonusLayer::spinMeClicked(engine::Ref*) {
  spinWith(engine::randomInt(0, 360));
}

// The offset u decides where the wheel stops. From rotation 0, u = 95 turns it to 2255, the snap
// takes it back to 2250, and sectorAt gives 6. Later spins add to the rotation already reached.
void SpinBonusLayer::spinWith(int u) {
  if (paid_) return;
  spinButton_->setVisible(false);
  spinButton_->setEnabled(false);
  wheel_->stopAllActions();
  playEffect("sound/spin_wheel.mp3");
  // 2160 is six full turns, so only u changes the resting angle.
  const float turn = 2160.0f + static_cast<float>(u);
  // The snap runs as a separate half-second action beside the sequence. The sequence's one-second
  // delay must stay longer than that, or checkWheel would read the wheel while it still moves.
  auto snap = engine::CallFunc::create([this] {
    if (engine::AudioEngine* audio = GameServices::audio()) audio->stopAllEffects();
    const int whole = static_cast<int>(std::lround(wheel_->getRotation()));
    wheel_->runAction(engine::RotateBy::create(0.5f, static_cast<float>(snapCorrection(whole))));
  });
  wheel_->runAction(engine::Sequence::create(engine::EaseQuadraticOut::create(engine::RotateBy::create(5, turn)), snap,
                                             engine::DelayTime::create(1), engine::CallFunc::create([this] {
                                               // The snap has ended: land exactly on the sector.
                                               wheel_->setRotation(std::round(wheel_->getRotation()));
                                               checkWheel();
                                             })));
}

void SpinBonusLayer::checkWheel() {
  const int sector = sectorAt(static_cast<int>(std::lround(wheel_->getRotation())));
  const int value = sectors_[sector];
  if (value == kRespin) {
    spinMeClicked(nullptr);
  } else if (value == kJackpot) {
    ++jackpotCount_;
    // The first two hits each light a picture and spin again; the third pays the jackpot.
    if (jackpotCount_ >= 3) {
      const uint64_t amount = prize(jackpot_);
      finish(amount, 3);
      if (QVEffects* effects = QVEffects::getInstance()) effects->bigwin(amount);
    } else {
      bright_[jackpotCount_ - 1]->setVisible(true);
      spinMeClicked(nullptr);
    }
  } else {
    const uint64_t amount = prize(value);
    finish(amount, 2);
    snackbar("You won " + Utils::fullCurrency(double(amount)) + " BONUS");
    playEffect("sound/winner.mp3");
  }
}

// Setting paid_ first means a later spinWith returns at once, so the bonus pays a single time. The
// delay leaves the result on screen for a while, longer for the jackpot.
void SpinBonusLayer::finish(uint64_t amount, float delay) {
  paid_ = true;
  pay(amount);
  slideAway(delay, false);
}
