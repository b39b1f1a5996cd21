/*
 * Plays a scratch card on which two opened cells are compared. The shuffled multipliers are fixed
 * in init, where each cell gets a hidden prize label beneath a star, all indexed row * 3 + column.
 * A touch leads to animate, which opens the cell and appends its prize to scratched_; the second
 * scratch schedules checkResult, which pays a match or uncovers the rest, and then the layer
 * slides away.
 */
#include "slots/ScratchBonusLayer.h"

#include <algorithm>

#include "core/Utils.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {
const engine::Color3B kGold(249, 234, 60);
}

ScratchBonusLayer* ScratchBonusLayer::create(uint64_t bet, const std::string& settings) {
  return engine::create<ScratchBonusLayer>(bet, settings);
}

std::vector<int> ScratchBonusLayer::cellsFor(const std::string& settings) {
  std::vector<int> entries = parseSettings(settings);
  if (entries.size() > 3) entries.resize(3);
  // Without an entry the modulo below would divide by zero; a lone 0 gives a card whose cells are
  // all worth nothing.
  if (entries.empty()) entries.push_back(0);
  std::vector<int> cells;
  // Three cells in a row share an entry, wrapping round when there are fewer than three: "2,5"
  // gives 2,2,2,5,5,5,2,2,2.
  for (int i = 0; i < kCells; ++i) cells.push_back(entries[(i / 3) % entries.size()]);
  return cells;
}

bool ScratchBonusLayer::init(uint64_t bet, const std::string& settings) {
  if (!initBonus(bet)) return false;
  std::vector<int> cells = cellsFor(settings);
  shuffle(cells, shuffleSeed());
  std::copy(cells.begin(), cells.end(), cells_.begin());

  const float W = window_.width, H = window_.height;
  if (engine::Sprite* background = engine::Sprite::create("slots/scratch_bonus_bg.jpg")) {
    const engine::Size size = background->getContentSize();
    background->setScale(std::max(W / size.width, H / size.height));
    background->setPosition(W / 2, H / 2);
    addChild(background);
  }
  if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("scratch_title.png")) {
    title->setAnchorPoint(engine::Vec2(0.5f, 1));
    title->setPosition(W / 2, H - 30);
    addChild(title);
  }
  engine::Scale9Sprite* panel =
      engine::Scale9Sprite::createWithSpriteFrameName("scratch_match_bg.png", engine::Rect(36, 36, 63, 64));
  if (!panel) {
    engine::log(engine::LogLevel::Error, "ScratchBonusLayer: the panel picture is missing");
    return false;
  }
  panel->setContentSize(engine::Size(610, 447));
  panel->setAnchorPoint(engine::Vec2(0, 0));
  panel->setPosition((W - 910) / 2, 0);
  addChild(panel);
  // Taken after size, anchor and position are set, because the heading, the win picture and the
  // cells are all measured from this box.
  const engine::Rect box = panel->getBoundingBox();
  if (engine::Sprite* win = engine::Sprite::createWithSpriteFrameName("scratch_win.png")) {
    win->setAnchorPoint(engine::Vec2(0, 0));
    win->setPosition(box.getMaxX() + 10, 30);
    addChild(win);
  }
  const engine::Vec2 corner(box.getMinX(), box.getMaxY());
  engine::Label* match = engine::Label::createWithSystemFont("MATCH", "Helvetica-Bold", 30);
  match->setColor(kGold);
  match->setAnchorPoint(engine::Vec2(0, 0));
  match->setPosition(corner.x + 20, corner.y + 5);
  addChild(match);
  starsLeft_ = engine::Label::createWithSystemFont("2 Stars", "Helvetica-Bold", 50);
  starsLeft_->setAnchorPoint(engine::Vec2(0, 0));
  // The heading is built from left to right, each piece starting 20 points after the right edge of
  // the one before, so the creation order matters. Its left anchor keeps this label's start fixed
  // when the count changes.
  starsLeft_->setPosition(match->getBoundingBox().getMaxX() + 20, corner.y + 5);
  addChild(starsLeft_);
  engine::Label* toWin = engine::Label::createWithSystemFont("TO WIN", "Helvetica-Bold", 30);
  toWin->setColor(kGold);
  toWin->setAnchorPoint(engine::Vec2(0, 0));
  toWin->setPosition(starsLeft_->getBoundingBox().getMaxX() + 20, corner.y + 5);
  addChild(toWin);

  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int i = r * 3 + c;
      // Cells are laid out rightwards and downwards from the panel's top left corner: row 1,
      // column 2 lies 408 to the right of it and 165 below.
      const engine::Vec2 at(corner.x + 90 + 159 * c, corner.y - 45 - 120 * r);
      labels_[i] =
          engine::Label::createWithSystemFont(Utils::fullCurrency(double(prize(cells_[i]))), "Helvetica-Bold", 50);
      labels_[i]->setColor(engine::Color3B(0, 0, 0));
      // Large prizes shrink to their cell (159 points apart).
      const float width = labels_[i]->getContentSize().width;
      // A label 300 wide is drawn at half size; one of 150 or less keeps its own.
      if (width > 150) labels_[i]->setScale(150 / width);
      labels_[i]->setPosition(at);
      labels_[i]->setVisible(false);
      addChild(labels_[i], 1);
      stars_[i] = engine::Sprite::createWithSpriteFrameName("star_0.png");
      // A missing star fails the whole round, since the touch handler and animate use the stars
      // without a null check.
      if (!stars_[i]) return false;
      stars_[i]->setPosition(at);
      addChild(stars_[i], 2);
    }
  }
  return true;
}

void ScratchBonusLayer::onEnter() {
  SlotBonusLayer::onEnter();
  // Made on entering and dropped on leaving, so the handler, which captures this, is registered
  // just while the layer is on stage.
  touches_ = engine::EventListenerTouchOneByOne::create();
  touches_->setSwallowTouches(true);
  touches_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    // Star boxes are in the layer's own coordinates, so the touch has to be converted before it is
    // compared.
    const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
    for (int i = 0; i < kCells; ++i) {
      // Opened cells are passed over, and the first hit ends the loop: one touch scratches at most
      // one star.
      if (!open_[i] && stars_[i]->getBoundingBox().containsPoint(at)) {
        animate(i / 3, i % 3);
        break;
      }
    }
    // True even when no star was hit, so the touch is swallowed rather than passed on.
    return true;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches_, this);
}

void ScratchBonusLayer::onExit() {
  if (touches_) {
    getEventDispatcher()->removeEventListener(touches_);
    touches_ = nullptr;
  }
  SlotBonusLayer::onExit();
}

void ScratchBonusLayer::animate(int row, int column) {
  if (row < 0 || row > 2 || column < 0 || column > 2) return;
  const int i = row * 3 + column;
  // Ignores a third scratch during the second before the check, so scratched_ never holds more
  // than two prizes.
  if (open_[i] || scratched_.size() >= 2) return;
  open_[i] = true;
  playEffect("slots/scratch.mp3");
  engine::Sprite* star = stars_[i].get();
  for (int frame = 1; frame <= 4; ++frame) {
    engine::Sprite* layer = engine::Sprite::createWithSpriteFrameName("star_" + std::to_string(frame) + ".png");
    if (!layer) continue;
    layer->setPosition(star->getPosition());
    // Frames 1 to 4 lie at orders 6 to 3 and go after 0.1 to 0.4 s, each uncovering the next. The
    // label appears at 0.5 s, once the last is gone.
    addChild(layer, 7 - frame);  // frame 1 on top
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f * frame), engine::RemoveSelf::create()));
  }
  star->setVisible(false);
  labels_[i]->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Show::create()));
  scratched_.push_back(prize(cells_[i]));
  starsLeft_->setString(std::to_string(2 - static_cast<int>(scratched_.size())) + " Stars");
  // The wait of one second lets the second prize appear, half a second in, before the card is
  // judged.
  if (scratched_.size() == 2) scheduleOnce([this](float) { checkResult(); }, 1, "check-results");
}

void ScratchBonusLayer::checkResult() {
  if (scratched_.size() == 2 && scratched_[0] == scratched_[1]) {
    // The prize is paid once, not once per cell: two cells of 1000 pay 1000.
    pay(scratched_[0]);
    playEffect("sound/winner.mp3");
    snackbar("YOU WON " + Utils::fullCurrency(double(scratched_[0])) + " BONUS");
    slideAway(2, true);
    return;
  }
  for (int i = 0; i < kCells; ++i) {
    // The two scratched cells are skipped and stay at full opacity, so they stand out from the
    // dimmed prizes uncovered here.
    if (open_[i]) continue;
    stars_[i]->setVisible(false);
    labels_[i]->stopAllActions();
    labels_[i]->setVisible(true);
    labels_[i]->setOpacity(150);
  }
  playEffect("sound/lost.mp3");
  slideAway(4, true);
}
