/*
 * Drives a seat through its public methods in a headless scene and reads back what a player would
 * see: card fans, name, messages, chips, taps and chat. Tests place a seat in the scene, act on it
 * and step the clock by hand, so an animation can be examined before and after it ends. Hands go
 * in and come out as text, with commas between cards and colons between groups. Whether cards are
 * open must be set before the deal, because the deal depends on it.
 */
#include "table/TPSeat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TableViewFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"
#include "table/TPFocusSeat.h"

namespace table_test {
namespace {

class TPSeatTest : public TableViewFixture {
 protected:
  template <typename Seat = TPSeat>
  Seat* addSeat(Seat* seat, engine::Vec2 at = engine::Vec2(500, 400)) {
    EXPECT_NE(seat, nullptr);
    seat->setPosition(at);
    scene()->addChild(seat);
    return seat;
  }
  TPSeat* seat() {
    if (!seat_) seat_ = addSeat(TPSeat::create());
    return seat_;
  }
  // Flattens the groups in hand order, so in "As,Ks,Qs:7h,7d" index 4 is 7d. The pointers are
  // borrowed from the groups: fetch them again after the hand changes.
  std::vector<TPCard*> cards(TPSeat* s) const {
    std::vector<TPCard*> all;
    for (const auto& group : s->getGroups()) {
      for (const auto& card : group) all.push_back(card.get());
    }
    return all;
  }
  // The centre of a card on the screen.
  static engine::Vec2 cardCentre(TPCard* card) {
    // Goes through the card's own transform, since its position marks an anchor near the bottom
    // edge and the card may be tilted.
    return card->convertToWorldSpace(engine::Vec2(card->getContentSize().width / 2, card->getContentSize().height / 2));
  }

  TPSeat* seat_ = nullptr;
};

struct Fan {
  const char* name;
  bool focus;
  bool open;
  std::string hand;  // empty: four closed cards by count
  // Used when hand is empty; otherwise the text decides how many cards there are.
  int count;
  TPCardStyle style;
  engine::Vec2 centre;
  std::vector<float> dx;
  std::vector<float> rotation;
};

TEST_F(TPSeatTest, FansCardsAroundTheirCentre) {
  // Cards close up as the hand grows: closed cards stand 8 apart for three, 5 for six and 3 for
  // nine, and turn 15, 8 and 2 degrees from one to the next. With an even count no card lies on
  // the centre, so six begin at -2.5 * 5 = -12.5.
  const Fan fans[] = {
      {"closed three", false, false, "", 3, TPCardStyle::Small, {120, 30}, {-8, 0, 8}, {-15, 0, 15}},
      {"open three", false, true, "As,Kd,Th", 3, TPCardStyle::Normal, {80, 80}, {-24, 0, 24}, {-15, 0, 15}},
      {"one card", false, false, "", 1, TPCardStyle::Small, {120, 30}, {0}, {0}},
      {"closed six",
       false,
       false,
       "",
       6,
       TPCardStyle::Small,
       {120, 30},
       {-12.5f, -7.5f, -2.5f, 2.5f, 7.5f, 12.5f},
       {-20, -12, -4, 4, 12, 20}},
      {"closed nine",
       false,
       false,
       "",
       9,
       TPCardStyle::Small,
       {120, 30},
       {-12, -9, -6, -3, 0, 3, 6, 9, 12},
       {-8, -6, -4, -2, 0, 2, 4, 6, 8}},
      {"focus open three", true, true, "2c,3c,4c", 3, TPCardStyle::Big, {300, 70}, {-24, 0, 24}, {-15, 0, 15}},
  };
  for (const Fan& fan : fans) {
    SCOPED_TRACE(fan.name);
    TPSeat* s = fan.focus ? addSeat<TPSeat>(TPFocusSeat::create()) : addSeat(TPSeat::create());
    s->sitPlayer("Asha", "guy_1.jpg");
    // Must precede the deal: a count is refused while the seat shows open cards.
    s->setCardsOpen(fan.open);
    fan.hand.empty() ? s->showCards(fan.count) : s->showCards(fan.hand);
    director_.advance(0.5f);
    auto all = cards(s);
    ASSERT_EQ(all.size(), fan.dx.size());
    const float h = TPCard::getSize(fan.style).height;
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i]->getStyle(), fan.style);
      EXPECT_EQ(all[i]->getAnchorPoint(), engine::Vec2(0.5f, 0.01f));
      // The anchor lies at 0.01 of the height, 0.49 of it below the card's middle. A small card 60
      // high centred at y 30 therefore has its position at 30 - 29.4 = 0.6.
      EXPECT_VEC2_NEAR(engine::Vec2(fan.centre.x + fan.dx[i], fan.centre.y - 0.49f * h), all[i]->getPosition(), 0.01f);
      EXPECT_NEAR(all[i]->getRotation(), fan.rotation[i], 0.01f);
      EXPECT_EQ(all[i]->isOpen(), fan.open);
    }
    s->removeFromParent();
  }
}

TEST_F(TPSeatTest, SittingAndOpeningTheSeat) {
  TPSeat* s = seat();
  EXPECT_TRUE(s->isOpen());
  EXPECT_FALSE(s->getAvatar()->isVisible());
  s->sitPlayer("Bartholomew Singh", "guy_2.jpg");
  EXPECT_FALSE(s->isOpen());
  // A name too long for the label is cut to 11 letters and two dots, while getPlayerName keeps it
  // whole.
  EXPECT_EQ(s->getNameLabel()->getString(), "Bartholomew..");
  EXPECT_TRUE(s->getNameLabel()->isVisible());
  EXPECT_EQ(s->getAvatar()->getURL(), "guy_2.jpg");
  EXPECT_EQ(s->getPlayerName(), "Bartholomew Singh");
  s->showCards(3);
  s->showMessage("PLAYING", -1);
  s->startTurn(10, 2);
  s->openSeat();
  EXPECT_TRUE(s->isOpen());
  EXPECT_EQ(s->numCards(), 0);
  EXPECT_EQ(s->getMessage(), "");
  EXPECT_FALSE(s->getStatusBubble()->isVisible());
  EXPECT_EQ(s->getTurnDuration(), 0);
  EXPECT_FALSE(s->getNameLabel()->isVisible());
}

TEST_F(TPSeatTest, LastingMessagesAreRememberedTimedOnesAreNot) {
  TPSeat* s = seat();
  s->showMessage("PACKED", -1);
  director_.advance(30);
  EXPECT_TRUE(s->getStatusBubble()->isVisible());
  EXPECT_EQ(s->getMessage(), "PACKED");
  EXPECT_EQ(s->getStatusLabel()->getString(), "PACKED");

  // A timed message takes the bubble from the lasting one and wipes the remembered text, so
  // "PACKED" does not return afterwards.
  s->showMessage("SHOW", 3);
  EXPECT_EQ(s->getMessage(), "");
  // Read before the clock moves, because by the end the text has slid 20 to the left.
  const float startX = s->getStatusLabel()->getPositionX();
  director_.advance(2.9f);
  EXPECT_TRUE(s->getStatusBubble()->isVisible());
  director_.advance(0.2f);
  EXPECT_FALSE(s->getStatusBubble()->isVisible());
  EXPECT_NEAR(s->getStatusLabel()->getPositionX(), startX - 20, 0.01f);

  s->showMessage("SITTING OUT", 0);
  EXPECT_EQ(s->getMessage(), "SITTING OUT");
  s->hideMessage();
  EXPECT_EQ(s->getMessage(), "");
  EXPECT_FALSE(s->getStatusBubble()->isVisible());
}

TEST_F(TPSeatTest, HandsReadAndWriteInGroupsOfAtMostSix) {
  TPSeat* s = seat();
  s->setCardsOpen(true);
  s->showCards("As,Ks::7h");
  EXPECT_EQ(s->getGroups().size(), 2u);
  EXPECT_EQ(s->spec(), "As,Ks:7h");
  EXPECT_TRUE(cards(s)[0]->isOpen());

  // Eight groups are written but six is the limit: from the seventh on, cards join the sixth
  // group, giving 7h,8h,9h,Tc.
  s->showCards("2h:3h:4h:5h:6h:7h:8h,9h:Tc");
  EXPECT_EQ(s->getGroups().size(), 6u);
  EXPECT_EQ(s->spec(), "2h:3h:4h:5h:6h:7h,8h,9h,Tc");

  s->showCards("");
  EXPECT_EQ(s->numCards(), 0);
  // An empty hand still has one empty group.
  EXPECT_EQ(s->getGroups().size(), 1u);
}

TEST_F(TPSeatTest, ShowingCardsByCountWhileOpenIsRefused) {
  TPSeat* s = seat();
  s->setCardsOpen(true);
  s->showCards("As");
  // A bare count names no faces to show, so the call is logged and the hand stays as it was.
  s->showCards(3);
  EXPECT_TRUE(logged("assertion failed: showCards"));
  EXPECT_EQ(s->spec(), "As");
}

TEST_F(TPSeatTest, GroupingSelectedCards) {
  TPSeat* s = seat();
  std::vector<int> reported;
  s->selectionChangedCallback = [&](int n) { reported.push_back(n); };
  s->setCardsOpen(true);
  s->showCards("As,Ks,Qs:7h,7d");

  s->groupSelected();
  EXPECT_EQ(s->spec(), "As,Ks,Qs:7h,7d");
  EXPECT_TRUE(reported.empty());

  // Picks Ks and 7d from different groups. They leave their groups and form a new last one, in
  // hand order.
  cards(s)[1]->setSelected(true);
  cards(s)[4]->setSelected(true);
  s->groupSelected();
  EXPECT_EQ(s->spec(), "As,Qs:7h:Ks,7d");
  // One report of 0, after the selection is cleared. Selecting through setSelected reports
  // nothing, or more numbers would stand here.
  EXPECT_EQ(reported, std::vector<int>{0});
  EXPECT_EQ(s->countSelected(), 0);

  // Every card selected: the old groups go, one group is left.
  for (TPCard* card : cards(s)) card->setSelected(true);
  s->groupSelected();
  EXPECT_EQ(s->spec(), "As,Qs,7h,Ks,7d");

  // Six groups are already the limit, so a seventh is refused, and the card stays selected.
  s->showCards("2h:3h:4h:5h:6h:7h");
  cards(s)[0]->setSelected(true);
  s->groupSelected();
  EXPECT_EQ(s->spec(), "2h:3h:4h:5h:6h:7h");
  EXPECT_TRUE(cards(s)[0]->isSelected());
}

TEST_F(TPSeatTest, SortPutsWildCardsFirstThenSuitsWithTheAceLeading) {
  TPSeat* s = seat();
  s->setCardsOpen(true);
  s->showCards("9d,Ah,3h,Zz,Kc,5s,2s,As:Td,7z,4d");
  s->sort();
  const std::string sorted = s->spec();
  const auto colon = sorted.find(':');
  EXPECT_EQ(sorted.substr(colon + 1), "7z,4d,Td");
  const std::string first = sorted.substr(0, colon);
  EXPECT_EQ(first.substr(0, 2), "Zz");
  // Skips "Zz,". What follows shows the suit order h, s, c, d and, within a suit, the ace before
  // the low cards: As, 2s, 5s.
  EXPECT_EQ(first.substr(3), "Ah,3h,As,2s,5s,Kc,9d");
}

TEST_F(TPSeatTest, RemovingCardsFliesThemToTheTargetAndDropsThem) {
  TPSeat* s = seat();
  s->setCardsOpen(true);
  s->showCards("As,Ks,Qs");
  director_.advance(0.5f);
  s->removeSelectedCard(engine::Vec2(100, 100), 1, 0.5f);
  EXPECT_EQ(s->numCards(), 3);

  cards(s)[0]->setSelected(true);
  cards(s)[2]->setSelected(true);
  TPCard* last = cards(s)[2];
  // Keeps the card alive for the checks after the seat has let go of it.
  engine::RefPtr<TPCard> watch(last);
  // Two cards are selected and the later one, Qs, goes. It leaves the hand at once, but its node
  // stays a child of the seat until the one-second flight ends.
  s->removeSelectedCard(engine::Vec2(100, 100), 1, 0.5f);
  EXPECT_EQ(s->spec(), "As,Ks");
  // With the anchor in the middle, the card's centre, not its lower edge, lands on the target.
  EXPECT_EQ(last->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
  director_.advance(0.99f);
  EXPECT_EQ(last->getParent(), s);
  director_.advance(0.02f);
  EXPECT_EQ(last->getParent(), nullptr);
  EXPECT_VEC2_NEAR(engine::Vec2(100, 100), s->convertToWorldSpace(last->getPosition()), 0.01f);
  EXPECT_FLOAT_EQ(last->getScale(), 0.5f);
  EXPECT_NEAR(last->getRotation(), 0, 0.001f);

  s->removeAnyCard(engine::Vec2(0, 0), 0.5f, 1);
  s->removeAnyCard(engine::Vec2(0, 0), 0.5f, 1);
  EXPECT_EQ(s->numCards(), 0);
  s->removeAnyCard(engine::Vec2(0, 0), 0.5f, 1);  // an empty hand: nothing happens
  s->removeSelectedCard(engine::Vec2(0, 0), 0.5f, 1);
  EXPECT_EQ(s->numCards(), 0);
  EXPECT_EQ(s->getGroups().size(), 1u);
}

TEST_F(TPSeatTest, RemoveAnyCardReachesEveryCard) {
  std::set<std::string> removed;
  // The card is picked at random, so rounds repeat until each has gone once. If the picks are
  // even, the chance that 40 rounds miss some card is below 4 * 0.75^40, about 0.00004.
  for (int round = 0; round < 40 && removed.size() < 4; ++round) {
    TPSeat* s = seat();
    s->setCardsOpen(true);
    s->showCards("As:Kd,Qh,Jc");
    s->removeAnyCard(engine::Vec2(0, 0), 0.1f, 1);
    for (const char* card : {"As", "Kd", "Qh", "Jc"}) {
      if (s->spec().find(card) == std::string::npos) removed.insert(card);
    }
  }
  EXPECT_EQ(removed.size(), 4u);
}

TEST_F(TPSeatTest, AddingACardOfAnotherStyleFliesItInThenShowsTheSeatsPicture) {
  TPSeat* s = seat();
  s->sitPlayer("Ravi", "guy_3.jpg");
  engine::RefPtr<TPCard> drawn(TPCard::create("9h", TPCardStyle::Normal));
  drawn->open();
  drawn->setPosition(512, 440);
  scene()->addChild(drawn.get());
  s->addCard(drawn.get(), 1);
  ASSERT_EQ(s->numCards(), 1);
  // The hand holds a new card in the seat's style from the start; it stays hidden while the given
  // one flies.
  TPCard* kept = cards(s)[0];
  EXPECT_EQ(kept->getStyle(), TPCardStyle::Small);
  EXPECT_FALSE(kept->isVisible());
  director_.advance(1.0f);
  // The given card lives in the scene, so the seat's fan centre is converted to world coordinates
  // to compare.
  EXPECT_VEC2_NEAR(s->convertToWorldSpace(engine::Vec2(120, 30)), drawn->getPosition(), 0.01f);
  EXPECT_FLOAT_EQ(drawn->getScale(), 40.0f / 85);
  EXPECT_FALSE(drawn->isVisible());
  director_.advance(0.05f);
  EXPECT_TRUE(kept->isVisible());
  // The seat's cards are closed, so the kept card is closed although the given one was open.
  EXPECT_FALSE(kept->isOpen());
  EXPECT_VEC2_NEAR(engine::Vec2(120, 30 - 0.49f * 60), kept->getPosition(), 0.01f);
  EXPECT_EQ(kept->getAnchorPoint(), engine::Vec2(0.5f, 0.01f));
  director_.advance(0.2f);
  EXPECT_EQ(drawn->getParent(), nullptr);

  // The same style: the seat's new picture starts where the given one was.
  engine::RefPtr<TPCard> same(TPCard::create("Ah", TPCardStyle::Small));
  same->setPosition(300, 300);
  scene()->addChild(same.get());
  s->addCard(same.get(), 0.5f);
  EXPECT_EQ(same->getParent(), nullptr);
  ASSERT_EQ(s->numCards(), 2);
  TPCard* moved = cards(s)[1];
  // Measured before any time passes. (20, 30) is the middle of a 40 by 60 small card.
  EXPECT_VEC2_NEAR(engine::Vec2(300, 300), moved->convertToWorldSpace(engine::Vec2(20, 30)), 0.01f);
}

TEST_F(TPSeatTest, ChipCounterLayoutsAndWideAmounts) {
  TPSeat* s = seat();
  s->setChips(5'000'000'000LL);
  EXPECT_EQ(s->getChips(), 5'000'000'000LL);
  s->setChipsLayout(TPChipsLayout::Large);
  EXPECT_EQ(s->getChipsLabel()->getString(), "500Cr");
  EXPECT_EQ(s->getChipsBackground()->getParent(), s);
  engine::Rect box = s->getChipsBackground()->getBoundingBox();
  EXPECT_VEC2_NEAR(engine::Vec2(80, 10),
                   engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height), 0.01f);

  s->setChipsLayout(TPChipsLayout::Inside);
  // Inside hangs the counter on the avatar, so its box is now in the avatar's coordinates, not the
  // seat's.
  EXPECT_EQ(s->getChipsBackground()->getParent(), s->getAvatar());
  EXPECT_EQ(s->getChipsBackground()->getOpacity(), 200);
  box = s->getChipsBackground()->getBoundingBox();
  EXPECT_VEC2_NEAR(engine::Vec2(80, 0), engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y), 0.01f);
  // The avatar's frame crosses the counter's lower half: the counter is drawn over it, not under.
  ASSERT_NE(s->getAvatar()->getOverlay(), nullptr);
  EXPECT_GT(s->getChipsBackground()->getLocalZOrder(), s->getAvatar()->getOverlay()->getLocalZOrder());

  s->setChipsVisible(false);
  s->setChipsLayout(TPChipsLayout::Plain);
  EXPECT_FALSE(s->getChipsBackground()->isVisible());
  s->setChips(-2500);
  EXPECT_EQ(s->getChipsLabel()->getString(), "-2.5K");
}

TEST_F(TPSeatTest, TapsOnCardsAreReportedOnlyWhenAllowed) {
  TPSeat* s = seat();  // centre (500, 400); closed cards around (120, 30) of the seat
  int taps = 0;
  s->cardsTappedCallback = [&] { ++taps; };
  s->showCards(3);
  director_.advance(0.5f);
  const engine::Vec2 onCards = cardCentre(cards(s)[1]);
  director_.tap(onCards);
  EXPECT_EQ(taps, 0);
  s->setAllowClicksOnCards(true);
  director_.tap(onCards);
  director_.tap(onCards + engine::Vec2(200, 0));
  director_.drag(onCards, onCards + engine::Vec2(200, 0));
  EXPECT_EQ(taps, 1);
}

TEST_F(TPSeatTest, ChatBubbleGrowsWaitsShrinksAndKeepsItsFirstSide) {
  TPSeat* s = seat();
  s->sitPlayer("Ravi", "guy_3.jpg");
  s->showChatMessage("Hello", true, 2);
  engine::Sprite* bubble = s->getChatBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->getAnchorPoint(), engine::Vec2(0.8333f, 0));
  EXPECT_VEC2_NEAR(engine::Vec2(50, 80), bubble->getPosition(), 0.01f);
  EXPECT_EQ(s->getChatLabel()->getString(), "Hello");
  EXPECT_LE(s->getChatLabel()->getContentSize().width * s->getChatLabel()->getScale(), 106.01f);
  director_.advance(0.3f);
  EXPECT_FLOAT_EQ(bubble->getScale(), 1);
  // Grown within 0.3 seconds, the bubble waits the 2 asked for, then shrinks: visible at 2.3, gone
  // by 2.65.
  director_.advance(2.0f);
  EXPECT_TRUE(bubble->isVisible());
  director_.advance(0.35f);
  EXPECT_FALSE(bubble->isVisible());

  // Asks for the other side, yet the same bubble is used again and keeps the anchor from its first
  // use.
  s->showChatMessage("Bye", false, 1);
  EXPECT_EQ(s->getChatBubble(), bubble);
  EXPECT_EQ(bubble->getAnchorPoint(), engine::Vec2(0.8333f, 0));
  EXPECT_TRUE(bubble->isVisible());
}

TEST_F(TPSeatTest, WinnerSparkleStopsAfterItsTimeAndTickingFollowsTheSwitch) {
  TPSeat* s = seat();
  s->showWinner(2);
  EXPECT_TRUE(s->getWinnerEffect()->isActive());
  director_.advance(2.05f);
  EXPECT_FALSE(s->getWinnerEffect()->isActive());

  s->setPlayTickTick(true);
  EXPECT_EQ(s->getAvatar()->getTickSound(), "table/sound/tick.mp3");
  s->setPlayTickTick(false);
  EXPECT_EQ(s->getAvatar()->getTickSound(), "");
}

TEST_F(TPSeatTest, OpacityReachesTheCardsAndTheSeatParts) {
  TPSeat* s = seat();
  s->sitPlayer("Ravi", "guy_3.jpg");
  s->setChipsLayout(TPChipsLayout::Plain);
  s->showCards(2);
  s->setOpacity(150);
  // The vector gives the mixed node pointers one common type, which a bare braced list could not
  // deduce.
  for (engine::Node* node :
       std::vector<engine::Node*>{s->getAvatar(), s->getNameLabel(), s->getEmptySeat(), s->getStatusBubble(),
                                  s->getChipsBackground(), s->getChipsLabel(), cards(s)[0], cards(s)[1]}) {
    EXPECT_EQ(node->getOpacity(), 150);
  }
}

TEST_F(TPSeatTest, FocusSeatSlidesItsAvatarAsideWhileHoldingCards) {
  auto* s = addSeat<TPFocusSeat>(TPFocusSeat::create());
  EXPECT_EQ(s->getContentSize(), engine::Size(400, 160));
  EXPECT_EQ(s->getAvatar()->getPosition(), engine::Vec2(200, 80));
  s->sitPlayer("Me", "guy_1.jpg");
  s->showCards(3);
  director_.advance(0.5f);
  // The avatar moves from the middle, 200 of 400, to x 80 while there are cards, and returns when
  // they go.
  EXPECT_VEC2_NEAR(engine::Vec2(80, 80), s->getAvatar()->getPosition(), 0.01f);
  s->removeCards();
  director_.advance(0.5f);
  EXPECT_VEC2_NEAR(engine::Vec2(200, 80), s->getAvatar()->getPosition(), 0.01f);
}

}  // namespace
}  // namespace table_test
