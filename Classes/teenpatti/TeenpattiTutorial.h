#pragma once

#include <array>

#include "com/quorvinlabs/messages.pb.h"
#include "ui/TutorialBase.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The Teen Patti rules overlay: the hand ranking as a column of pictures on the left (reversed for
// Muflis) and, on the right, the variant's logo over a paragraph on what the variant changes.
class TeenpattiTutorial : public TutorialBase {
 public:
  static constexpr int kHands = 6;

  static TeenpattiTutorial* create(com::quorvinlabs::TeenpattiGameType variant, bool closeButton, bool modal,
                                   int opacity);
  using TutorialBase::init;
  bool init(com::quorvinlabs::TeenpattiGameType variant, bool closeButton, bool modal, int opacity);

  // The variant's logo frame and description; null for a variant without one (3, or unknown).
  static const char* logoFrame(int variant);
  static const char* description(int variant);

  int getVariant() const { return variant_; }
  engine::Sprite* getTitle() const { return title_; }
  engine::Sprite* getMarker() const { return marker_; }
  // Top to bottom as shown.
  engine::Sprite* getHandPicture(int row) const { return hands_[static_cast<size_t>(row)]; }
  engine::Sprite* getLogo() const { return logo_; }
  engine::Label* getDescription() const { return description_; }

 private:
  bool buildRanking();
  bool buildVariantInfo();

  int variant_ = 0;
  engine::Sprite* title_ = nullptr;
  engine::Sprite* marker_ = nullptr;
  std::array<engine::Sprite*, kHands> hands_{};
  engine::Sprite* logo_ = nullptr;
  engine::Label* description_ = nullptr;
};
