/*
 * Runs the engine's actions on nodes in a headless scene and reads the nodes back after a known
 * amount of time. Time moves only when a test steps the director, in practice through run(), so
 * every expected value belongs to an exact frame. Two parameterized suites cover the plain
 * interval actions and the easing curves; the remaining tests cover composition, stopping,
 * removal, repetition and the bookkeeping of running actions. Callbacks report through the
 * fixture's log, whose order shows what ran and when.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ProgressTarget.h"
#include "engine/actions/ProgressTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/TintTo.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
namespace {

// A node with a percentage, so that progress actions have a target. It is used through Node*,
// which is why the helpers cast back to this type.
class ProgressNode : public Node, public ProgressTarget {
 public:
  float getPercentage() const override { return percentage_; }
  void setPercentage(float percentage) override { percentage_ = percentage; }

 private:
  float percentage_ = 0;
};

// Each test gets its own director and running scene. Nodes have to be in that scene for their
// actions to advance.
class ActionsTest : public ::testing::Test {
 protected:
  // The scene holds the node from here on, so the raw pointer stays usable for as long as the node
  // remains a child. A test that removes it must retain it first.
  Node* addNode() {
    Node* node = Node::create();
    scene->addChild(node);
    return node;
  }
  // Frames of 0.05 s.
  void run(double seconds) {
    // Rounds to whole frames instead of truncating: 0.95 x 20 may come out just under 19 in
    // floating point, and truncation would then lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 20)); ++i) headless.step(0.05f);
  }

  // Declared before the director so that it is destroyed after it, as pending callbacks refer to
  // it.
  std::vector<std::string> log;
  testing::HeadlessDirector headless;
  // Has to follow headless, because members are initialized in order of declaration and this one
  // calls it.
  Scene* scene = headless.runEmptyScene();
};

// Each interval action over 1 s, read back at 0.25, 0.5 and 1 s (and after it ended).
struct IntervalCase {
  const char* name;
  // Sets the starting state; null where the node's defaults will do.
  std::function<void(Node*)> prepare;
  // A factory and not an action, since the cases are built when the tests are registered, before a
  // fixture and its director exist.
  std::function<Action*()> make;
  // Reduces the property under test to one float, so that a single test body serves all the cases.
  std::function<float(Node*)> read;
  float at25, at50, at100;
};

class IntervalActionTest : public ActionsTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalActionTest, ProgressesLinearlyAndEndsExactlyOnTheLastFrame) {
  const IntervalCase& c = GetParam();
  // Created with new, so the test owns a reference of its own; it is released once the scene has
  // taken one.
  Node* node = new ProgressNode();
  scene->addChild(node);
  node->release();
  if (c.prepare) c.prepare(node);
  node->runAction(c.make());
  run(0.25);
  EXPECT_NEAR(c.read(node), c.at25, 1e-3);
  run(0.25);
  EXPECT_NEAR(c.read(node), c.at50, 1e-3);
  run(0.5);
  // Exact, unlike the checks on the way: the last frame has to land on the target without any
  // rounding error.
  EXPECT_EQ(c.read(node), c.at100);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // Keeps stepping after the end to show that a finished action no longer touches the node.
  run(0.5);
  EXPECT_EQ(c.read(node), c.at100);
}

const auto x = [](Node* n) { return n->getPositionX(); };
const auto y = [](Node* n) { return n->getPositionY(); };
const auto scaleX = [](Node* n) { return n->getScaleX(); };
const auto scaleY = [](Node* n) { return n->getScaleY(); };
const auto rotation = [](Node* n) { return n->getRotation(); };
// Opacity is a whole number, so a half-way fade reads 127 and not 127.5.
const auto opacity = [](Node* n) { return static_cast<float>(n->getOpacity()); };
const auto green = [](Node* n) { return static_cast<float>(n->getColor().g); };
const auto percentage = [](Node* n) { return dynamic_cast<ProgressNode*>(n)->getPercentage(); };
// Makes a prepare step that places the node at the given point.
const auto at = [](float px, float py) { return [px, py](Node* n) { n->setPosition(px, py); }; };

// The three numbers are the values at 0.25, 0.5 and 1 s. "To" actions start from the prepared
// state: MoveToX goes from 100 to 200, hence 125 and 150. "By" actions are relative, and ScaleBy
// multiplies: 2 x 2 = 4, passing 2.5 and 3. Rotations are not reduced to a single turn, so 360 +
// 720 ends at 1080.
INSTANTIATE_TEST_SUITE_P(
    Actions, IntervalActionTest,
    ::testing::Values(
        IntervalCase{"MoveToX", at(100, 0), [] { return MoveTo::create(1, Vec2(200, 40)); }, x, 125, 150, 200},
        IntervalCase{"MoveToY", at(100, 0), [] { return MoveTo::create(1, Vec2(200, 40)); }, y, 10, 20, 40},
        IntervalCase{"MoveBy", at(100, 0), [] { return MoveBy::create(1, Vec2(-40, 0)); }, x, 90, 80, 60},
        IntervalCase{"ScaleTo", nullptr, [] { return ScaleTo::create(1, 3); }, scaleX, 1.5f, 2, 3},
        IntervalCase{"ScaleToXY", nullptr, [] { return ScaleTo::create(1, 2, 0); }, scaleY, 0.75f, 0.5f, 0},
        IntervalCase{"ScaleBy", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 2); }, scaleX, 2.5f, 3,
                     4},
        IntervalCase{"RotateBy", [](Node* n) { n->setRotation(360); }, [] { return RotateBy::create(1, 720); },
                     rotation, 540, 720, 1080},
        // straight from 350 to 10, the long way: no shortest-turn wrapping
        IntervalCase{"RotateTo", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(1, 10); }, rotation,
                     265, 180, 10},
        IntervalCase{"FadeOut", nullptr, [] { return FadeOut::create(1); }, opacity, 191, 127, 0},
        IntervalCase{"FadeInFromCurrent", [](Node* n) { n->setOpacity(55); }, [] { return FadeIn::create(1); }, opacity,
                     105, 155, 255},
        IntervalCase{"FadeTo", nullptr, [] { return FadeTo::create(1, 155); }, opacity, 230, 205, 155},
        IntervalCase{"TintTo", nullptr, [] { return TintTo::create(1, Color3B(0, 55, 0)); }, green, 205, 155, 55},
        IntervalCase{"ProgressFromTo", nullptr, [] { return ProgressFromTo::create(1, 20, 100); }, percentage, 40, 60,
                     100},
        IntervalCase{"ProgressTo", [](Node* n) { dynamic_cast<ProgressNode*>(n)->setPercentage(50); },
                     [] { return ProgressTo::create(1, 100); }, percentage, 62.5f, 75, 100},
        IntervalCase{"DelayTimeChangesNothing", at(7, 7), [] { return DelayTime::create(1); }, x, 7, 7, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Easings over MoveBy(1, 1000 along x): the node's x is 1000 f(t).
struct EaseCase {
  const char* name;
  // Puts the easing under test around the linear move it is given.
  std::function<ActionInterval*(ActionInterval*)> wrap;
  // Curve values, as fractions of the whole move, at a quarter, a half and three quarters of the
  // time.
  float at25, at50, at75;
};

class EasingTest : public ActionsTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EasingTest, FollowsTheStandardCurveAndEndsOnTheTarget) {
  const EaseCase& c = GetParam();
  Node* node = addNode();
  // A distance of 1000 turns the tolerance of 0.05 into 0.00005 of the curve, which matches the
  // five decimals in the table.
  node->runAction(c.wrap(MoveBy::create(1, Vec2(1000, 0))));
  run(0.25);
  EXPECT_NEAR(node->getPositionX(), 1000 * c.at25, 0.05);
  run(0.25);
  EXPECT_NEAR(node->getPositionX(), 1000 * c.at50, 0.05);
  run(0.25);
  EXPECT_NEAR(node->getPositionX(), 1000 * c.at75, 0.05);
  run(0.25);
  EXPECT_FLOAT_EQ(node->getPositionX(), 1000);
}

// The values follow from the curve formulas. EaseIn is t^rate, so rate 2 gives 0.25^2 = 0.0625;
// EaseOut is t^(1/rate), so it gives 0.25^0.5 = 0.5. EaseExponentialIn is 2^(10(t - 1)), or 2^-5 =
// 0.03125 half-way. EaseBackOut passes 1 before it settles, which is why its middle values exceed
// the target.
INSTANTIATE_TEST_SUITE_P(
    Curves, EasingTest,
    ::testing::Values(
        EaseCase{"EaseInRate2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 0.0625f, 0.25f, 0.5625f},
        EaseCase{"EaseInRateHalf", [](ActionInterval* a) { return EaseIn::create(a, 0.5f); }, 0.5f, 0.70711f, 0.86603f},
        EaseCase{"EaseOutRate2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 0.5f, 0.70711f, 0.86603f},
        EaseCase{"EaseOutRateHalf", [](ActionInterval* a) { return EaseOut::create(a, 0.5f); }, 0.0625f, 0.25f,
                 0.5625f},
        EaseCase{"EaseInOutRate2", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.125f, 0.5f, 0.875f},
        EaseCase{"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 0.00552f,
                 0.03125f, 0.17678f},
        EaseCase{"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 0.82322f,
                 0.96875f, 0.99448f},
        EaseCase{"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.01563f,
                 0.5f, 0.98438f},
        EaseCase{"EaseQuadraticOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }, 0.4375f,
                 0.75f, 0.9375f},
        EaseCase{"EaseQuadraticIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }, 0.0625f, 0.25f,
                 0.5625f},
        EaseCase{"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.38268f, 0.70711f, 0.92388f},
        EaseCase{"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, 0.81741f, 1.08770f,
                 1.06409f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, AnInstantActionPlacedFirstRunsOnTheNextFrame) {
  Node* node = addNode();
  node->runAction(
      Sequence::create(CallFunc::create([&] { log.push_back("first"); }), MoveBy::create(1, Vec2(10, 0)), nullptr));
  scene->runAction(CallFunc::create([&] { log.push_back("on the scene"); }));
  // runAction() only registers the action; even an instant one waits for the next frame.
  EXPECT_TRUE(log.empty());
  headless.step();
  // The node's action was added before the scene's and runs before it within the frame.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "on the scene"}));
}

TEST_F(ActionsTest, ASequenceRunsEachPartAtItsOwnTime) {
  Node* node = addNode();
  // The parts fall at these times: "a" at 1 s, the move from 1 to 2 s, then "b" and the hiding
  // together at 2 s.
  node->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([&] { log.push_back("a"); }),
                                   MoveBy::create(1, Vec2(100, 0)), CallFunc::create([&] { log.push_back("b"); }),
                                   Hide::create(), nullptr));
  // 19 frames, one short of the end of the delay, so the next single frame has to fire "a".
  run(0.95);
  EXPECT_TRUE(log.empty());
  run(0.05);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  run(0.5);
  // 1.5 s in all, of which 0.5 s belong to the move: half of 100.
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
  EXPECT_TRUE(node->isVisible());
  run(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(node->getPositionX(), 100);
  EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, StopAllActionsIsImmediateAndDropsPendingCalls) {
  Node* node = addNode();
  Node* other = addNode();
  node->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([&] { log.push_back("late"); }), nullptr));
  // The control: the same sequence on another node, which has to survive the stop.
  other->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([&] { log.push_back("other"); }), nullptr));
  run(0.5);
  node->stopAllActions();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // Goes on to 1.5 s, past the moment at which the stopped call was due.
  run(1);
  EXPECT_EQ(log, (std::vector<std::string>{"other"}));  // only this node's actions stop
}

TEST_F(ActionsTest, StoppingFromInsideACallbackDropsTheRestOfTheSequenceInTheSameFrame) {
  Node* node = addNode();
  node->runAction(Sequence::create(CallFunc::create([&] {
                                     log.push_back("stop");
                                     // Stops the very sequence that is making this call. The parts
                                     // after it are instant and due in the same frame, so the
                                     // sequence has to notice the stop before going on to them.
                                     node->stopAllActions();
                                   }),
                                   CallFunc::create([&] { log.push_back("dropped"); }), Hide::create(), nullptr));
  run(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"stop"}));
  EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, RemoveSelfCleansUpSoNothingAfterItRuns) {
  Node* node = addNode();
  // Keeps the node alive after its removal, so that it can still be inspected.
  node->retain();
  node->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(),
                                   CallFunc::create([&] { log.push_back("after removal"); }), nullptr));
  run(1);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_FALSE(node->isRunning());
  EXPECT_TRUE(log.empty());
  // The one reference left is the test's own, released below.
  EXPECT_EQ(node->getReferenceCount(), 1u);  // the action manager gave it up
  node->release();
}

TEST_F(ActionsTest, FadesNeverChangeVisibility) {
  Node* node = addNode();
  // Opacity and visibility are separate: a hidden node stays hidden at full opacity, and a shown
  // one stays visible at opacity 0.
  node->setVisible(false);
  node->setOpacity(0);
  node->runAction(FadeIn::create(0.5f));
  run(1);
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_FALSE(node->isVisible());
  node->setVisible(true);
  node->runAction(FadeOut::create(0.5f));
  run(1);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, OvershootingEasesKeepOpacityAndTintWithinAByte) {
  Node* node = addNode();
  node->setOpacity(0);
  node->setColor(Color3B(0, 0, 0));
  node->runAction(EaseBackOut::create(FadeIn::create(1)));
  node->runAction(EaseBackOut::create(TintTo::create(1, Color3B(255, 255, 255))));
  run(0.5);  // the curve is at 1.088 here
  // 1.088 x 255 is about 277, which does not fit a byte and could wrap to 21. It has to be held at
  // 255.
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
  // The eased FadeIn is still running, and at 0.75 s its curve is at 1.064. Both fades therefore
  // ask for more than 255, whichever of them writes last.
  node->runAction(EaseBackIn::create(FadeOut::create(1)));
  run(0.25);  // the curve dips below 0 here
  EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionsTest, RotationsAccumulateThroughEasedTurns) {
  Node* wheel = addNode();
  // Six full turns and 15 degrees too far, then 15 back: 2175, then 2160.
  wheel->runAction(Sequence::create(EaseQuadraticActionOut::create(RotateBy::create(5, 2160 + 15)),
                                    RotateBy::create(0.5f, -15), nullptr));
  run(5);
  EXPECT_EQ(wheel->getRotation(), 2175);
  run(0.5);
  EXPECT_EQ(wheel->getRotation(), 2160);
  wheel->runAction(EaseExponentialOut::create(RotateBy::create(5, 720 + 734)));
  run(5);
  // 2160 + 720 + 734. Exact equality shows that the angle is neither reduced modulo 360 nor left
  // with a rounding error by the easing.
  EXPECT_EQ(wheel->getRotation(), 3614);
}

TEST_F(ActionsTest, RepeatRunsItsActionNTimesFromTheTargetsStateEachTime) {
  Node* seat = addNode();
  // Builds a new sequence of 1 s: up to 1.1 in the first half, back to 1.0 in the second.
  const auto pulse = [] {
    return Sequence::create(EaseExponentialOut::create(ScaleTo::create(0.5f, 1.1f)),
                            EaseExponentialOut::create(ScaleTo::create(0.5f, 1.0f)), nullptr);
  };
  // Both scalings are absolute, so the second run grows visibly only if it starts again from the
  // seat's current scale of 1.0.
  seat->runAction(Repeat::create(pulse(), 2));
  int calls = 0;
  // Repeating an instant action takes no time, so three runs have to give exactly three calls.
  seat->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
  run(0.5);
  EXPECT_FLOAT_EQ(seat->getScale(), 1.1f);
  run(0.5);
  EXPECT_FLOAT_EQ(seat->getScale(), 1.0f);
  run(0.5);
  EXPECT_FLOAT_EQ(seat->getScale(), 1.1f);
  run(0.5);
  EXPECT_FLOAT_EQ(seat->getScale(), 1.0f);
  EXPECT_EQ(seat->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, BlinkForeverIsHiddenForTheFirstHalfOfEachSecond) {
  Node* label = addNode();
  label->runAction(RepeatForever::create(Blink::create(1, 1)));
  std::vector<bool> seen;  // at 0.35, 0.6, 0.85, ... s: clear of the half-second edges
  // Shifts the samples by 0.1 s. Without it they would fall on 0.5 and 1.0 s, where the label
  // changes state.
  run(0.1);
  for (int i = 0; i < 8; ++i) {
    run(0.25);
    seen.push_back(label->isVisible());
  }
  // Hidden at 0.35, shown at 0.6 and 0.85, hidden at 1.1 and 1.35, shown at 1.6 and 1.85, hidden
  // at 2.1.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false, false, true, true, false}));
  // The last sample found the label hidden, so the stop has something to restore.
  label->stopAllActions();
  EXPECT_TRUE(label->isVisible());  // stopping restores the visibility it started with
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
  Node* node = addNode();
  node->runAction(
      RepeatForever::create(Sequence::create(MoveTo::create(0.4f, Vec2(40, 0)), Place::create(Vec2::ZERO), nullptr)));
  run(0.5);  // one run of 0.4 s, then 0.1 s into the next
  // A quarter of the second run: 0.1 / 0.4 x 40 = 10. Place puts the node back at the origin
  // between runs; without it the next MoveTo would start at its own target.
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, SpawnRunsItsActionsTogetherEachEndingAtItsOwnTime) {
  Node* node = addNode();
  Action* spawn = node->runAction(Spawn::create(
      MoveTo::create(1, Vec2(100, 0)), FadeOut::create(0.5f),
      CallFuncN::create([&](Node* target) { log.push_back(target == node ? "target" : "wrong"); }), nullptr));
  // A spawn lasts as long as its longest part, here the move.
  EXPECT_FLOAT_EQ(dynamic_cast<FiniteTimeAction*>(spawn)->getDuration(), 1);
  run(0.5);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
  run(0.5);
  EXPECT_EQ(node->getPositionX(), 100);
  // The instant call ran once, not on each frame of the spawn, and was handed the node that runs
  // the spawn.
  EXPECT_EQ(log, (std::vector<std::string>{"target"}));
}

TEST_F(ActionsTest, ActionsWaitWhileTheirNodeIsOffStage) {
  Node* node = Node::create();
  node->runAction(MoveBy::create(1, Vec2(100, 0)));
  run(0.5);
  // Outside the running scene the action's time stands still.
  EXPECT_EQ(node->getPositionX(), 0);
  scene->addChild(node);
  run(0.5);
  // Only the 0.5 s on stage count: 50, where counting from runAction() would give 100.
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST_F(ActionsTest, ConcurrentMovesAddUp) {
  Node* node = addNode();
  node->runAction(MoveBy::create(1, Vec2(100, 0)));
  node->runAction(MoveBy::create(1, Vec2(0, 50)));
  node->runAction(MoveBy::create(0.5f, Vec2(20, 0)));
  run(1);
  // 100 + 20: each move adds its own step to the current position. If each wrote its start plus
  // its progress, one would undo the other.
  EXPECT_NEAR(node->getPositionX(), 120, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 50, 1e-3);
}

TEST_F(ActionsTest, TaggedActionsAreFoundAndStoppedByTag) {
  Node* node = addNode();
  Action* blink = RepeatForever::create(Blink::create(1, 1));
  // The tag is a free choice of the test; it only has to match the lookups below.
  blink->setTag(212);
  node->runAction(blink);
  node->runAction(RepeatForever::create(RotateBy::create(1, 10)));
  EXPECT_EQ(node->getActionByTag(212), blink);
  node->stopActionByTag(212);
  EXPECT_EQ(node->getActionByTag(212), nullptr);
  // Only the blink is gone; the untagged rotation goes on and reaches half of its 10 degrees.
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  run(0.5);
  EXPECT_NEAR(node->getRotation(), 5, 1e-3);
}

TEST_F(ActionsTest, ManyNodesStoppedBetweenFramesLeaveTheOthersRunningAndCanRunAgain) {
  std::vector<Node*> nodes;
  for (int i = 0; i < 100; ++i) {
    nodes.push_back(addNode());
    nodes.back()->runAction(MoveBy::create(1, Vec2(100, 0)));
  }
  run(0.5);
  // Removes half of the entries between two frames, which would show up any slip in the manager's
  // list, such as a skipped or doubly stepped neighbour.
  for (int i = 0; i < 100; i += 2) nodes[i]->stopAllActions();  // even ones stop at 50
  // A node that was just stopped takes a new action at once. It lasts 0.5 s, so it ends together
  // with the moves of the odd nodes.
  nodes[0]->runAction(MoveBy::create(0.5f, Vec2(0, 10)));
  run(0.5);
  for (int i = 0; i < 100; ++i) {
    EXPECT_NEAR(nodes[i]->getPositionX(), i % 2 ? 100 : 50, 1e-3) << i;
    EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), 0u) << i;
  }
  EXPECT_NEAR(nodes[0]->getPositionY(), 10, 1e-3);
  // Asks the manager itself, so an entry left behind for a stopped or finished node would be
  // noticed.
  EXPECT_EQ(headless.director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, AnActionAlreadyRunningIsNotRunAgainOnAnotherNode) {
  Node* first = addNode();
  Node* second = addNode();
  RefPtr<Action> move = MoveBy::create(1, Vec2(100, 0));  // outlives the frames' pool drains
  first->runAction(move);
  // Ignored, because the action already has a target; taking it over would leave the first node
  // short of 100.
  second->runAction(move);
  run(1);
  EXPECT_EQ(first->getPositionX(), 100);
  EXPECT_EQ(second->getPositionX(), 0);
  // The same object starts afresh with the second node as its target.
  second->runAction(move);  // finished actions may run again
  run(1);
  EXPECT_EQ(second->getPositionX(), 100);
}

TEST_F(ActionsTest, CompositesOfNothingOrOfFailedActionsAreSafe) {
  Node* node = addNode();
  // A composite around a null action is itself null, as is a blink of zero times, and runAction()
  // has to accept null as it does further down.
  EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(Blink::create(1, 0), nullptr);
  node->runAction(Sequence::create(nullptr));
  // The null in the middle is skipped and does not end the list: Hide still runs, which the
  // visibility check below relies on.
  node->runAction(Sequence::create(Show::create(), nullptr, Hide::create()));
  node->runAction(nullptr);
  run(0.1);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine
