/*
 * Builds demonstration screens by name and moves between them by replacing the running scene. The
 * screens made here come from a table of names and maker functions; the widget galleries list
 * names of their own and fill a scene handed to them. Gallery::names joins both lists, the index
 * screen turns them into buttons, and createScene looks a name up in the same order. Call
 * loadResources before building screens that show sprite frames, and setDialogs before building
 * the dialogs screen, which reads the service at that moment.
 */
#include "platform/desktop/Gallery.h"

#include <dirent.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "platform/desktop/DialogGallery.h"
#include "platform/desktop/SpotlightLayer.h"
#include "platform/desktop/gallery/CardTableGallery.h"
#include "platform/desktop/gallery/RouletteGallery.h"
#include "platform/desktop/gallery/TeenpattiGallery.h"
#include "platform/desktop/gallery/RummyGallery.h"
#include "platform/desktop/gallery/UiKitGallery.h"

using namespace engine;

namespace {

constexpr Color4B kBackground(24, 64, 44, 255);
constexpr const char* kTitleFont = "fonts/din_32.fnt";
const char* const kSheets[] = {"table/items.plist", "menu/items.plist", "lobby/cards.plist", "avatars/avatars.plist",
                               "slots/ui.plist"};

// Not owned. Read at every tap, so setting it later also reaches buttons already made; null leaves
// them silent.
AudioEngine* audio = nullptr;
// Not owned. Read when the dialogs screen is built, so a later change shows on the next one; null
// gives a screen that asks for nothing.
Dialogs* dialogService = nullptr;

Size visible() {
  return Director::getInstance()->getVisibleSize();
}

// Returns its node so that a call can sit inside addChild. Null passes through, for callers that
// check afterwards, and an empty name leaves the node's name alone.
Node* place(Node* node, float x, float y, const std::string& name = {}) {
  if (!node) return nullptr;
  node->setPosition(x, y);
  if (!name.empty()) node->setName(name);
  return node;
}

// A labelled button: a coloured box with the text on it.
MenuItemSprite* textButton(const std::string& text, const Color4B& fill, MenuItem::Callback callback) {
  // lift brightens the pressed picture. The sums are ints, so min can stop them at 255 before they
  // go into a byte: 230 + 40 gives 255, not 14.
  const auto box = [&](uint8_t lift) {
    LayerColor* layer = LayerColor::create(
        Color4B(std::min(255, fill.r + lift), std::min(255, fill.g + lift), std::min(255, fill.b + lift), fill.a), 220,
        44);
    if (Label* label = Label::createWithBMFont("fonts/din_24.fnt", text)) {
      label->setScale(std::min(1.0f, 200 / std::max(label->getContentSize().width, 1.0f)));  // fits the box
      label->setPosition(110, 22);
      layer->addChild(label);
    }
    return layer;
  };
  // The click is played before the callback, which may replace the scene. An empty callback is
  // allowed and leaves just the sound.
  return MenuItemSprite::create(box(0), box(40), [callback = std::move(callback)](Ref* sender) {
    if (audio) audio->playEffect("sound/click_soft.mp3");
    if (callback) callback(sender);
  });
}

// The frame shared by the screens: background at -10, title and BACK at 10. What a screen adds at
// 0 to 9 is drawn between them, in whatever order it is added.
Scene* screen(const std::string& title) {
  Scene* scene = Scene::create();
  scene->addChild(place(LayerColor::create(kBackground), 0, 0, "background"), -10);
  const Size size = visible();
  if (Label* label = Label::createWithBMFont(kTitleFont, title)) {
    scene->addChild(place(label, size.width / 2, size.height - 30, "title"), 10);
  }
  // BACK leads to the index, so the index itself goes without.
  if (title != Gallery::kIndex) {
    MenuItemSprite* back = textButton("BACK", Color4B(90, 40, 40, 255), [](Ref*) {
      if (Scene* index = Gallery::createScene(Gallery::kIndex)) Director::getInstance()->replaceScene(index);
    });
    back->setName("back");
    Menu* menu = Menu::create({back});
    // The button is 220 wide and centred here, so it spans 20 to 240 from the left edge.
    menu->setPosition(130, size.height - 34);
    scene->addChild(menu, 10);
  }
  return scene;
}

// Null when the sheets have no such frame; callers test it or pass it to addIfMade.
Sprite* frameSprite(const std::string& frame, float x, float y, const std::string& name) {
  Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
  place(sprite, x, y, name);
  return sprite;
}

void addIfMade(Node* parent, Node* child, int z = 0) {
  if (child) parent->addChild(child, z);
}

// Every bitmap font in the package, by path from its root.
std::vector<std::string> shippedFonts() {
  std::vector<std::string> fonts;
  // The folder names are appended directly, so the root has to end with a slash.
  const std::string root = FileUtils::getInstance()->getDefaultResourceRootPath();
  for (const char* folder : {"fonts", "table", "deprecated"}) {
    DIR* dir = opendir((root + folder).c_str());
    // A folder the package does not have is skipped, not an error.
    if (!dir) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string file = entry->d_name;
      // The length test leaves out a file called just ".fnt", which has no name before its ending.
      if (file.size() > 4 && file.ends_with(".fnt")) fonts.push_back(std::string(folder) + "/" + file);
    }
    closedir(dir);
  }
  // readdir promises no order; sorting gives each font the same line on every run, grouped by
  // folder.
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

Scene* sprites() {
  Scene* scene = screen("sprites");
  const Size size = visible();
  const float y = size.height / 2 + 120;
  for (int i = 0; i < 5; ++i) {
    // Centres run from 140 to 860 in steps of 180. A missing card leaves its place empty and the
    // others do not move.
    addIfMade(scene,
              frameSprite("tablecard_" + std::to_string(i) + ".png", 140 + i * 180.0f, y, "card" + std::to_string(i)));
  }
  if (Sprite* tinted = frameSprite("blue_chip.png", 160, 260, "chip_tinted")) {
    tinted->setColor(Color3B(255, 80, 80));
    scene->addChild(tinted);
  }
  if (Sprite* faded = frameSprite("blue_chip.png", 320, 260, "chip_faded")) {
    // 128 of 255 is about half opaque.
    faded->setOpacity(128);
    scene->addChild(faded);
  }
  if (Sprite* turned = frameSprite("blue_chip.png", 480, 260, "chip_turned")) {
    turned->setRotation(30);
    turned->setScale(1.5f);
    scene->addChild(turned);
  }
  addIfMade(scene, frameSprite("blue_chip.png", 640, 260, "chip"));
  addIfMade(scene, place(Sprite::create("effects/coin.png"), 800, 260, "coin"));
  addIfMade(scene, frameSprite("logo_casino.png", size.width / 2, 110, "logo"));
  return scene;
}

Scene* nineSlices() {
  Scene* scene = screen("nineslice");
  const Size sizes[] = {{120, 60}, {300, 120}, {500, 220}};
  // The left edge of the next box, matching the left-middle anchor below. With a gap of 40 the
  // boxes start at 120, 280 and 620, and the last ends at 1120.
  float x = 120;
  for (size_t i = 0; i < 3; ++i) {
    Scale9Sprite* box = Scale9Sprite::createWithSpriteFrameName("message_box.png", Rect::ZERO);
    // The three boxes share one frame, so if the first cannot be made the others cannot either.
    if (!box) break;
    box->setContentSize(sizes[i]);
    box->setAnchorPoint(Vec2(0, 0.5f));
    scene->addChild(place(box, x, 380, "box" + std::to_string(i)));
    x += sizes[i].width + 40;
  }
  return scene;
}

Scene* labels() {
  Scene* scene = screen("labels");
  const Size size = visible();
  float y = size.height - 90;
  int index = 0;
  for (const std::string& font : shippedFonts()) {
    Label* label = Label::createWithBMFont(font, font + "  0123456789 Rs.");
    if (!label) continue;
    label->setAnchorPoint(Vec2(0, 0.5f));
    // Keeps a line within the step of 44: a font 80 high is halved, one 30 high keeps its size.
    label->setScale(std::min(1.0f, 40 / std::max(label->getContentSize().height, 1.0f)));
    // index and y advance for fonts that loaded, so a failed one leaves neither an empty line nor
    // a gap in the names.
    scene->addChild(place(label, 40, y, "font" + std::to_string(index++)));
    y -= 44;
  }
  const char* const text = "Wrapped system-font text keeps to its box and its alignment.";
  const TextHAlignment alignments[] = {TextHAlignment::Left, TextHAlignment::Center, TextHAlignment::Right};
  const char* const names[] = {"system_left", "system_center", "system_right"};
  // Columns start 320 apart and the text boxes are 280 wide, which leaves 40 between them. The
  // same text in each shows the alignment as the one difference.
  for (int i = 0; i < 3; ++i) {
    Label* label = Label::createWithSystemFont(text, "Arial", 20, Size(280, 90), alignments[i]);
    if (!label) continue;
    label->setTextColor(Color4B(255, 230, 120, 255));
    label->setAnchorPoint(Vec2(0, 0));
    scene->addChild(place(label, 40 + i * 320.0f, 30, names[i]));
  }
  if (Label* shadowed = Label::createWithBMFont("fonts/din_40.fnt", "SHADOW", TextHAlignment::Center)) {
    shadowed->enableShadow();
    scene->addChild(place(shadowed, size.width - 160, 160, "shadowed"));
  }
  return scene;
}

Scene* layers() {
  Scene* scene = screen("layers");
  scene->addChild(place(LayerColor::create(Color4B(200, 30, 30, 255), 300, 300), 100, 150, "red"));
  // Overlaps the red square from (250, 300) to (400, 450), so half-transparent blending shows over
  // red as well as over the background.
  scene->addChild(place(LayerColor::create(Color4B(30, 30, 200, 128), 300, 300), 250, 300, "blue_half"));
  LayerColor* faded = LayerColor::create(Color4B(240, 240, 240, 255), 200, 200);
  // Here the fade comes from the node's opacity over an opaque colour, where the blue square has
  // it in the colour's alpha; 64 of 255 is about a quarter.
  faded->setOpacity(64);
  scene->addChild(place(faded, 650, 200, "white_quarter"));
  return scene;
}

Scene* primitives() {
  Scene* scene = screen("primitives");
  DrawNode* draw = DrawNode::create();
  draw->drawSolidRect(Vec2(80, 120), Vec2(280, 320), Color4F(0.9f, 0.8f, 0.1f, 1));
  draw->drawSegment(Vec2(340, 140), Vec2(600, 380), 8, Color4F(0.2f, 0.9f, 0.9f, 1));
  // Outer tips and inner corners take turns, which makes the outline concave. The point count
  // passed below must match this array.
  const Vec2 star[] = {{760, 380}, {800, 280}, {900, 270}, {820, 210}, {850, 110},
                       {760, 170}, {670, 110}, {700, 210}, {620, 270}, {720, 280}};
  draw->drawPolygon(star, 10, Color4F(0.9f, 0.3f, 0.6f, 0.8f), 3, Color4F(1, 1, 1, 1));
  scene->addChild(place(draw, 0, 0, "draw"));
  return scene;
}

Scene* progress() {
  Scene* scene = screen("progress");
  const float percentages[] = {0, 25, 50, 75, 100};
  for (int i = 0; i < 5; ++i) {
    Sprite* ring = Sprite::createWithSpriteFrameName("blue_chip.png");
    // Every pass needs this frame, so without it the loop ends; a missing strip further down costs
    // the bar alone.
    if (!ring) break;
    ProgressTimer* radial = ProgressTimer::create(ring);
    radial->setType(ProgressTimer::Type::Radial);
    radial->setPercentage(percentages[i]);
    radial->setScale(1.5f);
    scene->addChild(place(radial, 130 + i * 190.0f, 480, "radial" + std::to_string(i)));
    Sprite* strip = Sprite::createWithSpriteFrameName("total_bet_bg.png");
    if (!strip) continue;
    ProgressTimer* bar = ProgressTimer::create(strip);
    bar->setType(ProgressTimer::Type::Bar);
    // The midpoint on the left edge and a change rate along x alone make the bar fill from left to
    // right at full height.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(percentages[i]);
    scene->addChild(place(bar, 130 + i * 190.0f, 250, "bar" + std::to_string(i)));
  }
  return scene;
}

Scene* clipping() {
  Scene* scene = screen("clipping");
  // Nested rectangles: the inner clip is cut to the outer one.
  ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 300, 300));
  // The outer clip ends at 300 and this one starts at 150, so a square of 150 is left of the 600
  // wide layer.
  ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(150, 150, 300, 300));
  inner->addChild(LayerColor::create(Color4B(230, 120, 20, 255), 600, 600));
  outer->addChild(inner);
  scene->addChild(place(outer, 60, 120, "rect_clip"));
  // A star-shaped stencil drawn with primitives.
  DrawNode* shape = DrawNode::create();
  // The corners are the middles of the sides of a 300 square, so the layer of that size shows as a
  // diamond covering half its area.
  const Vec2 diamond[] = {{150, 0}, {300, 150}, {150, 300}, {0, 150}};
  shape->drawSolidPoly(diamond, 4, Color4F(1, 1, 1, 1));
  ClippingNode* stencil = ClippingNode::create(shape);
  stencil->addChild(LayerColor::create(Color4B(40, 160, 230, 255), 300, 300));
  scene->addChild(place(stencil, 400, 120, "stencil_clip"));
  // A sprite's picture as the stencil, cut at half alpha, and an inverted one.
  if (Sprite* chip = Sprite::createWithSpriteFrameName("blue_chip.png")) {
    chip->setScale(2.5f);
    ClippingNode* alphaClip = ClippingNode::create(chip);
    alphaClip->setAlphaThreshold(0.5f);
    // The chip is centred on the clip's origin while a layer starts at its lower left corner;
    // moving it by half its size centres it behind the chip.
    alphaClip->addChild(place(LayerColor::create(Color4B(230, 40, 200, 255), 300, 300), -150, -150));
    scene->addChild(place(alphaClip, 860, 420, "alpha_clip"));
  }
  DrawNode* hole = DrawNode::create();
  hole->drawSolidRect(Vec2(60, 20), Vec2(140, 80), Color4F(1, 1, 1, 1));
  ClippingNode* inverted = ClippingNode::create(hole);
  // Inverted, the stencil cuts out what it covers: the layer shows except for a hole 80 by 60 in
  // it.
  inverted->setInverted(true);
  inverted->addChild(LayerColor::create(Color4B(220, 220, 60, 255), 200, 100));
  scene->addChild(place(inverted, 760, 100, "inverted_clip"));
  return scene;
}

Scene* particles() {
  Scene* scene = screen("particles");
  const Size size = visible();
  // Without the effect's file the screen still opens, with its title and BACK but no particles.
  if (ParticleSystem* coins = ParticleSystem::create("effects/coins.plist")) {
    scene->addChild(place(coins, size.width / 2, size.height - 120, "coins"));
  }
  return scene;
}

Scene* menus() {
  Scene* scene = screen("menus");
  Label* status = Label::createWithBMFont("fonts/din_24.fnt", "tap a button");
  scene->addChild(place(status, visible().width / 2, 120, "status"));
  Vector<MenuItem*> items;
  for (const char* frame : {"icon_volume.png", "icon_facebook.png"}) {
    // The same frame serves as the normal and the pressed picture.
    MenuItemImage* item = MenuItemImage::createWithSpriteFrameNames(
        frame, frame, [status, frame](Ref*) { status->setString(std::string("tapped ") + frame); });
    if (!item) continue;
    item->setName(frame);
    items.pushBack(item);
  }
  for (int i = 0; i < 3; ++i) {
    MenuItemSprite* item = textButton("BUTTON " + std::to_string(i + 1), Color4B(40, 90, 150, 255), [status, i](Ref*) {
      status->setString("tapped button " + std::to_string(i + 1));
    });
    item->setName("button" + std::to_string(i + 1));
    items.pushBack(item);
  }
  Menu* menu = Menu::createWithArray(items);
  float y = 560;
  for (MenuItem* item : items) {
    // y is a height on the screen and the menu sits at 384, so subtracting that gives the menu's
    // own coordinates: 560 becomes 176. With all five items the last is at 200, above the status
    // line at 120.
    item->setPosition(0, y - 384);
    y -= 90;
  }
  scene->addChild(place(menu, visible().width / 2, 384, "menu"));
  return scene;
}

Scene* scrollView() {
  Scene* scene = screen("scrollview");
  Node* column = Node::create();
  const int rows = 30;
  for (int i = 0; i < rows; ++i) {
    LayerColor* row = LayerColor::create(i % 2 ? Color4B(60, 60, 90, 255) : Color4B(80, 80, 120, 255), 400, 56);
    if (Label* label = Label::createWithBMFont("fonts/din_24.fnt", "row " + std::to_string(i + 1))) {
      row->addChild(place(label, 200, 28));
    }
    // y grows upwards, so the first row gets the highest place: row 1 of 30 is at 29 * 60 = 1740
    // and row 30 at 0. Rows 56 high on a step of 60 leave a gap of 4.
    column->addChild(place(row, 0, (rows - 1 - i) * 60.0f, "row" + std::to_string(i + 1)));
  }
  ScrollView* scroll = ScrollView::create(Size(400, 500), column);
  scroll->setDirection(ScrollView::Direction::Vertical);
  // 30 rows make 1800 in a view 500 high, so there are 1300 to scroll through.
  scroll->setContainerSize(Size(400, rows * 60.0f));
  scroll->setContentOffset(scroll->minContainerOffset());  // first rows at the top
  scene->addChild(place(scroll, (visible().width - 400) / 2, 100, "scroll"));
  return scene;
}

Scene* spotlight() {
  Scene* scene = screen("spotlight");
  const Size size = visible();
  for (int i = 0; i < 5; ++i) {
    addIfMade(scene, frameSprite("tablecard_" + std::to_string(i) + ".png", 140 + i * 180.0f, size.height / 2,
                                 "card" + std::to_string(i)));
  }
  if (SpotlightLayer* light = SpotlightLayer::create(Color4B(0, 0, 0, 200))) {
    light->setLight(Vec2(size.width / 2, size.height / 2), 160);
    // Order 5 puts the layer over the cards at 0 and under the title and BACK at 10, which stay
    // undimmed.
    scene->addChild(place(light, 0, 0, "spotlight"), 5);
  }
  return scene;
}

// Every kind of node at once, many of them: the frame-time benchmark's screen.
Scene* busy() {
  Scene* scene = screen("busy");
  const Size size = visible();
  for (int i = 0; i < 600; ++i) {
    // Every third sprite is a card, the rest are chips: 200 and 400 of the 600.
    Sprite* sprite =
        Sprite::createWithSpriteFrameName(i % 3 ? "blue_chip.png" : "tablecard_" + std::to_string(i % 5) + ".png");
    if (!sprite) break;
    // Positions follow from i, not from random numbers, so runs with the same window size draw the
    // same picture and their times can be compared. On a screen 1000 wide, sprite 30 lands at 1110
    // - 1000 = 110.
    sprite->setPosition(std::fmod(i * 37.0f, size.width), 60 + std::fmod(i * 53.0f, size.height - 200));
    sprite->setRotation(static_cast<float>(i % 360));
    // Runs from 128 to 255, so nearly every sprite needs blending.
    sprite->setOpacity(static_cast<uint8_t>(128 + i % 128));
    scene->addChild(sprite);
  }
  for (int i = 0; i < 40; ++i) {
    Label* label =
        Label::createWithBMFont(i % 2 ? "fonts/din_24.fnt" : "fonts/aero_30.fnt", "Label " + std::to_string(i));
    // Eight columns by five rows, from (60, 40) to (900, 200).
    if (label) scene->addChild(place(label, 60 + (i % 8) * 120.0f, 40 + (i / 8) * 40.0f));
  }
  for (int i = 0; i < 5; ++i) {
    if (Sprite* ring = Sprite::createWithSpriteFrameName("blue_chip.png")) {
      ProgressTimer* radial = ProgressTimer::create(ring);
      radial->setPercentage(20.0f * (i + 1));
      scene->addChild(place(radial, 100 + i * 200.0f, size.height - 120));
    }
  }
  if (ParticleSystem* coins = ParticleSystem::create("effects/coins.plist")) {
    scene->addChild(place(coins, size.width / 2, size.height - 100));
  }
  ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 200, 200));
  clip->addChild(LayerColor::create(Color4B(200, 100, 0, 160), 400, 400));
  scene->addChild(place(clip, 700, 300));
  return scene;
}

Scene* dialogs() {
  Scene* scene = screen(DialogGallery::kName);
  DialogGallery::populate(scene, dialogService);
  return scene;
}

// Declared ahead because the table below points to it, while its body reads that same table
// through Gallery::names.
Scene* index();

using Maker = Scene* (*)();
// The table is built at the first call and then kept. Its order is also the order of the buttons
// on the index. A name must not occur again in a widget gallery, since createScene returns the
// first match and would not reach the second.
const std::vector<std::pair<std::string, Maker>>& screens() {
  static const std::vector<std::pair<std::string, Maker>> list = {
      {Gallery::kIndex, index},  {"sprites", sprites},       {"nineslice", nineSlices},  {"labels", labels},
      {"layers", layers},        {"primitives", primitives}, {"progress", progress},     {"clipping", clipping},
      {"particles", particles},  {"menus", menus},           {"scrollview", scrollView}, {"spotlight", spotlight},
      {Gallery::kBusiest, busy}, {"dialogs", dialogs},
  };
  return list;
}

Scene* index() {
  Scene* scene = screen(Gallery::kIndex);
  const Size size = visible();
  Vector<MenuItem*> items;
  // Counts buttons placed, not names read, so skipping the index leaves no hole. Button 0 goes
  // left, 1 beside it on the right, 2 on the left again 60 lower; positions are relative to the
  // menu in the middle of the screen.
  int i = 0;
  for (const std::string& name : Gallery::names()) {
    if (name == Gallery::kIndex) continue;
    // The button keeps its own copy of the name, as it is tapped long after the loop has ended. If
    // the scene cannot be made, the index stays up.
    MenuItemSprite* item = textButton(name, Color4B(40, 90, 150, 255), [name = name](Ref*) {
      if (Scene* next = Gallery::createScene(name)) Director::getInstance()->replaceScene(next);
    });
    item->setName(name);
    // Two columns, top to bottom.
    item->setPosition((i % 2 ? 130.0f : -130.0f), (size.height / 2 - 110) - (i / 2) * 60.0f);
    items.pushBack(item);
    ++i;
  }
  scene->addChild(place(Menu::createWithArray(items), size.width / 2, size.height / 2, "menu"));
  return scene;
}

// The game's widgets fill a gallery screen of their own.
struct WidgetGallery {
  const std::vector<std::string>& (*names)();
  // False means the screen could not be filled, and createScene then returns null.
  bool (*populate)(const std::string& name, Scene* screen);
};
// A widget gallery that offers these two functions joins the index and the lookup with one more
// row here.
constexpr WidgetGallery kWidgetGalleries[] = {{&UiKitGallery::names, &UiKitGallery::populate},
                                              {&CardTableGallery::names, &CardTableGallery::populate},
                                              {&TeenpattiGallery::names, &TeenpattiGallery::populate},
                                              {&RouletteGallery::names, &RouletteGallery::populate},
                                              {&RummyGallery::names, &RummyGallery::populate}};

}  // namespace

// Joined once, on the first call; the reference stays good for the rest of the program. The names
// come in the order createScene searches them, screens made here first.
const std::vector<std::string>& Gallery::names() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (const auto& [name, make] : screens()) out.push_back(name);
    for (const WidgetGallery& widgets : kWidgetGalleries) {
      for (const std::string& name : widgets.names()) out.push_back(name);
    }
    return out;
  }();
  return list;
}

// Goes on past a sheet that fails, so that one call logs all that are missing. loaded is set when
// every sheet came in; after a failure the next call tries the whole list again.
bool Gallery::loadResources() {
  static bool loaded = false;
  if (loaded) return true;
  bool complete = true;
  for (const char* sheet : kSheets) {
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) {
      log(LogLevel::Error, "Gallery: cannot load %s", sheet);
      complete = false;
    }
  }
  loaded = complete;
  return complete;
}

void Gallery::setAudio(AudioEngine* engine) {
  audio = engine;
}

void Gallery::setDialogs(Dialogs* service) {
  dialogService = service;
}

// Makes a new scene on every call, so a screen opened again starts afresh. Null, for an unknown
// name or a widget that could not be filled, has to be checked by the caller; the BACK and index
// buttons then stay where they are.
Scene* Gallery::createScene(const std::string& name) {
  for (const auto& [screenName, make] : screens()) {
    if (screenName == name) return make();
  }
  for (const WidgetGallery& widgets : kWidgetGalleries) {
    for (const std::string& widget : widgets.names()) {
      if (widget != name) continue;
      // The widget gallery gets a scene that already has its background, title and BACK, and adds
      // its own nodes to it.
      Scene* scene = screen(name);
      return widgets.populate(name, scene) ? scene : nullptr;
    }
  }
  log(LogLevel::Error, "Gallery: no screen named %s", name.c_str());
  return nullptr;
}
