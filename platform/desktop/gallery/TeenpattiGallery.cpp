/*
 * Builds the Teen Patti screens: the bottom bar over an empty table in three forms, and the
 * tutorial for two game types. populate loads the sheets before it looks at the name, so an
 * unknown name also costs a load, and a missing pack makes each name return false.
 */
#include "platform/desktop/gallery/TeenpattiGallery.h"

#include <algorithm>

#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "table/TPTable.h"
#include "teenpatti/TPBetPickerAbstract.h"
#include "teenpatti/TPBottomBar.h"
#include "teenpatti/TeenpattiTutorial.h"

namespace {

// Only the presence of teenpatti/sprites.plist decides the result; the loads themselves are not
// checked.
bool loadSheets() {
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"table/items.plist", "menu/items.plist", "avatars/avatars.plist"})
    frames->addSpriteFramesWithFile(sheet);
  // The pack where the game installs it, else as the generator stages it beside the package (a
  // build folder): the gallery runs without the game's start-up and its downloads.
  auto* files = engine::FileUtils::getInstance();
  for (const std::string& folder : {files->getWritablePath() + "Remote/", files->getDefaultResourceRootPath() + "../assetgen/stage"}) {
    // Tested before each folder is added, so the staged folder is not added when the sheet can
    // already be found. Nothing tests after the second folder, hence the check below the loop.
    if (files->isFileExist("teenpatti/sprites.plist")) break;
    const auto paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), folder) == paths.end()) files->addSearchPath(folder);
  }
  if (!files->isFileExist("teenpatti/sprites.plist")) return false;
  for (const char* sheet : {"teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"})
    frames->addSpriteFramesWithFile(sheet);
  return true;
}

bool bar(engine::Scene* screen, bool slider, bool sideshow) {
  TPTable* table = TPTable::create(TPTableStyle::TeenPatti, 0);
  TPBottomBar* bar = TPBottomBar::create();
  if (!table || !bar) return false;
  screen->addChild(table);
  // The order of 1001 keeps the bar above the table, which is added at the default order.
  screen->addChild(bar, 1001);
  bar->setName("teenpatti_bar");
  // The picker's type is chosen before getPicker is asked for the picker that takes the options.
  bar->setBetPickerTypeSlider(slider);
  bar->getPicker()->setOptions(2'000, 4'000, false);
  // The bar is put either in its sideshow form or in its normal one with blind off, never both in
  // one call.
  if (sideshow) {
    bar->sideshow("Meera Kapoor");
  } else {
    bar->setBlind(false);
  }
  return true;
}

bool rules(engine::Scene* screen, com::quorvinlabs::TeenpattiGameType variant) {
  TeenpattiTutorial* tutorial = TeenpattiTutorial::create(variant, true, true, 200);
  if (!tutorial) return false;
  tutorial->setName("teenpatti_rules");
  screen->addChild(tutorial);
  return true;
}

}  // namespace

// These strings are written out again in populate and must match there letter for letter.
const std::vector<std::string>& TeenpattiGallery::names() {
  static const std::vector<std::string> list = {"teenpatti_bar", "teenpatti_slider", "teenpatti_sideshow",
                                                "teenpatti_rules", "teenpatti_rules_muflis"};
  return list;
}

bool TeenpattiGallery::populate(const std::string& name, engine::Scene* screen) {
  if (!screen || !loadSheets()) return false;
  if (name == "teenpatti_bar") return bar(screen, false, false);
  if (name == "teenpatti_slider") return bar(screen, true, false);
  if (name == "teenpatti_sideshow") return bar(screen, false, true);
  if (name == "teenpatti_rules") return rules(screen, com::quorvinlabs::TEENPATTI_CLASSIC);
  if (name == "teenpatti_rules_muflis") return rules(screen, com::quorvinlabs::TEENPATTI_MUFLIS);
  return false;
}
