#pragma once

#include <string>
#include <vector>

#include "table/TTHand.h"
#include "ui/TutorialBase.h"

namespace com::quorvinlabs {
enum VideoPokerGameType : int;
}

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The rules of video poker over the dimmed screen: one example hand for each rank from the royal
// flush down to a pair, each over a caption band, and the variant's logo beside them.
class VideoPokerTutorial : public TutorialBase {
 public:
  static constexpr const char* kLogoSheet = "videopoker/cards.plist";
  static constexpr const char* kCaptionFont = "fonts/din_40.fnt";
  static constexpr float kSmallHandScale = 0.66f;

  struct Example {
    const char* hand;
    const char* caption;
  };
  static const std::vector<Example>& examples();
  // The logo frame of a variant; null for a value that names no variant.
  static const char* logoFrame(com::quorvinlabs::VideoPokerGameType variant);

  static VideoPokerTutorial* create(com::quorvinlabs::VideoPokerGameType variant, bool closeButton, bool modal,
                                    int opacity);

  using TutorialBase::init;
  bool init(com::quorvinlabs::VideoPokerGameType variant, bool closeButton, bool modal, int opacity);

  // In the order of examples().
  const std::vector<TTHand*>& getHands() const { return hands_; }
  const std::vector<engine::Sprite*>& getBands() const { return bands_; }
  const std::vector<engine::Label*>& getCaptions() const { return captions_; }
  // Null for a value that names no variant.
  engine::Sprite* getLogo() const { return logo_; }

 private:
  bool addExample(size_t index, const Example& example);
  void placeHand(size_t index, TTHand* hand) const;

  std::vector<TTHand*> hands_;
  std::vector<engine::Sprite*> bands_;
  std::vector<engine::Label*> captions_;
  engine::Sprite* logo_ = nullptr;
};
