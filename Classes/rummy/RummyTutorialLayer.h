#pragma once

#include <array>

#include "com/quorvinlabs/messages.pb.h"
#include "ui/TutorialBase.h"

namespace engine {
class Sprite;
}

// The Rummy rules page: a logo, three example hands down the left side and four rule pictures down
// the right, from the Rummy tutorial sheet. One page serves every variant.
class RummyTutorialLayer : public TutorialBase {
 public:
  static constexpr const char* kSheet = "rummy/tutorial.plist";

  // The variant is accepted and not used.
  static RummyTutorialLayer* create(com::quorvinlabs::RummyGameType variant, bool closeButton, bool modal, int opacity);

  using TutorialBase::init;
  bool init(com::quorvinlabs::RummyGameType variant, bool closeButton, bool modal, int opacity);

  engine::Sprite* getLogo() const { return logo_; }
  engine::Sprite* getCard(size_t i) const { return cards_.at(i); }
  engine::Sprite* getRule(size_t i) const { return rules_.at(i); }

 private:
  engine::Sprite* addPicture(const char* frame);

  engine::Sprite* logo_ = nullptr;
  std::array<engine::Sprite*, 3> cards_{};
  std::array<engine::Sprite*, 4> rules_{};
};
