/*
 * Exercises a lobby card from its packet to its behaviour: layout, visibility, ordering, press
 * feedback and the action behind a click. A card begins as a LobbyPacket2::Card message,
 * OBCardNode::create turns it into a node, and setUnitSize gives it real dimensions, so geometry
 * is read after that call. Element nodes are looked up by passing nodeFor an element of the
 * message that getCard returns, because building the card writes node indices into that message.
 * Wallet, key-value store, device and dialogs come from the inherited fixture; the tests change
 * them and then ask the card what it does.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "lobby/LoadingLayer.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/OBCardNode.h"
#include "lobby/SearchTableLayer.h"

namespace lobby_test {
namespace {

using Element = LobbyPacket2::CardElement;

class OBCardNodeTest : public LobbyFixture {
 protected:
  // A card whose root is the given element, added to the running scene.
  OBCardNode* cardWithRoot(const Element& root, int xSpan = 1, int ySpan = 1) {
    // With the default spans of one, both sides of the card equal the unit passed to setUnitSize,
    // which keeps the expected numbers in the layout tests simple.
    LobbyPacket2::Card card = makeCard(LobbyPacket2::GAME, LobbyPacket2::VIDEOPOKER, xSpan, ySpan);
    *card.mutable_root() = root;
    // The local message ends with this method, so callers must reach elements through getCard() on
    // the returned node and not through the element they passed in.
    OBCardNode* node = OBCardNode::create(card);
    director_.director()->getRunningScene()->addChild(node);
    return node;
  }
  // The height means a share of the available space when percent is true and plain units when it
  // is false; patch(50, false) is 50 units high, whereas patch(100, true) takes what its parent
  // has left.
  static Element patch(int height, bool percent) {
    Element e;
    // A nine-patch can stretch to whatever box the layout gives it, so its content size shows the
    // computed box directly, without any scaling to undo.
    e.set_type(LobbyPacket2::IMAGE_NINE_PATCH);
    e.set_image("patch.png");
    e.mutable_nine_patch()->set_x(2);
    e.mutable_nine_patch()->set_y(2);
    e.mutable_nine_patch()->set_width(4);
    e.mutable_nine_patch()->set_height(4);
    e.set_height(height);
    e.set_height_in_percent(percent);
    return e;
  }
  // The type selects the text style, and with it how far the label is lowered from the centre.
  static Element text(LobbyPacket2::LayoutType type, const std::string& words) {
    Element e;
    e.set_type(type);
    e.set_text(words);
    return e;
  }
};

// Checks the span arithmetic: the gutter counts twice between neighbouring units, so two spans
// give 2 * 200 + 2 * 10 = 420, while one span stays at 200 with no gutter added.
TEST_F(OBCardNodeTest, SizesFromSpansUnitAndGutterWithTheBackgroundOverhanging) {
  struct Case {
    int x, y;
    float width, height;
  };
  for (const Case& c : {Case{2, 1, 420, 200}, Case{1, 1, 200, 200}, Case{1, 2, 200, 420}}) {
    OBCardNode* card = OBCardNode::create(makeCard(LobbyPacket2::GAME, LobbyPacket2::SLOTS, c.x, c.y));
    ASSERT_TRUE(card);
    card->setUnitSize(200, 10);
    EXPECT_EQ(card->getContentSize(), engine::Size(c.width, c.height)) << c.x << "x" << c.y;
    // The background is one gutter larger than the card in each direction. Its left and top edges
    // line up with the card, so the extra 10 lies past the right edge and below y = 0.
    const engine::Rect background = card->getBackground()->getBoundingBox();
    EXPECT_EQ(background.size, engine::Size(c.width + 10, c.height + 10));
    EXPECT_FLOAT_EQ(background.getMinX(), 0);
    EXPECT_FLOAT_EQ(background.getMaxY(), c.height) << "overhangs to the right and below";
  }
  OBCardNode* card = OBCardNode::create(makeCard(LobbyPacket2::GAME, LobbyPacket2::SLOTS));
  card->setUnitSize(200, 10);
  // A deliberately wrong size acts as a marker: if the second setUnitSize with the same values
  // laid the card out again, the background would go back to 210 x 210.
  card->getBackground()->setContentSize(engine::Size(1, 1));
  card->setUnitSize(200, 10);
  EXPECT_EQ(card->getBackground()->getContentSize(), engine::Size(1, 1)) << "the same unit lays out nothing";
  EXPECT_EQ(card->getName(), "card_game_slots");
}

// Covers the box rules one at a time: padding on a frame, stacking and sharing in a row, and
// margins on a leaf.
TEST_F(OBCardNodeTest, FramesFillRowsStackAndShareWhatIsLeftMarginsShrinkTheBox) {
  // A root frame with default fields (100 % wide, height 0) lets its picture fill the card.
  Element frame;
  frame.set_type(LobbyPacket2::FRAME);
  // A single padding value applies to all four sides, so the 200-unit card leaves 200 - 2 * 6 =
  // 188 for the picture, still centred at 100.
  frame.add_padding(6);
  *frame.add_child() = patch(100, true);
  OBCardNode* filled = cardWithRoot(frame);
  filled->setUnitSize(200, 10);
  engine::Node* picture = filled->nodeFor(filled->getCard().root().child(0));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->getContentSize(), engine::Size(188, 188));
  EXPECT_FLOAT_EQ(picture->getBoundingBox().getMidX(), 100);
  EXPECT_FLOAT_EQ(picture->getBoundingBox().getMidY(), 100);

  // A 250-unit row: a fixed 50 at the bottom, two 100 % children sharing the remaining 200.
  Element row;
  row.set_type(LobbyPacket2::ROW);
  row.set_height(250);
  row.set_height_in_percent(false);
  *row.add_child() = patch(50, false);
  *row.add_child() = patch(100, true);
  *row.add_child() = patch(100, true);
  OBCardNode* stacked = cardWithRoot(row);
  stacked->setUnitSize(300, 10);
  // The 250-unit row is centred in the 300-unit card and so spans 25 to 275. Children stack
  // upwards in order: 25 to 75 (middle 50), 75 to 175 (middle 125) and 175 to 275 (middle 225).
  const float expectedMid[] = {50, 125, 225};
  const float expectedHeight[] = {50, 100, 100};
  for (int i = 0; i < 3; ++i) {
    engine::Node* node = stacked->nodeFor(stacked->getCard().root().child(i));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getContentSize(), engine::Size(300, expectedHeight[i])) << i;
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMidY(), expectedMid[i]) << i;
  }

  // Margin [10, 20] on a 100 x 100 box: 60 x 80 inside, centred.
  Element margined = patch(100, true);
  // With two values the first is the vertical margin and the second the horizontal one: the height
  // becomes 100 - 2 * 10 = 80 and the width 100 - 2 * 20 = 60. Swapping them would swap the
  // expected sides.
  margined.add_margin(10);
  margined.add_margin(20);
  OBCardNode* inset = cardWithRoot(margined);
  inset->setUnitSize(100, 10);
  engine::Node* box = inset->nodeFor(inset->getCard().root());
  EXPECT_EQ(box->getContentSize(), engine::Size(60, 80));
  EXPECT_FLOAT_EQ(box->getBoundingBox().getMidX(), 50);
}

// A label wider than its box is scaled down until it fits exactly, while one that already fits
// keeps scale 1 and is not enlarged to fill the space.
TEST_F(OBCardNodeTest, TextLeavesShrinkToFitNeverGrowAndSitBelowTheCentre) {
  Element frame;
  frame.set_type(LobbyPacket2::FRAME);
  *frame.add_child() = text(LobbyPacket2::TEXT_DIN_80, "A TITLE FAR TOO WIDE FOR ITS CARD");
  *frame.add_child() = text(LobbyPacket2::TEXT_DIN_32, "HI");
  OBCardNode* card = cardWithRoot(frame);
  card->setUnitSize(200, 10);
  engine::Node* wide = card->nodeFor(card->getCard().root().child(0));
  engine::Node* small = card->nodeFor(card->getCard().root().child(1));
  ASSERT_TRUE(wide && small);
  EXPECT_LT(wide->getScale(), 1);
  EXPECT_NEAR(wide->getBoundingBox().size.width, 200, 0.01);
  // The drop below the centre at 100 depends on the text style, 10 units for TEXT_DIN_80 and 3 for
  // TEXT_DIN_32. It is in card units and is not reduced by the label's own scale.
  EXPECT_NEAR(wide->getBoundingBox().getMidY(), 100 - 10, 0.01);
  EXPECT_FLOAT_EQ(small->getScale(), 1);
  EXPECT_NEAR(small->getBoundingBox().getMidX(), 100, 0.01);
  EXPECT_NEAR(small->getBoundingBox().getMidY(), 100 - 3, 0.01);
}

TEST_F(OBCardNodeTest, BuildingTintsAndFadesNodesAndSkipsWhatCannotBeLoaded) {
  Element frame;
  frame.set_type(LobbyPacket2::FRAME);
  Element missing;
  missing.set_type(LobbyPacket2::IMAGE_CENTER);
  missing.set_image("no_such_frame.png");
  *frame.add_child() = missing;
  Element tinted = text(LobbyPacket2::TEXT_AERO_30, "GO");
  tinted.mutable_color()->set_r(10);
  tinted.mutable_color()->set_g(20);
  tinted.mutable_color()->set_b(30);
  // Opacity ends up in one byte, so a value over 255 wraps instead of being clamped: 300 becomes
  // 300 - 256 = 44.
  tinted.set_opacity(300);
  tinted.set_user_index(99);  // the server's value is overwritten
  *frame.add_child() = tinted;
  OBCardNode* card = cardWithRoot(frame);
  card->setUnitSize(200, 10);  // the layout copes with the element that has no node

  // Only the label counts. The frame is a pure layout container, and the picture that cannot be
  // loaded gets no node.
  EXPECT_EQ(card->elementNodeCount(), 1u);
  EXPECT_FALSE(card->nodeFor(card->getCard().root().child(0)));
  EXPECT_FALSE(card->getCard().root().child(0).has_user_index());
  // The index counts nodes that were built, not positions among the children: the label is the
  // second child but the first node, hence 0. The skipped picture has no index at all, which is
  // how nodeFor can tell that it has no node.
  EXPECT_EQ(card->getCard().root().child(1).user_index(), 0);
  engine::Node* label = card->nodeFor(card->getCard().root().child(1));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getColor(), engine::Color3B(10, 20, 30));
  EXPECT_EQ(label->getOpacity(), 300 % 256);
  EXPECT_EQ(card->getChildren().at(0), card->getBackground()) << "the background is drawn first";
}

// Both coin limits are inclusive, and a limit that is not set does not restrict anything. The
// score is the squared distance between the wallet and the card's rank_coin.
TEST_F(OBCardNodeTest, FiltersDecideVisibilityAndRankCoinTheOrder) {
  struct Case {
    const char* what;
    double coins;
    int min, max;  // -1: absent
    bool shown;
  };
  const Case cases[] = {{"no filter values", 10, -1, -1, true}, {"below the minimum", 99, 100, -1, false},
                        {"at the minimum", 100, 100, -1, true}, {"above the maximum", 201, -1, 200, false},
                        {"at the maximum", 200, -1, 200, true}};
  for (const Case& c : cases) {
    setCoins(c.coins);
    LobbyPacket2::Card card = makeCard(LobbyPacket2::GAME, LobbyPacket2::SLOTS);
    auto* filter = card.mutable_filter();
    // The field is set only for a real limit, because a -1 written into the filter would test a
    // present value instead of an absent one.
    if (c.min >= 0) filter->set_show_min_coins(c.min);
    if (c.max >= 0) filter->set_show_max_coins(c.max);
    EXPECT_EQ(OBCardNode::create(card)->shouldShow(), c.shown) << c.what;
  }

  LobbyPacket2::Card ranked = makeCard(LobbyPacket2::GAME, LobbyPacket2::SLOTS);
  ranked.mutable_filter()->set_rank_coin(5000);
  OBCardNode* node = OBCardNode::create(ranked);
  setCoins(4000);
  // The node reads the wallet on each call, so one node can be scored at several balances. At 4000
  // the distance to 5000 is 1000, giving 1e6, and 6000 lies equally far on the other side.
  const double below = node->score();
  setCoins(6000);
  EXPECT_DOUBLE_EQ(node->score(), below);
  EXPECT_DOUBLE_EQ(below, 1e6);
  setCoins(0);
  // An empty wallet gives 5000 * 5000 = 25e6; an unsigned subtraction would wrap round to a huge
  // number here.
  EXPECT_DOUBLE_EQ(node->score(), 25e6) << "the difference is signed";
  // A card without rank_coin scores -1, which no squared distance can equal, so unranked cards
  // stay distinguishable.
  EXPECT_DOUBLE_EQ(OBCardNode::create(makeCard(LobbyPacket2::GAME, LobbyPacket2::SLOTS))->score(), -1);

  // Rating and the social login hide their cards once done.
  OBCardNode* rate = OBCardNode::create(makeCard(LobbyPacket2::RATE, LobbyPacket2::SLOTS));
  EXPECT_TRUE(rate->shouldShow());
  // The same node changes its answer once the flag is stored, so visibility is worked out on each
  // call and not fixed at creation.
  store_.setBoolForKey("rating_done", true);
  EXPECT_FALSE(rate->shouldShow());
  OBCardNode* social = OBCardNode::create(makeCard(LobbyPacket2::FACEBOOK, LobbyPacket2::SLOTS));
  EXPECT_TRUE(social->shouldShow());
  logIn();
  store_.setStringForKey("quorvin_fbid", "100000000000001");
  EXPECT_FALSE(social->shouldShow());
}

// Drives the touch handlers directly and moves the clock by hand. Cancelling and releasing both
// restore full opacity at once, but only a release plays the click and runs the action.
TEST_F(OBCardNodeTest, PressFadesAfterADelayReleaseRestoresClicksAndRunsTheAction) {
  LobbyPacket2::Card app = makeCard(LobbyPacket2::APP, LobbyPacket2::SLOTS);
  app.mutable_action()->set_android_package("com.example.other");
  OBCardNode* card = OBCardNode::create(app);
  director_.director()->getRunningScene()->addChild(card);

  card->touchDown(engine::Vec2(5, 5));
  director_.advance(0.1f);
  EXPECT_EQ(card->getOpacity(), 255) << "nothing during the first 0.1 s";
  director_.advance(0.1f);
  EXPECT_EQ(card->getOpacity(), 100);
  card->touchCancelled();
  EXPECT_EQ(card->getOpacity(), 255);
  EXPECT_TRUE(device_.openedUrls.empty());

  card->touchDown(engine::Vec2(5, 5));
  // Released at 0.15 s, after the delay but before the fade has finished. If the fade were still
  // running, the later 0.2 s would take the opacity down to 100.
  director_.advance(0.15f);
  card->touchUp(engine::Vec2(5, 5));
  EXPECT_EQ(card->getOpacity(), 255);
  director_.advance(0.2f);
  EXPECT_EQ(card->getOpacity(), 255) << "the fade stopped";
  EXPECT_TRUE(played("sound/click_soft.mp3"));
  EXPECT_EQ(device_.openedUrls, std::vector<std::string>{"market://details?id=com.example.other"});
}

// The minimum is inclusive: 99 coins against 100 bring up the purchase dialog, and exactly 100
// starts the game.
TEST_F(OBCardNodeTest, GameCardsCheckTheWalletThenOpenTheLaunchFlow) {
  LobbyPacket2::Card card = makeCard(LobbyPacket2::GAME, LobbyPacket2::VIDEOPOKER);
  card.mutable_action()->set_min_coins(100);
  setCoins(99);
  OBCardNode::create(card)->doAction();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text,
            "You don't have enough coins to play this game. Buy some now or wait for bonus.");
  // The literal is split because a hex escape takes in all the hex digits that follow. Written in
  // one piece, "\x02C" would be read as the single character 0x2C, a comma, and the C of Coins
  // would be lost.
  EXPECT_EQ(dialogs_.shown[0].title, std::string("Buy \x02") + "Coins");
  // The loading screen is looked for after a frame in both halves, so its absence here means the
  // launch was refused and not merely that it had yet to appear.
  nextFrame();
  EXPECT_FALSE(find<LoadingLayer>());

  setCoins(100);
  OBCardNode::create(card)->doAction();
  nextFrame();
  LoadingLayer* loading = find<LoadingLayer>();
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->getAction().game(), LobbyPacket2::VIDEOPOKER);
}

// The dialog is added as a child of the lobby given through setLobby, so a card without one has
// nowhere to open it and its action does nothing.
TEST_F(OBCardNodeTest, FindATableCardsOpenTheDialogOnTheirLobbyOnly) {
  LobbyPacket2::Card card = makeCard(LobbyPacket2::FILTER_GAME, LobbyPacket2::RUMMY);
  auto* action = card.mutable_action();
  action->set_filter_key("pv");
  for (uint64_t v : {1u, 5u, 10u}) action->add_filter_value(v);
  action->set_filter_multiplier(80);

  OBCardNode* alone = OBCardNode::create(card);
  alone->doAction();  // no lobby: nothing
  EXPECT_FALSE(find<SearchTableLayer>());

  MainMenuLayer* lobby = MainMenuLayer::create({});
  director_.director()->getRunningScene()->addChild(lobby);
  OBCardNode* node = OBCardNode::create(card);
  node->setLobby(lobby);
  node->doAction();
  SearchTableLayer* search = find<SearchTableLayer>();
  ASSERT_TRUE(search);
  EXPECT_EQ(search->getParent(), lobby);
  EXPECT_EQ(search->getLocalZOrder(), 100);
  EXPECT_EQ(search->getBootKey(), "pv");
  // The filter values become the slider's options in the order they were added to the action.
  EXPECT_EQ(search->getOptions(), (std::vector<long>{1, 5, 10}));
  EXPECT_EQ(search->getMultiplier(), 80);
}

TEST_F(OBCardNodeTest, GameTypesHaveTheirNameStrings) {
  // Types without a name of their own, and numbers outside the enum such as 77, fall back to
  // "none".
  const std::pair<LobbyPacket2::GameType, const char*> names[] = {
      {LobbyPacket2::TEENPATTI, "teenpatti"},          {LobbyPacket2::RUMMY, "rummy"},
      {LobbyPacket2::VIDEOPOKER, "videopoker"},        {LobbyPacket2::ROULETTE, "roulette"},
      {LobbyPacket2::SOLITAIRE, "none"},               {LobbyPacket2::SLOTS, "slots"},
      {LobbyPacket2::ZARNIK_CASINO, "zarnik_casino"}, {LobbyPacket2::MORE_GAMES, "none"},
      {static_cast<LobbyPacket2::GameType>(77), "none"}};
  for (const auto& [game, name] : names) EXPECT_EQ(OBCardNode::gameTypeInString(game), name) << game;
}

}  // namespace
}  // namespace lobby_test
