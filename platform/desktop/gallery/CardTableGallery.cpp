/*
 * Fills a gallery screen with a card table of canned players, set up for Teen Patti or for Rummy.
 * populate picks a builder by name; the builder loads the sprite sheets, creates the table and
 * adds it to the screen, then seats the players and gives out cards. Callbacks scheduled on the
 * table restart the turn, and on the Teen Patti table they also place bets and repeat the chat.
 */
#include "platform/desktop/gallery/CardTableGallery.h"

#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "table/TPSeat.h"
#include "table/TPTable.h"

namespace {

constexpr const char* kTableName = "card_table";

struct Player {
  int seat;
  const char* name;
  const char* avatar;
  long long chips;
};

// Seat 4 is the player whose cards both builders name. The chips run from 560 to 3.4 billion,
// which is past a 32-bit int, so the field is a long long.
constexpr Player kPlayers[] = {{0, "Asha Rao", "guy_4.jpg", 1'250'000},
                               {1, "Ravi", "guy_7.jpg", 84'000},
                               {2, "Meera Kapoor", "guy_2.jpg", 3'400'000'000LL},
                               {3, "Kabir", "guy_9.jpg", 560},
                               {4, "Me", "guy_1.jpg", 42'500}};

// The results of the loads are not checked here; a builder reports failure only when
// TPTable::create returns null, before it has added anything to the screen.
void loadSheets(bool rummy) {
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"table/items.plist", "menu/items.plist", "avatars/avatars.plist"}) {
    frames->addSpriteFramesWithFile(sheet);
  }
  // The joker side cards come with the Rummy pack; without it the table shows no side card.
  if (rummy && engine::FileUtils::getInstance()->isFileExist("rummy/sprites.plist")) {
    frames->addSpriteFramesWithFile("rummy/sprites.plist");
  }
}

void seatPlayers(TPTable* table) {
  for (const Player& player : kPlayers) {
    table->sitPlayer(player.seat, player.name, player.avatar);
    table->setChips(player.seat, player.chips);
  }
}

bool teenPatti(engine::Scene* screen) {
  loadSheets(false);
  TPTable* table = TPTable::create(TPTableStyle::TeenPatti, 0);
  if (!table) return false;
  table->setName(kTableName);
  screen->addChild(table);
  seatPlayers(table);
  // Seat 4 is left out because its cards are named in the next call.
  for (int seat : {0, 1, 2, 3}) table->cardsOnTable(seat);
  table->cardsVisible(4, "As,Ks,Qs", false);
  table->setPot(12'000);
  table->playerMessage(3, "PACKED", -1);
  table->setPlayerOpacity(3, 150);
  table->setDealerPosition(0);
  table->getDealerMarker()->setVisible(true);
  table->tableMessageTop("Boot 1K - Chaal limit 128K", -1);

  // Bets keep flying, the turn moves round, a player chats and the last winner sparkles.
  table->placeBet(0, 2'000, 0.8f, false);
  table->startTurn(1, 20, 6, false);
  table->showChatMessage(2, "Good luck all!", 4);
  table->showWinnerEffect(4, 3);
  // The mutable callback keeps its own copy of this counter between calls; the local itself stays
  // 0.
  int bettor = 0;
  table->schedule(
      [table, bettor](float) mutable {
        const int seats[] = {0, 1, 2};
        // The stake doubles with the seat: 1'000 shifted by 0, 1 and 2 gives 1,000, 2,000 and
        // 4,000, then the round starts again at seat 0.
        table->placeBet(seats[bettor], 1'000L << bettor, 0.8f, false);
        bettor = (bettor + 1) % 3;
      },
      1.5f, "gallery-bets");
  // The interval equals the 20 passed to startTurn, so change the two together.
  table->schedule([table](float) { table->startTurn(1, 20, 0, false); }, 20.0f, "gallery-turn");
  table->schedule(
      [table](float) {
        table->showChatMessage(2, "Nice hand!", 3);
        table->showWinnerEffect(4, 3);
      },
      6.0f, "gallery-chat");
  return true;
}

bool rummy(engine::Scene* screen) {
  loadSheets(true);
  TPTable* table = TPTable::create(TPTableStyle::RummyPoints, 25);
  if (!table) return false;
  table->setName(kTableName);
  screen->addChild(table);
  table->setNumCommonCards(2);
  table->setPotVisible(false);
  seatPlayers(table);
  for (int seat : {0, 1, 2, 3}) table->cardsOnTable(seat);
  // Colons part the thirteen cards into groups of 4, 3, 3 and 3, and commas part the cards within
  // a group.
  table->cardsVisible(4, "As,Ks,Qs,Js:7h,7d,7c:2d,3d,4d:9c,Zz,Tc", false);
  table->setAllowCardsSelection(4, true);
  table->showCommonCard(0, "");
  table->showCommonCard(1, "9h");
  table->showJoker("5c");
  table->startTurn(4, 30, 8, false);
  table->playerMessage(2, "DROPPED", -1);
  table->tableMessageTop("Arrange your cards and declare", -1);
  table->schedule([table](float) { table->startTurn(4, 30, 0, false); }, 30.0f, "gallery-turn");
  return true;
}

}  // namespace

const std::vector<std::string>& CardTableGallery::names() {
  static const std::vector<std::string> list = {kTeenPatti, kRummy};
  return list;
}

bool CardTableGallery::populate(const std::string& name, engine::Scene* screen) {
  if (!screen) return false;
  if (name == kTeenPatti) return teenPatti(screen);
  if (name == kRummy) return rummy(screen);
  return false;
}
