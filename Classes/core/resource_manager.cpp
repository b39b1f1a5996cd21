/*
 * Loads groups of sprite sheets into the shared sprite-frame cache, one group for each part of the
 * game, and sets the design resolution at start-up. Screens find frames by name, so the matching
 * setup has to run before a screen is built. The card, roulette and video poker setups load the
 * common table sheets first; the slots setup does not.
 */
#include "core/resource_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

namespace {

void load(std::initializer_list<std::string> sheets) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  for (const std::string& sheet : sheets) cache->addSpriteFramesWithFile(sheet);
}

}  // namespace

void resource_manager::setupInitial() {
  // Without a view there is no resolution to set, and the sheets are still loaded.
  if (engine::View* view = engine::Director::getInstance()->getView()) {
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FixedHeight);
  }
  load({"menu/items.plist", "avatars/avatars.plist", "onboarding/items.plist"});
}

void resource_manager::setupTable() {
  load({"table/bet.plist", "table/items.plist"});
}

void resource_manager::setupTeenpatti() {
  setupTable();
  load({"teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"});
}

void resource_manager::setupRummy() {
  setupTable();
  load({"rummy/sprites.plist", "rummy/tutorial.plist", "rummy/cards.plist"});
}

void resource_manager::setupRoulette() {
  setupTable();  // the seats
  load({"roulette/items.plist"});
}

void resource_manager::setupVideopoker() {
  setupTable();
  load({"videopoker/items.plist"});
  // Seeds the drand48 family of generators, whose state is shared by the whole process, so every
  // call restarts their sequence from the current time.
  srand48(static_cast<long>(engine::Director::getInstance()->now()));
}

void resource_manager::setupSlots(const std::string& machine) {
  // Only a plain machine name (letters, digits, underscores) goes into the path; the slot screen
  // plays "classic" for any other.
  const bool plain = !machine.empty() && machine.size() <= 64 &&
                     std::all_of(machine.begin(), machine.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  load({"slots/bonus.plist", "slots/ui.plist", "slots/" + (plain ? machine : std::string("classic")) + "/symbols.plist"});
}
