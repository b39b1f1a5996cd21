/*
 * Builds a help overlay from nine example poker hands, each captioned on a dark band, plus a logo
 * picked by the variant. init sets up the base overlay first, then adds the examples in list
 * order, then the logo. The order matters: the first hand is placed against the window, and the
 * others are placed against the bounding box of that first hand. An example or a logo that cannot
 * be created makes init return false.
 */
#include "videopoker/VideoPokerTutorial.h"

#include <algorithm>
#include <iterator>

#include "com/quorvinlabs/messages.pb.h"
#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using com::quorvinlabs::VideoPokerGameType;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kRoyalAcross = 25;  // percent of the width
constexpr float kRoyalDrop = 40;
constexpr float kColumnGap = 10;
constexpr float kRowDrop = 130;
constexpr uint8_t kBandOpacity = 190;
constexpr float kFirstCaptionDrop = 5, kCaptionDrop = 3.3f;
constexpr float kCaptionRoom = 0.94f;  // of the band's width
constexpr float kLogoAcross = 70, kLogoUp = 50;

}  // namespace

// The order is part of the layout: index 0 becomes the large hand at the top, and for the rest the
// index decides column and row.
const std::vector<VideoPokerTutorial::Example>& VideoPokerTutorial::examples() {
  static const std::vector<Example> list = {
      {"Th,Jh,Qh,Kh,Ah", "ROYAL FLUSH"},     {"As,2s,3s,4s,5s", "STRAIGHT FLUSH"}, {"9h,9d,9s,9c,2h", "FOUR OF A KIND"},
      {"4s,4c,4h,Kh,Kd", "FULL HOUSE"},      {"Ac,5c,8c,Tc,Jc", "FLUSH"},          {"4c,5s,6h,7h,8d", "STRAIGHT"},
      {"Qh,Qc,Qd,4c,7h", "THREE OF A KIND"}, {"Jh,Js,Ah,Ac,2d", "TWO PAIRS"},      {"Kh,Ks,Ah,4c,6s", "PAIR"},
  };
  return list;
}

const char* VideoPokerTutorial::logoFrame(VideoPokerGameType variant) {
  // Indexed by the numeric value of the enum, so the names have to stay in the order of those
  // values.
  static constexpr const char* kLogos[] = {
      "logo_jacks_or_better.png", "logo_deuces_wild.png",   "logo_double_bonus.png",       "logo_bonus_poker.png",
      "logo_double_double.png",   "logo_triple_double.png", "logo_bonus_poker_deluxe.png", "logo_aces_faces.png",
  };
  const int index = static_cast<int>(variant);
  return index >= 0 && index < static_cast<int>(std::size(kLogos)) ? kLogos[index] : nullptr;
}

VideoPokerTutorial* VideoPokerTutorial::create(VideoPokerGameType variant, bool closeButton, bool modal, int opacity) {
  return engine::create<VideoPokerTutorial>(variant, closeButton, modal, opacity);
}

bool VideoPokerTutorial::init(VideoPokerGameType variant, bool closeButton, bool modal, int opacity) {
  if (!TutorialBase::init(opacity, closeButton, modal)) return false;
  const auto& list = examples();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!addExample(i, list[i])) return false;
  }

  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kLogoSheet);
  // A value outside the table, such as -1 or 8, gives no frame: the overlay is still built and
  // logo_ stays null. A frame that has a name but cannot be created is a failure instead.
  if (const char* frame = logoFrame(variant)) {
    logo_ = engine::Sprite::createWithSpriteFrameName(frame);
    if (!logo_) {
      engine::log(engine::LogLevel::Error, "VideoPokerTutorial: no logo %s", frame);
      return false;
    }
    addChild(logo_);
    Position::window(logo_, kLogoAcross, kLogoUp, 0.5f, 0.5f);
  }
  return true;
}

bool VideoPokerTutorial::addExample(size_t index, const Example& example) {
  TTHand* hand = TTHand::create(example.hand, TPCardStyle::Big, true);
  engine::Sprite* band = engine::Sprite::createWithSpriteFrameName("patch.png");
  engine::Label* caption = engine::Label::createWithBMFont(kCaptionFont, example.caption);
  if (!hand || !band || !caption) {
    engine::log(engine::LogLevel::Error, "VideoPokerTutorial: the cards, \"patch.png\" or %s are missing",
                kCaptionFont);
    return false;
  }
  addChild(hand);
  // Placing also scales the small hands, so it has to come before the box is read: the band's size
  // and the caption's room both derive from that box.
  placeHand(index, hand);

  const Rect box = hand->getBoundingBox();
  band->setColor(engine::Color3B::BLACK);
  band->setOpacity(kBandOpacity);
  // The band spans the hand's width and its lower third. For a hand of 300 x 150 and a 10 x 10
  // patch the scales are 30 and 5.
  band->setScale(box.size.width / band->getContentSize().width, box.size.height / 3 / band->getContentSize().height);
  addChild(band);
  Position::position(band, box.getMidX(), box.getMinY(), 0.5f, 0);

  // The longer captions are wider than a small hand: they shrink to stay inside their band.
  const bool first = index == 0;
  const float scale = first ? 1 : kSmallHandScale;
  const float room = box.size.width * kCaptionRoom;
  // In a small hand 200 wide the room is 188, so a caption 400 wide gets 0.47 instead of 0.66. The
  // lower limit of 1 avoids a division by zero for a caption without width.
  caption->setScale(std::min(scale, room / std::max(caption->getContentSize().width, 1.0f)));
  addChild(caption);
  Position::relative(caption, band, 50, 50, 0.5f, 0.5f);
  Position::shift(caption, 0, first ? -kFirstCaptionDrop : -kCaptionDrop);

  // Reached only when all three nodes exist, so the three lists keep matching indexes.
  hands_.push_back(hand);
  bands_.push_back(band);
  captions_.push_back(caption);
  return true;
}

// The royal flush hangs from the top edge; the others, smaller, in two columns under its bottom
// centre: odd ones to the left, even ones to the right.
void VideoPokerTutorial::placeHand(size_t index, TTHand* hand) const {
  if (index == 0) {
    const Vec2 top = Position::getWindow(kRoyalAcross, 100);
    Position::position(hand, top.x, top.y - kRoyalDrop, 0.5f, 1);
    return;
  }
  // Needs the royal flush to be in hands_ already, so index 0 must be added before the others.
  const Rect royal = hands_.front()->getBoundingBox();
  hand->setScale(kSmallHandScale);
  const bool odd = index % 2 == 1;
  // Integer division pairs the hands into rows: 1 and 2 give row 0, 3 and 4 row 1, and 7 and 8 row
  // 3, which is 390 below the royal flush.
  const float y = royal.getMinY() - kRowDrop * static_cast<float>((index - 1) / 2);
  const float x = royal.getMidX() + (odd ? -kColumnGap : kColumnGap);
  // Odd hands are anchored by their right edge and even ones by their left, so both grow away from
  // the centre and leave a gap of 20 between the columns.
  Position::position(hand, x, y, odd ? 1.0f : 0.0f, 1);
}
