/*
 * Adds a turn timer to the avatar. init lays an optional border and a ring over the clipped
 * picture, startProgress runs the ring to 100 % and schedules the ticks, and stopProgress ends
 * both. The ring's visibility doubles as the running flag: the duration getters return 0 once it
 * is hidden. init must have succeeded first, as the other methods use the ring unchecked.
 */
#include "table/AvatarNodeWithProgress.h"

#include <algorithm>

#include "engine/actions/Hide.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "table/TableSound.h"

AvatarNodeWithProgress* AvatarNodeWithProgress::create(const std::string& url, const std::string& mask,
                                                       const std::string& overlay, const std::string& border,
                                                       const std::string& ring) {
  return engine::create<AvatarNodeWithProgress>(url, mask, overlay, border, ring);
}

bool AvatarNodeWithProgress::init(const std::string& url, const std::string& mask, const std::string& overlay,
                                  const std::string& border, const std::string& ring) {
  if (!AvatarNode::init(url, mask, overlay)) return false;
  if (!border.empty()) {
    border_ = engine::Sprite::createWithSpriteFrameName(border);
    if (border_) {
      // The node takes the border's size here, so the parts that AvatarNode::init centred for the
      // mask have to be centred again below.
      setContentSize(border_->getContentSize());
      border_->setVisible(false);
      addChild(border_, kBorderZ);
    }
  }
  engine::Sprite* ringSprite = engine::Sprite::createWithSpriteFrameName(ring);
  ring_ = ringSprite ? engine::ProgressTimer::create(ringSprite) : nullptr;
  if (!ring_) return false;
  ring_->setType(engine::ProgressTimer::Type::Radial);
  ring_->setMidpoint(engine::Vec2(0.5f, 0.5f));
  ring_->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  ring_->setVisible(false);
  addChild(ring_, kRingZ);
  centreParts();
  const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
  if (border_) border_->setPosition(centre);
  ring_->setPosition(centre);
  return true;
}

void AvatarNodeWithProgress::startProgress(float total, float elapsed) {
  if (total <= 0) {
    stopProgress(false);
    total_ = 0;
    return;
  }
  elapsed = std::clamp(elapsed, 0.0f, total);
  setBorderVisible(true);
  // An animated stop may still have its Hide pending, which would blank the new ring.
  ring_->stopAllActions();
  total_ = total;
  ring_->setVisible(true);
  ring_->setPercentage(elapsed / total * 100);
  // With total 30 and elapsed 12 the ring starts at 40 and takes 18 seconds to reach 100.
  ring_->runAction(engine::ProgressFromTo::create(total - elapsed, elapsed / total * 100, 100));
  unschedule(kTickTimer);
  if (!tickSound_.empty()) {
    // The timer keeps its own copy, so a later setTickSound takes effect at the next start.
    const std::string sound = tickSound_;
    schedule([sound](float) { playTableSound(sound); }, 1.0f, kTicks - 1, std::max(total - 10, 0.0f), kTickTimer);
  }
}

// With animate, the ring stays visible until Hide runs, so the getters keep reporting the turn for
// that half second; the ticks and the border go at once.
void AvatarNodeWithProgress::stopProgress(bool animate) {
  ring_->stopAllActions();
  if (animate) {
    ring_->runAction(engine::Sequence::create(
        engine::ProgressFromTo::create(kAnimatedStopSeconds, ring_->getPercentage(), 100), engine::Hide::create()));
  } else {
    ring_->setVisible(false);
    ring_->setPercentage(0);
  }
  unschedule(kTickTimer);
  setBorderVisible(false);
}

float AvatarNodeWithProgress::getTotalDuration() const {
  return ring_->isVisible() ? total_ : 0;
}

float AvatarNodeWithProgress::getStartDuration() const {
  return ring_->isVisible() ? ring_->getPercentage() / 100 * total_ : 0;
}

void AvatarNodeWithProgress::setBorderVisible(bool visible) {
  if (border_) border_->setVisible(visible);
}
