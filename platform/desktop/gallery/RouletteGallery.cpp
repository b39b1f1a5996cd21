#include "platform/desktop/gallery/RouletteGallery.h"

#include <algorithm>

#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "roulette/RRBoard.h"

namespace {

bool loadSheets() {
  auto* files = engine::FileUtils::getInstance();
  const std::string remote = files->getWritablePath() + "Remote/";
  const std::vector<std::string> paths = files->getSearchPaths();
  if (std::find(paths.begin(), paths.end(), remote) == paths.end()) files->addSearchPath(remote);
  auto* frames = engine::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile("table/items.plist");
  frames->addSpriteFramesWithFile("menu/items.plist");
  return frames->addSpriteFramesWithFile("roulette/items.plist");
}

bool board(engine::Scene* screen, RouletteGametype type) {
  if (!loadSheets()) return false;
  screen->addChild(engine::LayerColor::create(engine::Color4B(19, 96, 58, 255)));
  RRBoard* board = RRBoard::create(type);
  if (!board) return false;
  board->setName("roulette_board");
  board->setPosition(72, 190);
  screen->addChild(board);
  board->setUserBetAmount(100);
  board->placeMyBet(17, 100, false);
  board->placeMyBet(roulette::SpotTable::kRed, 2'500, false);
  board->placeMyBet(108, 50, false);
  board->placeMyBet(roulette::SpotTable::kFirstDozen + 1, 1'000'000, false);
  board->placeOtherBet(0, 10);
  board->placeOtherBet(roulette::SpotTable::kFirstColumn + 2, 10);
  board->placeOtherBet(45, 10);
  board->highlightSpot(type == com::quorvinlabs::ROULETTE_AMERICAN ? 38 : 133);
  return true;
}

}  // namespace

const std::vector<std::string>& RouletteGallery::names() {
  static const std::vector<std::string> list = {kEuropeanBoard, kAmericanBoard};
  return list;
}

bool RouletteGallery::populate(const std::string& name, engine::Scene* screen) {
  if (!screen) return false;
  if (name == kEuropeanBoard) return board(screen, com::quorvinlabs::ROULETTE_EUROPEAN);
  if (name == kAmericanBoard) return board(screen, com::quorvinlabs::ROULETTE_AMERICAN);
  return false;
}
