/*
 * Holds which paylines are visible and which cells are framed, and turns that state into sprites.
 * The public calls change visible_ and frames_, and redraw() then rebuilds the overlay from both,
 * frames first and lines after them. cellBox() gives the geometry for frames and lines alike,
 * while cutAtFrame() ends a line at the border of a framed cell so that it does not run across the
 * symbol. init() has to come first, because it sets the measures the geometry is built on.
 */
#include "slots/SlotsFrameLayer.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Scale9Sprite.h"
#include "slots/SlotResults.h"

using engine::Rect;
using engine::Vec2;

namespace {

// Where segment p→q crosses segment a→b, if it does.
std::optional<Vec2> crossing(Vec2 p, Vec2 q, Vec2 a, Vec2 b) {
  // Solves p + t*r = a + u*s with cross products; t and u must both lie in 0..1 for the point to
  // be on both segments. Parallel segments make the denominator vanish and count as not crossing,
  // even if they overlap.
  const Vec2 r(q.x - p.x, q.y - p.y), s(b.x - a.x, b.y - a.y);
  const float denominator = r.x * s.y - r.y * s.x;
  if (std::fabs(denominator) < 1e-6f) return std::nullopt;
  const Vec2 ap(a.x - p.x, a.y - p.y);
  const float t = (ap.x * s.y - ap.y * s.x) / denominator;
  const float u = (ap.x * r.y - ap.y * r.x) / denominator;
  if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
  return Vec2(p.x + t * r.x, p.y + t * r.y);
}

}  // namespace

SlotsFrameLayer* SlotsFrameLayer::create(const Rect& rect, float gap, float inset) {
  return engine::create<SlotsFrameLayer>(rect, gap, inset);
}

bool SlotsFrameLayer::init(const Rect& rect, float gap, float inset) {
  if (!Layer::init()) return false;
  setCascadeOpacityEnabled(true);
  rect_ = rect;
  gap_ = gap;
  inset_ = inset;
  // Five reels share what four gaps leave: a width of 740 with gaps of 10 gives reels of 140, so
  // reel 2 starts 300 from the left.
  reelWidth_ = (rect.size.width - 4 * gap) / 5;
  for (auto& reel : frames_) reel.fill(kNoFrame);
  return true;
}

Rect SlotsFrameLayer::cellBox(int reel, int row) const {
  const float cellHeight = rect_.size.height / 3;
  return Rect(rect_.origin.x + reel * (gap_ + reelWidth_) + inset_, rect_.origin.y + row * cellHeight + inset_,
              reelWidth_ - 2 * inset_, cellHeight - 2 * inset_);
}

Vec2 SlotsFrameLayer::cellCentre(int reel, int row) const {
  const Rect box = cellBox(reel, row);
  return Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
}

void SlotsFrameLayer::clear() {
  visible_.fill(false);
  for (auto& reel : frames_) reel.fill(kNoFrame);
  redraw();
}

void SlotsFrameLayer::setAllLinesVisibleUpto(int n) {
  for (int i = 0; i < SlotPaylines::kLines; ++i) visible_[i] = i < n;
  redraw();
}

void SlotsFrameLayer::showLinesForResult(SlotResults* result) {
  visible_.fill(false);
  for (auto& reel : frames_) reel.fill(kNoFrame);
  if (result) {
    for (size_t i = 0; i < result->numLines(); ++i) {
      const int line = result->getResult(i)->getLine();
      if (line >= 0 && line < SlotPaylines::kLines) visible_[line] = true;
    }
  }
  redraw();
}

void SlotsFrameLayer::showResult(LineResult* result) {
  visible_.fill(false);
  for (auto& reel : frames_) reel.fill(kNoFrame);
  if (result) {
    setFramesOnLine(result->getLine(), result->getCount());
  } else {
    redraw();
  }
}

// Adds to the frames and lines already shown, so a caller wanting one win alone resets them first,
// as showResult() does. Only the first `count` reels from the left are framed.
void SlotsFrameLayer::setFramesOnLine(int line, int count) {
  if (line < 0 || line >= SlotPaylines::kLines) return;
  for (int reel = 0; reel < count && reel < SlotPaylines::kReels; ++reel)
    frames_[reel][SlotPaylines::kRowsOfLine[line][reel]] = line;
  visible_[line] = true;
  redraw();
}

void SlotsFrameLayer::setFrame(int reel, int row, int value) {
  if (reel < 0 || reel >= SlotPaylines::kReels || row < 0 || row >= SlotPaylines::kRows) return;
  frames_[reel][row] = value;
  redraw();
}

Vec2 SlotsFrameLayer::cutAtFrame(Vec2 start, Vec2 end, int reel, int row) const {
  if (frames_[reel][row] == kNoFrame) return end;
  const Rect b = cellBox(reel, row);
  const Vec2 bl(b.getMinX(), b.getMinY()), br(b.getMaxX(), b.getMinY()), tr(b.getMaxX(), b.getMaxY()),
      tl(b.getMinX(), b.getMaxY());
  // The callers pass a cell centre as `end` and a start outside that cell, so the segment leaves
  // the box through one side and the order of testing the sides does not matter.
  for (const auto& [a, z] : {std::pair{bl, br}, std::pair{br, tr}, std::pair{tl, tr}, std::pair{bl, tl}}) {
    if (const std::optional<Vec2> at = crossing(start, end, a, z)) return *at;
  }
  return end;
}

void SlotsFrameLayer::drawSegment(Vec2 from, Vec2 to, int colour, const char* name) {
  const std::string frame = std::string("f_") + kColours[colour % SlotPaylines::kLines] + "_line.png";
  engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName(frame, Rect(5, 0, 88, 9));
  if (!sprite) {
    engine::log(engine::LogLevel::Error, "SlotsFrameLayer: no sprite frame %s", frame.c_str());
    return;
  }
  const float dx = to.x - from.x, dy = to.y - from.y;
  // The picture reaches 5 points past both ends so that joints overlap: a segment of 100 is drawn
  // 110 wide, and the anchor at 5/110 puts `from` 5 points inside it.
  const float width = std::sqrt(dx * dx + dy * dy) + 10;
  sprite->setContentSize(engine::Size(width, kThickness));
  sprite->setAnchorPoint(Vec2(5 / width, 0.5f));
  sprite->setPosition(from);
  sprite->setRotation(-std::atan2(dy, dx) * 180 / std::numbers::pi_v<float>);
  sprite->setName(name);
  addChild(sprite);
}

void SlotsFrameLayer::redraw() {
  removeAllChildren();
  for (int reel = 0; reel < SlotPaylines::kReels; ++reel) {
    for (int row = 0; row < SlotPaylines::kRows; ++row) {
      const int value = frames_[reel][row];
      if (value == kNoFrame) continue;
      const Rect b = cellBox(reel, row);
      const Vec2 bl(b.getMinX(), b.getMinY()), br(b.getMaxX(), b.getMinY()), tr(b.getMaxX(), b.getMaxY()),
          tl(b.getMinX(), b.getMaxY());
      drawSegment(bl, br, value, kFrameName);
      drawSegment(br, tr, value, kFrameName);
      drawSegment(tr, tl, value, kFrameName);
      drawSegment(tl, bl, value, kFrameName);
    }
  }
  for (int line = 0; line < SlotPaylines::kLines; ++line) {
    if (!visible_[line]) continue;
    const auto& rows = SlotPaylines::kRowsOfLine[line];
    // The entry heights are percentages of the reel height.
    const float y = rect_.origin.y + kEntryPercent[line] / 100 * rect_.size.height;
    const Vec2 left(rect_.origin.x, y), right(rect_.origin.x + rect_.size.width, y);
    drawSegment(left, cutAtFrame(left, cellCentre(0, rows[0]), 0, rows[0]), line, kLineName);
    for (int reel = 0; reel + 1 < SlotPaylines::kReels; ++reel) {
      const Vec2 a = cellCentre(reel, rows[reel]), b = cellCentre(reel + 1, rows[reel + 1]);
      // Both ends are cut, each looking from the opposite centre, so between two framed neighbours
      // only the piece between their boxes is drawn. A frame cuts the line whichever line it
      // belongs to.
      drawSegment(cutAtFrame(b, a, reel, rows[reel]), cutAtFrame(a, b, reel + 1, rows[reel + 1]), line, kLineName);
    }
    const Vec2 last = cellCentre(4, rows[4]);
    drawSegment(cutAtFrame(right, last, 4, rows[4]), right, line, kLineName);
  }
}
