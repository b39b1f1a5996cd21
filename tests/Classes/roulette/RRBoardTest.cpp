/*
 * Exercises the betting board by itself: where its spots lie, how touches turn into stakes, and
 * how stakes are highlighted, paid and cleared. The fixture wires the board's callbacks to plain
 * vectors and a string, so a test plays a gesture and then compares the exact sequence of wallet
 * requests, bet changes and drag events. Requests speak of chips taken from or given back to the
 * wallet, while changes carry a spot's whole stake after the gesture. Tests that need stakes in
 * advance place them by code, which leaves these records empty.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "RouletteFixture.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "roulette/RRBoard.h"

namespace roulette_test {
namespace {

using engine::Vec2;
using roulette::SpotTable;
constexpr auto kAmerican = com::quorvinlabs::ROULETTE_AMERICAN;
constexpr auto kEuropean = com::quorvinlabs::ROULETTE_EUROPEAN;

// The board on the scene, its origin at kAt, with callbacks that record what they hear; the wallet
// answers from `allowChips`.
class RRBoardTest : public RouletteFixture {
 protected:
  // Off the origin on purpose of the coordinates: board points and scene points differ, and a
  // point 70 below the board's origin, where the remove box is found, still lands at y 130 in the
  // scene.
  static constexpr Vec2 kAt{60, 200};

  // A chip above zero is what opens the board for touches; pass 0 for a closed one. The callbacks
  // capture the fixture, so the board must not be touched after the fixture is gone.
  RRBoard* makeBoard(RouletteGametype type, int64_t chip = 100) {
    RRBoard* board = RRBoard::create(type);
    EXPECT_NE(board, nullptr);
    board->setPosition(kAt);
    board->setUserBetAmount(chip);
    board->onChipsRequest = [this](int64_t amount) {
      // Recorded before the answer is given, so refused requests appear in the list too. A
      // negative amount is a stake handed back.
      requests.push_back(amount);
      return allowChips;
    };
    board->onSpotBetChanged = [this](int spot, int64_t amount) { changes.emplace_back(spot, amount); };
    board->onDragBegan = [this] { drags.push_back('b'); };
    board->onDragMoved = [this] { drags.push_back('m'); };
    board->onDragEnded = [this] { drags.push_back('e'); };
    scene()->addChild(board);
    return board;
  }
  // Turns a spot's origin into a scene point by adding the board's position, which holds because
  // the board sits directly on the scene and is not scaled. The id must exist, since getSpot()
  // gives null for others.
  static Vec2 at(const RRBoard* board, int spot) { return kAt + board->getSpot(spot)->getOrigin(); }

  bool allowChips = true;
  std::vector<int64_t> requests;
  // Pairs of spot and whole stake, in the order reported: a moved stake names its target first and
  // then the emptied source with 0.
  std::vector<std::pair<int, int64_t>> changes;
  // One letter per drag event: 'b' for began, 'm' for moved, 'e' for ended. A plain tap reads
  // "be".
  std::string drags;
};

TEST_F(RRBoardTest, SpotsFollowTheSharedTableAndTheCountIsLogged) {
  // The remove box counts as a spot and takes the last id: 157 on the European board. On the
  // American board 157 is 00, which pushes the remove box to 158 and the count to 159.
  for (auto [type, count] : {std::pair{kEuropean, 158}, std::pair{kAmerican, 159}}) {
    RRBoard* board = makeBoard(type);
    ASSERT_EQ(static_cast<int>(board->getSpots().size()), count);
    EXPECT_TRUE(logged("Total Spots " + std::to_string(count)));
    const SpotTable& table = SpotTable::of(roulette::variantOf(type));
    for (int id = 0; id < count; ++id) {
      EXPECT_EQ(board->getSpot(id)->getNumbers(), table.spot(id).numbers) << id;
      EXPECT_EQ(board->getSpot(id)->multiplier(), table.spot(id).multiplier()) << id;
    }
    // Ids run from 0 to count - 1, so the count itself is the first id with no spot behind it.
    EXPECT_EQ(board->getSpot(count), nullptr);
    EXPECT_EQ(board->getContentSize(), engine::Size(880, 500));
  }
}

TEST_F(RRBoardTest, FindSpotByPoints) {
  // Numbers run upwards in threes: the cell in column c and row r, both from 0, holds 3c + r + 1.
  // Column 5, row 1 gives 17, and column 11, row 2 gives 36. Points on a shared edge or corner
  // belong to the splits, corners and streets instead of a cell.
  const float L = RRBoard::L, B = RRBoard::B, CW = RRBoard::CW, RH = RRBoard::RH;
  struct Case {
    RouletteGametype type;
    Vec2 p;
    // When true, the limits of the board no longer apply and the remove box can be found: the same
    // point (256, -70) gives -1 without it and 157 with it.
    bool anywhere;
    int spot;
  };
  const std::vector<Case> cases = {
      {kEuropean, {L + CW / 2, B + RH / 2}, false, 1},               // cell centres
      {kEuropean, {L + 5 * CW + CW / 2, B + 1.5f * RH}, false, 17},  //
      {kEuropean, {L + 11 * CW + CW / 2, B + 2.5f * RH}, false, 36},
      {kEuropean, {L + 5 * CW, B + 1.5f * RH}, false, 53},             // 14 | 17
      {kEuropean, {L, B + 2.5f * RH}, false, 39},                      // 3 | 0
      {kEuropean, {L + 5 * CW + CW / 2, B + 2 * RH}, false, 84},       // 17 over 18
      {kEuropean, {L + 5 * CW, B + 2 * RH}, false, 108},               // 14, 15, 17, 18
      {kEuropean, {L, B + RH}, false, 97},                             // 0, 1, 2
      {kEuropean, {L + 5 * CW + CW / 2, B}, false, 126},               // street 16, 17, 18
      {kEuropean, {L + 5 * CW, B}, false, 138},                        // 13 to 18
      {kEuropean, {L, B}, false, 133},                                 // first four
      {kEuropean, {10, B + 1.5f * RH}, false, 0},                      // zero pentagon
      {kAmerican, {10, B + 0.75f * RH}, false, 0},                     //
      {kAmerican, {10, B + 2.25f * RH}, false, 157},                   // 00
      {kAmerican, {L, B + 1.5f * RH}, false, 38},                      // 2 | 0 and 00
      {kEuropean, {256, 42}, false, SpotTable::kEven},                 // outside boxes
      {kEuropean, {384, 40}, false, SpotTable::kRed},                  //
      {kEuropean, {192, 126}, false, SpotTable::kFirstDozen},          //
      {kEuropean, {856, B + RH / 2}, false, SpotTable::kFirstColumn},  //
      {kEuropean, {320, 42}, false, SpotTable::kEven},                 // halfway EVEN and RED: lower id
      {kEuropean, {576, 42}, false, SpotTable::kOdd},                  // halfway BLACK and ODD: lower id
      {kEuropean, {256, -70}, false, -1},                              // the remove box is below the board
      {kEuropean, {256, -70}, true, 157},                              //
      {kAmerican, {256, -70}, true, 158},                              //
      {kEuropean, {850, 529}, false, SpotTable::kFirstColumn + 2},     // still within 30 above
      {kEuropean, {850, 531}, false, -1},                              // outside the board
      {kEuropean, {0, 300}, false, -1},                                //
      {kEuropean, {880, 300}, false, -1},                              //
      {kEuropean, {880, 300}, true, SpotTable::kFirstColumn + 1},      //
  };
  // The points are in the board's own coordinates, so kAt plays no part here and the two boards
  // may lie on top of each other.
  RRBoard* european = makeBoard(kEuropean);
  RRBoard* american = makeBoard(kAmerican);
  for (const Case& c : cases) {
    const RRBoard* board = c.type == kEuropean ? european : american;
    EXPECT_EQ(board->findSpot(c.p, c.anywhere), c.spot) << c.p.x << ", " << c.p.y << (c.anywhere ? " anywhere" : "");
  }
}

TEST_F(RRBoardTest, TapPlacesAChipAndATapOnAStakeAddsOne) {
  RRBoard* board = makeBoard(kEuropean);
  director_.tap(at(board, 17));
  EXPECT_EQ(requests, (std::vector<int64_t>{100}));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{17, 100}}));
  EXPECT_EQ(drags, "be");
  RRSpot* spot = board->getSpot(17);
  ASSERT_NE(spot->getMyChip(), nullptr);
  // The chip is a child of the board and not of the spot, so its position can be compared directly
  // with the spot's origin.
  EXPECT_EQ(spot->getMyChip()->getParent(), board);
  EXPECT_EQ(spot->getMyChip()->getLocalZOrder(), 2);
  EXPECT_VEC2_NEAR(spot->getOrigin(), spot->getMyChip()->getPosition(), 0.001f);
  EXPECT_EQ(spot->getMyLabel()->getString(), "100");
  EXPECT_EQ(effectCount("roulette/sound/bet.mp3"), 1);

  board->placeMyBet(10, 200, false);
  // Drops what the first tap recorded, so that the next comparisons see the second tap alone.
  requests.clear();
  changes.clear();
  director_.tap(at(board, 10));
  // The wallet is asked for the added chip only, while the change carries the whole stake: 200 +
  // 100 = 300. With the 100 still on 17 the board then holds 400.
  EXPECT_EQ(requests, (std::vector<int64_t>{100}));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{10, 300}}));
  EXPECT_EQ(board->getSpot(10)->getMyLabel()->getString(), "300");
  EXPECT_EQ(board->getTotalPlacedBet(), 400);
}

TEST_F(RRBoardTest, RefusedChipsPlaceNothingAndClosedBettingTakesNoTouch) {
  RRBoard* board = makeBoard(kEuropean);
  allowChips = false;
  director_.tap(at(board, 17));
  EXPECT_EQ(requests, (std::vector<int64_t>{100}));
  EXPECT_EQ(board->getSpot(17)->getMyBet(), 0);
  EXPECT_EQ(board->getSpot(17)->getMyChip(), nullptr);
  EXPECT_TRUE(changes.empty());
  // With no chip granted and no stake on the spot there is nothing to drag, so not even a
  // beginning is announced.
  EXPECT_EQ(drags, "");

  // A refused top-up keeps the stake as it was, and still reports it.
  board->placeMyBet(5, 200, false);
  director_.tap(at(board, 5));
  EXPECT_EQ(board->getSpot(5)->getMyBet(), 200);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{5, 200}}));

  allowChips = true;
  // A chip of 0 closes betting. The two requests counted below are the refused ones for spots 17
  // and 5; neither the tap on the closed board nor the one beside it adds a third.
  board->setUserBetAmount(0);
  director_.tap(at(board, 17));
  director_.tap(kAt + Vec2(-30, 100));  // off the board
  EXPECT_EQ(board->getSpot(17)->getMyBet(), 0);
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(RRBoardTest, DragMovesTheWholeStakeWithoutTouchingTheWallet) {
  RRBoard* board = makeBoard(kEuropean);
  // A stake placed this way asks the wallet for nothing and reports no change, which is why the
  // records below hold the drag alone.
  board->placeMyBet(10, 500, false);
  director_.drag(at(board, 10), at(board, 11), 3);
  EXPECT_TRUE(requests.empty());
  // The target is reported before the source, so a listener that adds up stakes sees 500 on both
  // spots for a moment.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{11, 500}, {10, 0}}));
  EXPECT_EQ(board->getSpot(10)->getMyChip(), nullptr);
  EXPECT_EQ(board->getSpot(11)->getMyBet(), 500);
  EXPECT_EQ(drags.front(), 'b');
  EXPECT_EQ(drags.back(), 'e');
  EXPECT_NE(drags.find('m'), std::string::npos);
  EXPECT_FALSE(board->getRemoveBox()->isVisible());
  EXPECT_FALSE(board->isTouching());

  // Across a spot that holds a stake, which keeps its own.
  changes.clear();
  board->placeMyBet(12, 50, false);
  director_.touchDown(at(board, 11));
  director_.touchMove(at(board, 12));
  // While the drag rests on spot 12 the stakes are merged, 50 + 500 = 550. Moving on takes the 500
  // along and leaves the 50, and since changes are reported on release, spot 12 does not appear
  // among them.
  EXPECT_EQ(board->getSpot(12)->getMyBet(), 550);
  director_.touchMove(at(board, 15));
  director_.touchUp(at(board, 15));
  EXPECT_EQ(board->getSpot(12)->getMyBet(), 50);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{15, 500}, {11, 0}}));
}

TEST_F(RRBoardTest, DragOntoTheRemoveBoxGivesTheStakeBack) {
  RRBoard* board = makeBoard(kAmerican);
  board->placeMyBet(SpotTable::kRed, 300, false);
  director_.touchDown(at(board, SpotTable::kRed));
  director_.touchMove(at(board, board->getRemoveSpot()));
  EXPECT_TRUE(board->getRemoveBox()->isVisible());
  EXPECT_TRUE(board->getRemoveLabel()->isVisible());
  director_.touchUp(at(board, board->getRemoveSpot()));
  // The whole stake goes back through the same callback that asks for chips, as a negative amount.
  // The remove box keeps no stake of its own, so the single change is the emptied source.
  EXPECT_EQ(requests, (std::vector<int64_t>{-300}));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{SpotTable::kRed, 0}}));
  EXPECT_EQ(board->getSpot(board->getRemoveSpot())->getMyBet(), 0);
  EXPECT_EQ(board->getSpot(board->getRemoveSpot())->getMyChip(), nullptr);
  EXPECT_EQ(board->getTotalPlacedBet(), 0);
  EXPECT_FALSE(board->getRemoveBox()->isVisible());
}

// A finger still down when betting closes: the chip it paid for is reported at once, and the late
// release changes nothing.
TEST_F(RRBoardTest, ClosingBettingEndsAHeldTouch) {
  RRBoard* board = makeBoard(kEuropean);
  director_.touchDown(at(board, 17));
  director_.touchMove(at(board, 20));
  // Setting the chip to 0 finishes the held touch as a release at spot 20 would: target, then
  // source, then the end of the drag.
  board->setUserBetAmount(0);
  EXPECT_FALSE(board->isTouching());
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{20, 100}, {17, 0}}));
  EXPECT_EQ(drags.back(), 'e');
  director_.touchMove(at(board, 23));
  director_.touchUp(at(board, 23));
  EXPECT_EQ(board->getSpot(20)->getMyBet(), 100);
  EXPECT_EQ(board->getSpot(23)->getMyBet(), 0);
  EXPECT_EQ(changes.size(), 2u);
  // One chip was paid for at touch down; moving it from 17 to 20 and closing the betting cost
  // nothing more.
  EXPECT_EQ(requests, (std::vector<int64_t>{100}));
}

TEST_F(RRBoardTest, OnlyOneTouchIsFollowed) {
  RRBoard* board = makeBoard(kEuropean);
  // The last argument is the finger's id. Finger 1 lands and lifts while finger 0 holds its chip,
  // and its release must not end the drag of finger 0.
  director_.touchDown(at(board, 17), 0);
  director_.touchDown(at(board, 5), 1);
  director_.touchUp(at(board, 5), 1);
  director_.touchUp(at(board, 17), 0);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{17, 100}}));
  EXPECT_EQ(board->getSpot(5)->getMyBet(), 0);
}

TEST_F(RRBoardTest, HighlightsFillTheCoveredCells) {
  RRBoard* board = makeBoard(kAmerican);
  engine::DrawNode* layer = board->getHighlightLayer();
  board->highlightSpot(38);  // 2 (a rectangle), 0 and 00 (pentagons)
  // Counts vertices, three to a triangle: a rectangle takes two triangles and a pentagon three, so
  // 6 + 9 + 9 = 24.
  EXPECT_EQ(layer->getTriangles().size(), 3u * (2 + 3 + 3));
  for (const auto& vertex : layer->getTriangles()) {
    EXPECT_EQ(vertex.color, engine::Color4F(0, 1, 0, 0.5f));
  }
  // The American board's last id is 158, so 159 is the first one out of range.
  board->highlightSpot(159);  // not a spot: the highlight stays
  EXPECT_EQ(layer->getTriangles().size(), 24u);
  board->highlightSpot(17);
  ASSERT_EQ(layer->getTriangles().size(), 6u);
  // Adds to what is lit, 6 + 6 = 12 vertices, whereas highlightSpot() above replaced the 24 with
  // 6.
  board->highlightNumber(36);
  EXPECT_EQ(layer->getTriangles().size(), 12u);
  board->clearHighlight();
  EXPECT_TRUE(layer->getTriangles().empty());
  // The highlight is drawn first, under the lines.
  EXPECT_LT(board->getChildren().getIndex(layer), board->getChildren().getIndex(board->getLineLayer()));
}

TEST_F(RRBoardTest, WinningsAndClearingLosingBets) {
  RRBoard* board = makeBoard(kEuropean);
  board->placeMyBet(17, 100, false);
  board->placeMyBet(SpotTable::kBlack, 50, false);
  board->placeMyBet(SpotTable::kRed, 30, false);
  board->placeMyBet(SpotTable::kLow, 10, false);
  board->placeOtherBet(SpotTable::kRed, 500);
  board->placeOtherBet(200, 500);  // not a spot
  // Returns include the stake: 17 pays 36 x 100, black pays 2 x 50, red loses and low pays 2 x 10,
  // together 3720. The 500 another player has on red is not counted.
  EXPECT_EQ(board->getWinnings(17), 3600 + 100 + 0 + 20);
  std::map<int, uint64_t> bets = {{3, 7}};
  board->loadBets(bets);
  // The map is added to and not emptied first, so the entry for 3 survives. Red shows 30, the
  // player's own stake, without the other player's 500.
  EXPECT_EQ(bets, (std::map<int, uint64_t>{{3, 7}, {17, 100}, {SpotTable::kRed, 30}, {SpotTable::kBlack, 50}, {SpotTable::kLow, 10}}));

  // Taken before the clearing because the spot lets go of its chip at once, while the sprite stays
  // on the board for its flight. After the flight the pointer may dangle, so it is only looked up
  // and not followed.
  engine::Sprite* redChip = board->getSpot(SpotTable::kRed)->getMyChip();
  board->setHole(Vec2(-100, 800));
  // Number 17 is black and low, so 100 + 50 + 10 = 160 stays. The flight takes 1.5 s: at 0.75 s
  // the chip is on its way up to the hole, and at 1.55 s it is gone.
  board->removeBetsExcept(17, 1.5f, true);
  EXPECT_EQ(board->getTotalPlacedBet(), 160);
  EXPECT_EQ(board->getSpot(SpotTable::kRed)->getMyChip(), nullptr);
  EXPECT_EQ(board->getSpot(SpotTable::kRed)->getOtherChip(), nullptr);
  ASSERT_EQ(redChip->getParent(), board);  // flying to the hole
  director_.advance(0.75f);
  EXPECT_GT(redChip->getPosition().y, board->getSpot(SpotTable::kRed)->getOrigin().y);
  director_.advance(0.8f);
  EXPECT_FALSE(board->getChildren().contains(redChip));
  EXPECT_NE(board->getSpot(17)->getMyChip(), nullptr);
  EXPECT_NE(board->getSpot(SpotTable::kBlack)->getMyChip(), nullptr);

  board->placeOtherBet(5, 10);
  // With -1 as the number no bet of the player's wins, so 160 becomes 0. The last argument decides
  // about the others' chips: false leaves the one on spot 5, where true took the one on red above.
  board->removeBetsExcept(-1, -1, false);
  EXPECT_EQ(board->getTotalPlacedBet(), 0);
  EXPECT_EQ(board->getSpot(17)->getMyChip(), nullptr);
  EXPECT_NE(board->getSpot(5)->getOtherChip(), nullptr);
  EXPECT_EQ(board->getSpot(5)->getOtherChip()->getOpacity(), 150);
  board->clearOtherBets();
  EXPECT_EQ(board->getSpot(5)->getOtherChip(), nullptr);
}

}  // namespace
}  // namespace roulette_test
