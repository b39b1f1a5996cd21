/*
 * Builds a modal panel that explains one slot machine: pages of ordinary symbols with their pays,
 * then a page for the bonus, scatter and wild symbols, then the payline patterns. init() sorts the
 * machine's symbols into members and builds the fixed parts, namely panel, title tab, page dots,
 * arrows and close button. selectPage() then empties content_ and has one of the show methods fill
 * it again, so the fixed parts outlive a page change. While the layer is on stage, a touch
 * listener keeps touches from what lies behind it.
 */
#include "slots/SlotsPaytable.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "slots/SlotMachine.h"
#include "slots/SlotPaylines.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The panel's size in points; children of the panel and of content_ are placed in these
// coordinates, with y growing upwards.
constexpr float kPanelWidth = 900, kPanelHeight = 615;
const engine::Color3B kTextColour(191, 124, 0);

// A sprite of `frame` fitted into `box`, or null.
engine::Sprite* fitted(const std::string& frame, float box) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (!sprite) return nullptr;
  const Size size = sprite->getContentSize();
  // The smaller ratio keeps the proportions and fits both sides: 130 x 100 into a box of 65 takes
  // min(0.5, 0.65) and becomes 65 x 50. Smaller pictures are enlarged. An empty size keeps its
  // scale, which avoids dividing by zero.
  if (size.width > 0 && size.height > 0) sprite->setScale(std::min(box / size.width, box / size.height));
  return sprite;
}

}  // namespace

SlotsPaytable* SlotsPaytable::create(const std::string& machineName) {
  return engine::create<SlotsPaytable>(machineName);
}

// Rounds up so that a partly filled last page counts; at 8 to a page, 9 symbols give (9 + 7) / 8 =
// 2. No ordinary symbols give no page.
int SlotsPaytable::symbolPages() const {
  return static_cast<int>((ordinary_.size() + kSymbolsPerPage - 1) / kSymbolsPerPage);
}

bool SlotsPaytable::init(const std::string& machineName) {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 200))) return false;
  machineName_ = SlotMachine::playableName(machineName);
  // The machine is local to init(), so the title and symbols that later pages need are kept in
  // members.
  const SlotMachine machine = SlotMachine::load(machineName_);
  title_ = machine.getTitle();
  // The tests run in order, so a symbol that is both scatter and wild is filed as scatter. If
  // several symbols share a special kind, the last one is kept.
  for (SymbolMeta* symbol : machine.getSymbols()) {
    if (symbol->isScatter()) {
      scatter_ = symbol;
    } else if (symbol->isBonus()) {
      bonus_ = symbol;
    } else if (symbol->isWild()) {
      wild_ = symbol;
    } else {
      ordinary_.pushBack(symbol);
    }
  }

  const Size window = engine::Director::getInstance()->getWinSize();
  panel_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_base_bg.png", Rect(40, 40, 83, 65));
  engine::Scale9Sprite* tab =
      engine::Scale9Sprite::createWithSpriteFrameName("panel_tab_selected.png", Rect(35, 25, 145, 34));
  if (!panel_ || !tab) {
    engine::log(engine::LogLevel::Error, "SlotsPaytable: the panel pictures are missing");
    return false;
  }
  panel_->setContentSize(Size(kPanelWidth, kPanelHeight));
  panel_->setAnchorPoint(Vec2(0.5f, 1));
  panel_->setPosition(window.width / 2, window.height - 130);
  addChild(panel_);
  tab->setContentSize(Size(310, 85));
  tab->setAnchorPoint(Vec2(0.5f, 0));
  // The tab stands on its bottom edge 15 points below the top of the panel, so the two overlap.
  tab->setPosition(kPanelWidth / 2, kPanelHeight - 15);
  panel_->addChild(tab, 2);
  std::string upper = title_;
  std::transform(upper.begin(), upper.end(), upper.begin(), Utils::upper);
  if (engine::Label* name = engine::Label::createWithBMFont("fonts/din_40.fnt", upper)) {
    name->setScale(1.1f);
    name->setPosition(310 / 2.0f + 0.5f, 85 / 2.0f - 5);
    tab->addChild(name);
  }

  // Page content gets a node of its own at level 1, under the dots and arrows, because
  // selectPage() removes all of its children.
  content_ = engine::Node::create();
  panel_->addChild(content_, 1);

  // Page dots and arrows.
  const int pages = pageCount();
  // Centres the row of dots, which stand 30 apart: 4 pages start at 450 - 45 = 405 and end at 495.
  const float firstDot = kPanelWidth / 2 - (pages - 1) * 15.0f;
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  for (int i = 0; i < pages; ++i) {
    const Vec2 at(firstDot + 30.0f * i, 60);
    if (engine::Sprite* empty = engine::Sprite::createWithSpriteFrameName("page_dot_off.png")) {
      empty->setPosition(at);
      panel_->addChild(empty, 2);
    }
    engine::Sprite* full = engine::Sprite::createWithSpriteFrameName("page_dot_on.png");
    // An empty sprite stands in for a missing picture so that fullDots_ keeps one entry per page;
    // selectPage() uses the index in it as the page number.
    if (!full) full = engine::Sprite::create();
    full->setPosition(at);
    panel_->addChild(full, 3);
    fullDots_.emplace_back(full);
  }
  engine::MenuItemImage* prev = engine::MenuItemImage::createWithSpriteFrameNames(
      "menu_down_btn.png", "menu_down_btn.png", [this](engine::Ref* s) { prevClicked(s); });
  engine::MenuItemImage* next = engine::MenuItemImage::createWithSpriteFrameNames(
      "menu_down_btn.png", "menu_down_btn.png", [this](engine::Ref* s) { nextClicked(s); });
  if (prev && next) {
    prev->setRotation(90);
    next->setRotation(270);
    // After a quarter turn the picture's height lies along x, so half the height leaves the
    // arrow's edge 20 points from the centre of the outermost dot.
    prev->setPosition(firstDot - 20 - prev->getContentSize().height / 2, 60);
    next->setPosition(firstDot + 30.0f * (pages - 1) + 20 + next->getContentSize().height / 2, 60);
    prev->setName("paytable_prev");
    next->setName("paytable_next");
    menu->addChild(prev);
    menu->addChild(next);
  }
  panel_->addChild(menu, 4);

  engine::MenuItemImage* cross = engine::MenuItemImage::createWithSpriteFrameNames(
      "red_cross_normal.png", "red_cross_clicked.png", [this](engine::Ref* s) { crossClicked(s); });
  if (cross) {
    cross->setAnchorPoint(Vec2(1, 1));
    // The cross sits in a menu on the layer itself, not on the panel, so this position is in
    // window coordinates.
    cross->setPosition(window.width - 10, window.height - 10);
    cross->setName("paytable_close");
    engine::Menu* closeMenu = engine::Menu::create({cross});
    closeMenu->setPosition(0, 0);
    addChild(closeMenu, 5);
  }
  // Needs content_ and the dots, so it comes after both are built.
  selectPage(0);
  return true;
}

void SlotsPaytable::onEnter() {
  LayerColor::onEnter();
  barrier_ = engine::EventListenerTouchOneByOne::create();
  barrier_->setSwallowTouches(true);
  // Swallowing works only on a touch the listener has claimed, hence the constant true. With scene
  // graph priority, the menus above this layer still get their touches first.
  barrier_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);
}

// Undoes onEnter(), which makes a new listener each time the layer enters; clearing barrier_ keeps
// a second exit from removing it twice.
void SlotsPaytable::onExit() {
  if (barrier_) {
    getEventDispatcher()->removeEventListener(barrier_);
    barrier_ = nullptr;
  }
  LayerColor::onExit();
}

// Pages are told apart from the end: with 4 pages, 0 and 1 show symbols, 2 the special symbols and
// 3 the paylines. A page out of range changes nothing.
void SlotsPaytable::selectPage(int page) {
  if (page < 0 || page >= pageCount()) return;
  page_ = page;
  for (size_t i = 0; i < fullDots_.size(); ++i) fullDots_[i]->setVisible(static_cast<int>(i) == page);
  content_->removeAllChildren();
  if (page == pageCount() - 1) {
    showPatterns();
  } else if (page == pageCount() - 2) {
    showWildBonusScatter();
  } else {
    showSymbols(page);
  }
}

// The arrows stop at the first and last page and do not wrap round.
void SlotsPaytable::prevClicked(engine::Ref*) {
  if (page_ > 0) selectPage(page_ - 1);
}

void SlotsPaytable::nextClicked(engine::Ref*) {
  if (page_ + 1 < pageCount()) selectPage(page_ + 1);
}

void SlotsPaytable::crossClicked(engine::Ref*) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect("sound/click_soft.mp3");
  // Stays the last statement, since leaving the parent can release this layer.
  removeFromParent();
}

engine::Node* SlotsPaytable::inset(float width, float height) {
  engine::Scale9Sprite* box = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", Rect(40, 40, 50, 71));
  // A plain node replaces a missing picture, so callers can position the box and add children
  // without a null check.
  if (!box) return engine::Node::create();
  box->setContentSize(Size(width, height));
  return box;
}

void SlotsPaytable::showSymbols(int page) {
  for (int k = 0; k < kSymbolsPerPage; ++k) {
    const size_t index = static_cast<size_t>(page * kSymbolsPerPage + k);
    if (index >= ordinary_.size()) break;
    SymbolMeta* symbol = ordinary_.at(index);
    const int column = k % 4, row = k / 4;
    engine::Node* box = inset(180, 220);
    box->setAnchorPoint(Vec2(0, 1));
    // The 180 x 220 boxes hang from their top left corners, leaving 12 points between columns and
    // 10 between rows; column 3 runs from 646 to 826.
    box->setPosition(70 + 192.0f * column, kPanelHeight - 39 - 230.0f * row);
    content_->addChild(box);
    if (engine::Sprite* circle = fitted("panel_circle_bg.png", 95)) {
      circle->setPosition(90, 220 - 22 - 95 / 2.0f);
      box->addChild(circle);
      if (engine::Sprite* picture = fitted(symbol->getFrameName(), 65)) {
        picture->setPosition(circle->getPosition());
        // The picture is a child of the box and not of the circle, whose own scale would otherwise
        // shrink or enlarge it as well.
        box->addChild(picture);
      }
    }
    // Pays are listed from 5 of a kind down to 3, or down to 2 for a symbol that already wins with
    // 2. That fourth row needs tighter spacing: y runs 67, 47, 27, 7 in place of 67, 40, 13.
    const int last = std::min(symbol->getMinimumCountToWin(), 3);
    const bool four = last == 2;
    int i = 0;
    for (int n = 5; n >= last; --n, ++i) {
      engine::Label* line = engine::Label::createWithBMFont(
          "fonts/din_32.fnt", std::to_string(n) + " = " + std::to_string(symbol->getWinning(n)));
      if (!line) continue;
      line->setScale(four ? 0.6f : 0.7f);
      line->setPosition(90, 110 - 43 - (four ? 20.0f : 27.0f) * i);
      line->setName("paytable_pay");
      box->addChild(line);
    }
  }
}

void SlotsPaytable::showWildBonusScatter() {
  const std::array<const char*, 3> titles = {"BONUS", "SCATTER", "WILD"};
  const std::array<const char*, 3> texts = {kBonusText, kScatterText, kWildText};
  // The three arrays run in parallel. A machine without one of these symbols has null here, and
  // its box then shows the title and text but no picture.
  const std::array<SymbolMeta*, 3> symbols = {bonus_.get(), scatter_.get(), wild_.get()};
  for (int i = 0; i < 3; ++i) {
    engine::Node* box = inset(225, 440);
    box->setAnchorPoint(Vec2(0, 0.5f));
    box->setPosition(60 + 275.0f * i, kPanelHeight / 2 + 20);
    content_->addChild(box);
    // Running height of the lowest item placed so far, in box coordinates. Each part hangs below
    // it, so the rest moves up when a picture or title cannot be made.
    float below = 440 - 30;
    if (engine::Sprite* circle = fitted("panel_circle_bg.png", 120)) {
      circle->setPosition(225 / 2.0f, 440 - 30 - 60);
      box->addChild(circle);
      below = 440 - 30 - 120;
      if (symbols[i]) {
        if (engine::Sprite* picture = fitted(symbols[i]->getFrameName(), 105)) {
          picture->setPosition(circle->getPosition());
          box->addChild(picture);
        }
      }
    }
    engine::Label* title = engine::Label::createWithBMFont("fonts/din_40.fnt", titles[i]);
    if (title) {
      title->setScale(1.1f);
      title->setAnchorPoint(Vec2(0.5f, 1));
      title->setPosition(225 / 2.0f, below - 5);
      box->addChild(title);
      below = title->getBoundingBox().getMinY();
    }
    engine::Label* text =
        engine::Label::createWithBMFont("fonts/din_32.fnt", texts[i], engine::TextHAlignment::Center, 190);
    if (text) {
      text->setColor(kTextColour);
      // The largest scale at which the text, wrapped to a 190-point column on screen, fits 210
      // points of height.
      float scale = 1;
      // The wrap width is measured before scaling, so it grows as the scale falls: at 0.5 the text
      // wraps at 380, which shows as 190. Each step therefore lowers the height twice, through
      // smaller letters and through fewer lines. The bound of 0.2 ends the loop even if the text
      // is still too tall.
      while (scale > 0.2f && text->getContentSize().height * scale > 210) {
        scale -= 0.02f;
        text->setWidth(190 / scale);
      }
      text->setScale(scale);
      text->setAnchorPoint(Vec2(0.5f, 1));
      text->setPosition(225 / 2.0f, below - 10);
      text->setName("paytable_text");
      box->addChild(text);
    }
  }
}

void SlotsPaytable::showPatterns() {
  engine::Node* box = inset(750, 465);
  box->setAnchorPoint(Vec2(0.5f, 0.5f));
  box->setPosition(kPanelWidth / 2, kPanelHeight / 2 + 45);
  content_->addChild(box);
  if (engine::Label* title = engine::Label::createWithBMFont("fonts/din_40.fnt", "PAYLINES")) {
    title->setScale(1.1f);
    title->setPosition(750 / 2.0f, 465 - 35);
    box->addChild(title);
  }
  // These six colours repeat from the seventh line on and are separate from
  // SlotsFrameLayer::kColours.
  static const engine::Color3B colours[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                             {255, 255, 0}, {255, 0, 255}, {255, 165, 0}};
  for (int i = 0; i < SlotPaylines::kLines; ++i) {
    engine::Sprite* shadow = engine::Sprite::createWithSpriteFrameName("empty_pattern_shadow.png");
    engine::Sprite* pattern = engine::Sprite::createWithSpriteFrameName("empty_pattern.png");
    if (!shadow || !pattern) return;
    shadow->setAnchorPoint(Vec2(0, 1));
    shadow->setPosition(50 + 137.0f * (i % 5), 465 - 110 - 105.0f * (i / 5));
    box->addChild(shadow);
    const Rect s = shadow->getBoundingBox();
    // Shifted left and up from the shadow's centre, so that the shadow shows at the lower right.
    pattern->setPosition(s.getMidX() - 4, s.getMidY() + 5);
    pattern->setName("paytable_pattern");
    box->addChild(pattern);
    for (int reel = 0; reel < SlotPaylines::kReels; ++reel) {
      engine::Sprite* patch = fitted("patch.png", 19);
      if (!patch) continue;
      patch->setAnchorPoint(Vec2(0, 0));
      patch->setColor(colours[i % 6]);
      // Cells are 21 points apart and patches at most 19, which leaves the grid visible. Row 0 is
      // the bottom one, as in SlotsFrameLayer::cellBox(); reel 2 in row 1 lands at (43, 22).
      patch->setPosition(1 + 21.0f * reel, 1 + 21.0f * SlotPaylines::kRowsOfLine[i][reel]);
      pattern->addChild(patch);
    }
  }
}
