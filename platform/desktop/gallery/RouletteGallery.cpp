/*
 * Builds the roulette screens: a board with bets on it, a pair of wheels, or a whole table with
 * players. populate maps a name to one of three builders, and each builder calls loadSheets first
 * and gives up when the roulette sheet does not load. loadSheets may add folders to the search
 * paths of the shared FileUtils instance, and nothing here takes them out again, so later file
 * lookups see them too.
 */
#include "platform/desktop/gallery/RouletteGallery.h"

#include <algorithm>

#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "roulette/RRBoard.h"
#include "roulette/RRBetButtons.h"
#include "roulette/RRTable.h"
#include "roulette/RRWheel.h"

namespace {

// Adds the path only when the list lacks it, so opening screens again does not make the list grow.
// The test compares whole strings exactly.
void addSearchPath(const std::string& path) {
  auto* files = engine::FileUtils::getInstance();
  const std::vector<std::string> paths = files->getSearchPaths();
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) files->addSearchPath(path);
}

// The pack as the game installs it under the writable folder, else as the build stages it.
bool loadSheets() {
  auto* files = engine::FileUtils::getInstance();
  addSearchPath(files->getWritablePath() + "Remote/");
  // This test runs after Remote/ has been added, so an installed pack is found first and the
  // staged folder joins the paths only when that pack's sheet is absent.
  if (!files->isFileExist("roulette/items.plist")) addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage/");
  auto* frames = engine::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile("table/items.plist");
  frames->addSpriteFramesWithFile("menu/items.plist");
  // Only the roulette sheet decides the result; the two loads before it are not checked.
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
  // The bets of this player run from 50 to 1'000'000, so the chips have both short and long
  // amounts to show. Spots are given as plain numbers or as offsets from the SpotTable constants.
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

// Both wheels, spinning again every 6 s: the European one to 17, then 0; the American one to 00.
bool wheels(engine::Scene* screen) {
  if (!loadSheets()) return false;
  screen->addChild(engine::LayerColor::create(engine::Color4B(19, 96, 58, 255)));
  const RouletteGametype types[] = {com::quorvinlabs::ROULETTE_EUROPEAN, com::quorvinlabs::ROULETTE_AMERICAN};
  const int numbers[][2] = {{17, 0}, {37, 5}};
  for (int i = 0; i < 2; ++i) {
    RRWheel* wheel = RRWheel::create(types[i]);
    if (!wheel) return false;
    wheel->setName(i == 0 ? "roulette_wheel_european" : "roulette_wheel_american");
    // With the anchor in the middle, the position is the wheel's centre: 256 + 512 * i gives x 256
    // and 768, the middles of the two halves of a 1024-unit width.
    wheel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    wheel->setScale(1.05f);
    wheel->setPosition(256 + 512 * i, 360);
    screen->addChild(wheel);
    int spins = 0;
    const int* next = numbers[i];
    wheel->spin(next[0], 4);
    wheel->schedule([wheel, next, spins](float) mutable { wheel->spin(next[++spins % 2], 4); }, 6.0f, "gallery-spin");
  }
  return true;
}

// The table of an American wheel with four players in a betting round (the player at server seat
// 2), or spinning to 32.
bool table(engine::Scene* screen, bool spinning) {
  if (!loadSheets()) return false;
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("avatars/avatars.plist");
  RRTable* table = RRTable::create(com::quorvinlabs::ROULETTE_AMERICAN);
  if (!table) return false;
  table->setName("roulette_table");
  screen->addChild(table);
  // Seat 2 is the one that \"Me\" takes in the list below; the later startTimer call names the
  // same seat, so the three must change together.
  table->setFocusSeat(2);
  const struct {
    int seat;
    const char* name;
    const char* avatar;
    long long chips;
  } players[] = {{2, "Me", "guy_1.jpg", 42'500},
                 {0, "Asha Rao", "guy_4.jpg", 1'250'000},
                 {3, "Kabir", "guy_9.jpg", 560},
                 {4, "Meera", "guy_2.jpg", 3'400'000}};
  for (const auto& player : players) {
    table->sitPlayer(player.seat, player.name, player.avatar);
    table->setChips(player.seat, player.chips);
  }
  // The results go in one at a time in this order, so 8 is the last one added.
  for (int n : {17, 0, 32, 37, 5, 12, 26, 8}) table->addResult(n);
  table->setMinBet(100);
  table->placeMyBet(17, 500, false);
  table->placeMyBet(roulette::SpotTable::kBlack, 1'000, false);
  table->placeOtherBet(roulette::SpotTable::kFirstDozen, 100);
  table->placeOtherBet(22, 100);
  table->updateTotalBet();
  table->setTotalWinningAmount(3'600, -1);
  // Everything above is common to both table screens. From here one turns to the wheel and starts
  // a spin, while the other turns to the board, opens betting and starts the timer of seat 2.
  if (spinning) {
    table->focusOnWheel();
    table->spin(32, 6);
    table->winnerEffect(0, 3);
  } else {
    table->focusOnBoard();
    table->setAllowPlacingBets(true);
    table->setButtonsVisible(true);
    table->startTimer(2, 20, 4);
    table->getSelector()->setRepeatEnabled(false);
  }
  return true;
}

}  // namespace

// A name listed here also needs a branch in populate, or opening it returns false.
const std::vector<std::string>& RouletteGallery::names() {
  static const std::vector<std::string> list = {kEuropeanBoard, kAmericanBoard, kWheels, kTable, kTableWheel};
  return list;
}

// A null screen is refused here, once, because the builders use the pointer without a test of
// their own.
bool RouletteGallery::populate(const std::string& name, engine::Scene* screen) {
  if (!screen) return false;
  if (name == kEuropeanBoard) return board(screen, com::quorvinlabs::ROULETTE_EUROPEAN);
  if (name == kAmericanBoard) return board(screen, com::quorvinlabs::ROULETTE_AMERICAN);
  if (name == kWheels) return wheels(screen);
  if (name == kTable) return table(screen, false);
  if (name == kTableWheel) return table(screen, true);
  return false;
}
