#pragma once

#include <string>

#include "table/AvatarNode.h"

namespace engine {
class ProgressTimer;
}

// An avatar with the turn timer: a radial ring that fills from the time already spent to 100 %
// over the time left, over an optional ring border, and a tick sound each second of the last ten.
class AvatarNodeWithProgress : public AvatarNode {
 public:
  static constexpr const char* kTickTimer = "tick-sound";

  static AvatarNodeWithProgress* create(const std::string& url, const std::string& mask, const std::string& overlay,
                                        const std::string& border, const std::string& ring);

  using AvatarNode::init;
  bool init(const std::string& url, const std::string& mask, const std::string& overlay, const std::string& border,
            const std::string& ring);

  // A total of 0 or less shows no ring and schedules no tick.
  void startProgress(float total, float elapsed);
  void stopProgress(bool animate);
  // While the ring is shown: the turn's total and the seconds spent on it; 0 otherwise.
  float getTotalDuration() const;
  float getStartDuration() const;
  void setTickSound(const std::string& file) { tickSound_ = file; }
  const std::string& getTickSound() const { return tickSound_; }

  engine::ProgressTimer* getRing() const { return ring_; }
  engine::Sprite* getRingBorder() const { return border_; }

 private:
  static constexpr int kBorderZ = 1;
  static constexpr int kRingZ = 2;
  static constexpr int kTicks = 11;  // the first plus ten repeats, a second apart
  static constexpr float kAnimatedStopSeconds = 0.5f;

  void setBorderVisible(bool visible);

  engine::Sprite* border_ = nullptr;
  engine::ProgressTimer* ring_ = nullptr;
  float total_ = 0;
  std::string tickSound_;
};
