/*
 * Builds three Rummy screens from canned data: the results of a hand, the action bar in three
 * states, and the rules page. populate checks the name, loads the sheets and then calls the
 * matching builder. When the pack's sheet is not found it puts a message on the screen and still
 * returns true, so true means that the screen has something to show, not that the art was loaded.
 */
#include "platform/desktop/gallery/RummyGallery.h"

#include <algorithm>

#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "rummy/RummyBottomBar.h"
#include "rummy/RummyResultLayer.h"
#include "rummy/RummyTutorialLayer.h"

namespace {

// Leaves the list alone when it already holds exactly this string, so repeated visits add the
// folder once.
void addSearchPath(const std::string& path) {
  auto* files = engine::FileUtils::getInstance();
  const std::vector<std::string> paths = files->getSearchPaths();
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) files->addSearchPath(path);
}

// The Rummy pictures come with the Rummy pack: as the game installs it under the writable folder,
// else as the build stages it.
bool loadSheets() {
  auto* files = engine::FileUtils::getInstance();
  addSearchPath(files->getWritablePath() + "Remote/");
  if (!files->isFileExist("rummy/sprites.plist"))
    addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage/");
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"table/items.plist", "menu/items.plist", "avatars/avatars.plist"})
    frames->addSpriteFramesWithFile(sheet);
  // Asked again because the staged folder may have joined the search paths since the first test. A
  // false from here leads populate to its message.
  if (!files->isFileExist("rummy/sprites.plist")) return false;
  return frames->addSpriteFramesWithFile("rummy/sprites.plist");
}

// Fills seats 0, 1 and 3 and leaves seat 2 without a player. Each seat is given its player before
// its result and figures, and the seat to show is selected last.
bool results(engine::Scene* screen) {
  RummyResultLayer* layer = RummyResultLayer::create();
  if (!layer) return false;
  screen->addChild(layer);
  layer->setPlayerAtSeat(0, "Asha Rao", "guy_4.jpg");
  layer->setPlayerAtSeat(1, "Ravi", "guy_7.jpg");
  layer->setPlayerAtSeat(3, "Me", "guy_1.jpg");
  // A dropped player has no cards, so the card text is empty and the last argument holds a status
  // instead of verdicts for groups.
  layer->addResult(1, "", "DROPPED");
  layer->setData(1, "POINTS", 20);
  layer->setScore(1, 20);
  // The cards and the verdicts match up by position between the colons: Ah,2h,3h is the pure_run,
  // 5s,6s,Zz,8s the run, and the last two groups are the sets. Both texts need the same number of
  // parts, here four.
  layer->addResult(0, "Ah,2h,3h:5s,6s,Zz,8s:9d,9c,9h:Kd,Kc,Ks", "pure_run:run:set:set");
  layer->setData(0, "POINTS", 0);
  layer->setData(0, "COINS", 1'240);
  layer->setScore(0, 0);
  layer->winnerEffect(0);
  layer->addResult(3, "4c,5c,6c:Td,Jd,Qd,Kd:7h,7s:2c,9s,Jh,Qs", "pure_run:pure_run:invalid:invalid");
  layer->setData(3, "POINTS", 42);
  layer->setData(3, "COINS", -420);
  layer->setData(3, "TOTAL", 97);
  layer->setScore(3, 42);
  layer->selectSeat(3);
  return true;
}

// Shows three bars at once: one at y 300, the message bar at 150, and one left at the position
// that create gave it.
bool bar(engine::Scene* screen) {
  RummyBottomBar* top = RummyBottomBar::create();
  RummyBottomBar* bottom = RummyBottomBar::create();
  if (!top || !bottom) return false;
  // Declaring, every button enabled; below it the bar during a turn with DISCARD off.
  top->setEnabled(true);
  top->setPosition(0, 300);
  screen->addChild(top);
  bottom->hideDeclare();
  bottom->setEnabled(true);
  // Comes after the whole bar is enabled, so that this later call decides the state of the one
  // button.
  bottom->getDiscard()->setEnabled(false);
  screen->addChild(bottom);
  RummyBottomBar* message = RummyBottomBar::create();
  if (!message) return false;
  message->setPosition(0, 150);
  message->setEnabled(false);
  message->showMessage("You made a WRONG declaration", -1);
  screen->addChild(message);
  return true;
}

bool rules(engine::Scene* screen) {
  RummyTutorialLayer* page = RummyTutorialLayer::create(com::quorvinlabs::RUMMY_POINTS, true, true, 200);
  if (!page) return false;
  screen->addChild(page);
  return true;
}

}  // namespace

const std::vector<std::string>& RummyGallery::names() {
  static const std::vector<std::string> list = {kResults, kBar, kRules};
  return list;
}

// The screen must not be null. The name is tested before anything is loaded, so an unknown one
// leaves the search paths and the sprite cache untouched and gets false instead of the message.
bool RummyGallery::populate(const std::string& name, engine::Scene* screen) {
  if (std::find(names().begin(), names().end(), name) == names().end()) return false;
  if (!loadSheets()) {
    // Neither installed nor staged: the screen still opens and says what it lacks.
    engine::Label* missing = engine::Label::createWithSystemFont(
        "The Rummy pack is not installed in " + engine::FileUtils::getInstance()->getWritablePath() + "Remote/",
        "Arial", 24);
    missing->setPosition(screen->getContentSize().width / 2, screen->getContentSize().height / 2);
    screen->addChild(missing);
    return true;
  }
  if (name == kResults) return results(screen);
  if (name == kBar) return bar(screen);
  if (name == kRules) return rules(screen);
  return false;
}
