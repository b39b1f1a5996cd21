/*
 * Checks a rummy result view inside a running scene: which card size it picks, how it lays out and
 * frames groups, and when it reveals them. A test makes a view, passes setResult a hand split into
 * groups by colons with a parallel list of tags, and then calls show. setResult leaves the cards
 * hidden; show places and opens them, at once with zero times or step by step as the director's
 * clock is advanced. A message takes the place of the hand and its groups.
 */
#include "rummy/RummyResult.h"

#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "tests/Classes/rummy/RummyFixture.h"

namespace {

class RummyResultTest : public rummy_test::RummyFixture {
 protected:
  // ASSERT_NE needs a function returning void, so a null view is only recorded as a failure here
  // and still returned.
  RummyResult* make(float width) {
    RummyResult* view = RummyResult::create(width);
    EXPECT_NE(view, nullptr);
    if (view) scene_->addChild(view);
    return view;
  }
};

TEST_F(RummyResultTest, ChoosesTheLargestCardStyleEightCardsWideFit) {
  struct Case {
    float width;
    TPCardStyle style;
    float viewWidth;
  };
  // Eight card widths: small 320, normal 680, big 976.
  for (const Case& c :
       {Case{1200, TPCardStyle::Big, 976}, Case{984, TPCardStyle::Big, 976}, Case{700, TPCardStyle::Big, 700},
        Case{680, TPCardStyle::Normal, 680}, Case{500, TPCardStyle::Normal, 500}, Case{300, TPCardStyle::Small, 300}}) {
    // Cards shrink to the asked width but do not grow. 700 lies between 680 and 976, so big cards
    // shrink to 700; 680 is met exactly by normal ones; 1200 stops at the big style's 976.
    RummyResult* view = make(c.width);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getCardStyle(), c.style) << c.width;
    EXPECT_FLOAT_EQ(view->getContentSize().width, c.viewWidth) << c.width;
    // An eighth of the view is one card even after shrinking: 700 gives cards 87.5 wide.
    EXPECT_FLOAT_EQ(view->getCardSize().width * 8, c.viewWidth) << c.width;
    EXPECT_FLOAT_EQ(view->getContentSize().height, view->getCardSize().height);
  }
}

TEST_F(RummyResultTest, LabelsEachGroupAndFramesItInTheColourOfItsTag) {
  RummyResult* view = make(984);
  view->setResult("Ah,2h,3h:5s,6s,Zz,8s:9d,9c,9h:Kd,Kc,Qs:4c,4d,4h", "run:set:pure_run:invalid:lucky");
  view->show(0, 0);
  ASSERT_EQ(view->getGroupCount(), 5u);
  const char* texts[] = {"RUN", "SET", "PURE RUN", "INVALID", "lucky"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(view->getTagLabel(i)->getString(), texts[i]);
    EXPECT_TRUE(view->getTagLabel(i)->isVisible());
    // Only the "invalid" tag turns the frame red. A tag with no text of its own, such as "lucky",
    // is shown as written and framed in green.
    bool red = i == 3;
    EXPECT_EQ(view->getRedGlow(i)->isVisible(), red) << i;
    EXPECT_EQ(view->getGreenGlow(i)->isVisible(), !red) << i;
    for (const auto& card : view->getCards(i)) EXPECT_TRUE(card->isOpen());
  }
  EXPECT_EQ(view->getCards(1).size(), 4u);
  // The glow is as wide as its overlapping cards plus 20 on each side.
  const float w = view->getCardSize().width;
  // Four cards take one full width and three steps of 0.33. With w = 976 / 8 = 122 that is 122 +
  // 120.78 + 40 = 282.78.
  EXPECT_FLOAT_EQ(view->getGreenGlow(1)->getContentSize().width, w + 3 * 0.33f * w + 40);
}

TEST_F(RummyResultTest, ThirteenCardsInFourGroupsFitAViewEightCardsWide) {
  RummyResult* view = make(984);
  view->setResult("Ah,2h,3h:5s,6s,7s,8s:9d,9c,9h:Kd,Kc,Ks", "pure_run:pure_run:set:set");
  view->show(0, 0);
  const float w = view->getCardSize().width;
  // 4.8 + 3 card widths are more than the 7 left by half a card each side: no centring.
  float x = w / 2;
  for (size_t g = 0; g < 4; ++g) {
    const auto& cards = view->getCards(g);
    for (size_t k = 0; k < cards.size(); ++k) EXPECT_NEAR(cards[k]->getPositionX(), x + k * 0.33f * w, 0.01f);
    float last = x + (cards.size() - 1) * 0.33f * w;
    EXPECT_NEAR(view->getTagLabel(g)->getPositionX(), (x + last) / 2, 0.01f);
    // The next group starts a full card width after the last card's centre. With w = 122 the first
    // group sits at 61, 101.26 and 141.52, and the second begins at 263.52.
    x = last + w;
  }
  const float rightEdge = view->getCards(3).back()->getPositionX() + w / 2;
  EXPECT_LE(rightEdge, view->getContentSize().width);
}

TEST_F(RummyResultTest, AnOverlongHandShowsItsFirstFourteenCards) {
  RummyResult* view = make(984);
  // Counted before setResult, so labels and glows that already exist cancel out and the difference
  // is the cards alone.
  const size_t children = view->getChildrenCount();
  std::string hand = "Ah,2h,3h,4h,5h,6h,7h,8h,9h,Th:Jh,Qh,Kh,As,2s,3s,4s:5s";
  for (int i = 0; i < 2000; ++i) hand += ",5s";
  view->setResult(hand, "run:run:set");
  // The first group uses ten of the fourteen places and the second the other four, so the third
  // gets no card and is not counted as a group.
  ASSERT_EQ(view->getGroupCount(), 2u);
  EXPECT_EQ(view->getCards(0).size(), 10u);
  EXPECT_EQ(view->getCards(1).size(), 4u);
  EXPECT_EQ(view->getChildrenCount(), children + 14);
}

TEST_F(RummyResultTest, CardsFlyFaceDownAndGroupsAreRevealedInTurn) {
  RummyResult* view = make(984);
  view->setResult("Ah,2h,3h:5s,6s,7s", "pure_run:invalid");
  for (size_t g = 0; g < 2; ++g)
    for (const auto& card : view->getCards(g)) EXPECT_FALSE(card->isVisible());
  view->show(0.5f, 1);
  TPCard* first = view->getCards(0)[0].get();
  EXPECT_NEAR(first->getPositionX(), view->getContentSize().width / 2, 0.01f);
  EXPECT_FALSE(first->isOpen());
  // The two steps sample the reveal at 0.55 s, when only the first group is open, and at 1.05 s,
  // when the second is too. Changing the times given to show means choosing these steps again.
  director_.advance(0.55f);
  EXPECT_TRUE(view->getTagLabel(0)->isVisible());
  EXPECT_TRUE(view->getGreenGlow(0)->isVisible());
  EXPECT_TRUE(first->isOpen());
  EXPECT_FALSE(view->getTagLabel(1)->isVisible()) << "the second group waits stagger / 2 more";
  EXPECT_FALSE(view->getCards(1)[0]->isOpen());
  director_.advance(0.5f);
  EXPECT_TRUE(view->getRedGlow(1)->isVisible());
  EXPECT_FALSE(view->getGreenGlow(1)->isVisible());
}

TEST_F(RummyResultTest, EmptyGroupsAreSkippedWithTheirTagsAndAMessageReplacesTheHand) {
  RummyResult* view = make(984);
  // Tags are matched to groups before the empty ones go: "set" leaves with the second group and
  // "invalid" with the trailing one, so "run" labels the second group that remains.
  view->setResult("Ah,2h,3h::5s,6s,7s:", "pure_run:set:run:invalid");
  view->show(0, 0);
  ASSERT_EQ(view->getGroupCount(), 2u);
  EXPECT_EQ(view->getTagLabel(1)->getString(), "RUN");
  size_t children = view->getChildrenCount();
  view->setMessage("DROPPED");
  view->show(0, 0);
  EXPECT_EQ(view->getChildrenCount(), children - 6) << "the six cards are gone";
  EXPECT_EQ(view->getGroupCount(), 0u);
  EXPECT_TRUE(view->getMessageLabel()->isVisible());
  EXPECT_EQ(view->getMessageLabel()->getString(), "DROPPED");
  // Runs to kMaxGroups because getGroupCount is now 0 and would leave nothing to check.
  for (size_t i = 0; i < RummyResult::kMaxGroups; ++i) {
    EXPECT_FALSE(view->getTagLabel(i)->isVisible());
    EXPECT_FALSE(view->getGreenGlow(i)->isVisible());
  }
}

}  // namespace
