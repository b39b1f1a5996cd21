/*
 * Checks scene-graph nodes against a headless director: bounding boxes, space conversions, draw
 * order, enter and exit events, parent links, cascading opacity and colour, and solid layers. The
 * shared fixture starts an empty running scene, so adding a node to it makes that node enter, and
 * stepping the director draws a frame. Tests about order hand their nodes a pointer to the
 * fixture's log, and then compare the whole log with the expected sequence. Such tests clear the
 * log between stages, so that each comparison covers one stage only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/render/NullRenderer.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Rotation and scaling leave small rounding errors, so transformed points are compared within
// 0.001 instead of exactly. The streamed letter tells which axis failed.
void expectNear(const Vec2& actual, const Vec2& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

void expectNear(const Rect& actual, const Rect& expected) {
  expectNear(actual.origin, expected.origin);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << "width";
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << "height";
}

class NodeTest : public ::testing::Test {
 protected:
  // Declared before headless, so it is destroyed after it: a node that still writes through its
  // log pointer while the director is torn down finds a live vector.
  Log log;
  testing::HeadlessDirector headless;
  // The initializer calls into headless, so this member has to stay below it.
  Scene* scene = headless.runEmptyScene();
};

// One row of the bounding box table. The anchor is a fraction of the size and names the point of
// the node that lands on position; scale and rotation turn around that same point. Rotation is in
// degrees, clockwise.
struct BoxCase {
  const char* name;
  Vec2 position;
  Vec2 anchor;
  Size size;
  float scaleX, scaleY, rotation;
  Rect box;
};

class BoundingBoxTest : public NodeTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBoxTest, IsTheContentRectangleThroughTheNodesTransformInParentSpace) {
  const BoxCase& c = GetParam();
  Node* node = Node::create();
  node->setPosition(c.position);
  node->setAnchorPoint(c.anchor);
  node->setContentSize(c.size);
  node->setScale(c.scaleX, c.scaleY);
  node->setRotation(c.rotation);
  expectNear(node->getBoundingBox(), c.box);
}

// ScaledAroundTheAnchor, worked through: the scaled size is 40 * 2 = 80 by 20 * 0.5 = 10, and half
// of it lies before the anchor, so the origin is (100 - 40, 50 - 5) = (60, 45).
// NegativeScaleMirrors maps x from 0..40 to -40..0; the box still reports a positive width and
// moves its origin to -40.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoundingBoxTest,
    ::testing::Values(BoxCase{"Plain", {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, {100, 50, 40, 20}},
                      BoxCase{"CentredAnchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {80, 40, 40, 20}},
                      BoxCase{"ScaledAroundTheAnchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 0.5f, 0, {60, 45, 80, 10}},
                      BoxCase{"TopRightAnchor", {100, 50}, {1, 1}, {40, 20}, 1, 1, 0, {60, 30, 40, 20}},
                      // 90 degrees clockwise about the centre: width and height swap
                      BoxCase{"QuarterTurn", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, {90, 30, 20, 40}},
                      BoxCase{"NegativeScaleMirrors", {0, 0}, {0, 0}, {40, 20}, -1, 1, 0, {-40, 0, 40, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, ConversionsBetweenWorldAndNodeSpaceGoThroughEveryAncestor) {
  Node* parent = Node::create();
  parent->setPosition(200, 100);
  // Scales the child's position as well as its size: (10, 10) in the parent becomes (200 + 2 * 10,
  // 100 + 2 * 10) = (220, 120) in the world.
  parent->setScale(2);
  scene->addChild(parent);
  Node* child = Node::create();
  child->setContentSize(Size(50, 30));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(10, 10);
  child->setRotation(90);  // clockwise: node +x points to world -y
  parent->addChild(child);

  // The child's centre is at parent (10, 10), world (220, 120).
  expectNear(child->convertToWorldSpace(Vec2(25, 15)), Vec2(220, 120));
  // The AR variants measure from the anchor point, the plain ones from the lower left corner. With
  // a centred anchor on a 50 by 30 node, AR (0, 0) and plain (25, 15) are the same point.
  expectNear(child->convertToWorldSpaceAR(Vec2::ZERO), Vec2(220, 120));
  // One unit along the child's x is two world units downwards.
  expectNear(child->convertToWorldSpace(Vec2(26, 15)), Vec2(220, 118));
  expectNear(child->convertToNodeSpace(Vec2(220, 118)), Vec2(26, 15));
  expectNear(child->convertToNodeSpaceAR(Vec2(220, 120)), Vec2::ZERO);
  Touch touch(0, Vec2(220, 118));
  expectNear(child->convertTouchToNodeSpace(&touch), Vec2(26, 15));
  // The touch is at (26, 15) from the corner, which less the anchor's (25, 15) leaves (1, 0).
  expectNear(child->convertTouchToNodeSpaceAR(&touch), Vec2(1, 0));
}

TEST_F(NodeTest, ScenesAndLayersPlaceTheirLowerLeftCornerAndCoverTheWindow) {
  Layer* layer = Layer::create();
  EXPECT_EQ(layer->getAnchorPoint(), Vec2::ZERO);
  EXPECT_EQ(layer->getContentSize(), Size(1024, 768));
  layer->setPosition(10, 20);
  // With a zero anchor the position is the lower left corner itself; a centred anchor would shift
  // the box by half the window.
  expectNear(layer->getBoundingBox(), Rect(10, 20, 1024, 768));
  EXPECT_EQ(scene->getContentSize(), Size(1024, 768));
  expectNear(scene->convertToWorldSpace(Vec2(3, 4)), Vec2(3, 4));
  EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2::ZERO);
}

// 2175 is six full turns plus 15 degrees, so a setter that wrapped would return 15. The exact
// comparison shows that the value is stored untouched.
TEST_F(NodeTest, RotationIsKeptAsSetWithoutWrapping) {
  Node* node = Node::create();
  node->setRotation(2175);
  EXPECT_EQ(node->getRotation(), 2175);
  node->setRotation(-3614);
  EXPECT_EQ(node->getRotation(), -3614);
}

TEST_F(NodeTest, ChildrenAreFoundByTagAndNameAndDrawnByZOrderWithTiesInInsertionOrder) {
  // Logs its label when drawn, so that one frame turns the draw order into a list that can be
  // compared.
  class Probe : public Node {
   public:
    Probe(Log* log, std::string name) : log_(log), label_(std::move(name)) {}
    void draw(Renderer&, const AffineTransform&) override { log_->push_back(label_); }

   private:
    Log* log_;
    std::string label_;
  };
  const auto probe = [&](const char* name) {
    auto* node = new Probe(&log, name);
    // Hands the initial reference to the pool; once added, the probe is kept alive by its parent.
    node->autorelease();
    return node;
  };
  // The third argument selects the overload: a number is a tag, a string is a name. The labels are
  // separate from these names, so the node found as "d-c" logs "b".
  scene->addChild(probe("a"), 1, 111);
  scene->addChild(probe("b"), 0, "d-c");
  scene->addChild(probe("c"), 1);
  scene->addChild(probe("d"), -1);
  scene->addChild(probe("e"), 0);
  Node* f = probe("f");
  scene->addChild(f, 2);
  headless.step();
  // Sorted by z: d at -1, b and e at 0, a and c at 1, f at 2. Equal values keep the order in which
  // the nodes were added.
  EXPECT_EQ(log, (Log{"d", "b", "e", "a", "c", "f"}));

  EXPECT_EQ(scene->getChildByTag(111)->getLocalZOrder(), 1);
  EXPECT_EQ(scene->getChildByName("d-c")->getLocalZOrder(), 0);
  EXPECT_EQ(scene->getChildByTag(212), nullptr);
  EXPECT_EQ(scene->getChildByName("off"), nullptr);

  log.clear();
  scene->reorderChild(scene->getChildByTag(111), 2);  // now ties with f, after it
  // Setting the z order f already has still renews its place among equals. Without this call the
  // frame would end in c, f, a.
  f->setLocalZOrder(2);                               // re-set: goes behind nothing, after a
  headless.step();
  EXPECT_EQ(log, (Log{"d", "b", "e", "c", "a", "f"}));

  log.clear();
  Node* hidden = scene->getChildByName("d-c");
  hidden->setVisible(false);
  headless.step();
  EXPECT_EQ(log, (Log{"d", "e", "c", "a", "f"}));

  // isVisible reports the node's own flag only, while isVisibleInHierarchy also needs each
  // ancestor to be visible. The new node therefore answers true to the first and false to the
  // second.
  Node* inside = Node::create();
  hidden->addChild(inside);
  EXPECT_TRUE(inside->isVisible());
  EXPECT_FALSE(inside->isVisibleInHierarchy());
  EXPECT_TRUE(f->isVisibleInHierarchy());
}

// Logs enter, exit and cleanup under its name. Where each override calls the base decides the
// logged order, because the base call passes the event on to the children.
class LifecycleNode : public Node {
 public:
  using Node::init;
  bool init(Log* log, std::string name) {
    log_ = log;
    name_ = std::move(name);
    return true;
  }
  void onEnter() override {
    // Base first, so the children have logged their enter before this node does.
    Node::onEnter();
    log_->push_back(name_ + " enter");
    if (onEnterHook) onEnterHook();
  }
  void onExit() override {
    // Logged before the base call, so a parent's exit comes ahead of its children's; cleanup does
    // the same.
    log_->push_back(name_ + " exit");
    Node::onExit();
  }
  void cleanup() override {
    log_->push_back(name_ + " cleanup");
    Node::cleanup();
  }
  // Optional; the check in onEnter matters because calling an empty std::function throws.
  std::function<void()> onEnterHook;

 private:
  Log* log_ = nullptr;
  std::string name_;
};

TEST_F(NodeTest, EnteringAndExitingFollowTheRunningTreeAndCleanupOnlyWhenAsked) {
  auto* parent = engine::create<LifecycleNode>(&log, "parent");
  auto* child = engine::create<LifecycleNode>(&log, "child");
  // The parent is not running yet, so adding a child to it triggers no enter.
  parent->addChild(child);
  EXPECT_FALSE(parent->isRunning());
  EXPECT_TRUE(log.empty());

  scene->addChild(parent);  // a running parent enters the new subtree at once
  EXPECT_TRUE(parent->isRunning());
  EXPECT_TRUE(child->isRunning());
  EXPECT_EQ(log, (Log{"child enter", "parent enter"}));

  log.clear();
  // Holds the parent through both removals, until the release at the end. The scene's reference
  // goes with each removal.
  parent->retain();
  parent->removeFromParentAndCleanup(false);
  EXPECT_EQ(log, (Log{"parent exit", "child exit"}));
  EXPECT_FALSE(child->isRunning());

  log.clear();
  scene->addChild(parent);
  // Cleans up by default, unlike the call with false above. The whole subtree exits first, and
  // only then is it cleaned up, parent before child.
  parent->removeFromParent();
  EXPECT_EQ(log, (Log{"child enter", "parent enter", "parent exit", "child exit", "parent cleanup", "child cleanup"}));
  parent->release();
}

TEST_F(NodeTest, ChildrenAddedDuringASiblingsEnterAreEnteredOnce) {
  auto* parent = engine::create<LifecycleNode>(&log, "parent");
  auto* first = engine::create<LifecycleNode>(&log, "first");
  auto* added = engine::create<LifecycleNode>(&log, "added");
  parent->addChild(first);
  // Runs inside the parent's own enter, while that is still working through its children, so the
  // child list grows during the walk. The new child must be neither skipped nor entered twice.
  first->onEnterHook = [&] { parent->addChild(added); };
  scene->addChild(parent);
  EXPECT_EQ(log, (Log{"first enter", "added enter", "parent enter"}));
  EXPECT_TRUE(added->isRunning());
}

TEST_F(NodeTest, AddingANodeThatHasAParentIsRefusedAndRemovingAStrangerDoesNothing) {
  Node* a = Node::create();
  Node* b = Node::create();
  Node* child = Node::create();
  a->addChild(child);
  // Refused: the child keeps its first parent and b stays empty. To move a node, it has to be
  // removed from the old parent first.
  b->addChild(child);
  EXPECT_EQ(child->getParent(), a);
  EXPECT_EQ(b->getChildrenCount(), 0u);
  b->removeChild(child);
  EXPECT_EQ(child->getParent(), a);
  a->addChild(nullptr);
  EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(NodeTest, RemoveAllChildrenCleansUpAndReleasesThem) {
  auto* a = engine::create<LifecycleNode>(&log, "a");
  auto* b = engine::create<LifecycleNode>(&log, "b");
  scene->addChild(a);
  scene->addChild(b);
  a->retain();
  log.clear();
  scene->removeAllChildren();
  // Each child exits and is cleaned up before the next one is touched, so the events come in pairs
  // per child.
  EXPECT_EQ(log, (Log{"a exit", "a cleanup", "b exit", "b cleanup"}));
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(a->getReferenceCount(), 2u);  // ours and the frame's pool
  a->release();
}

// Expected values follow own * parent's displayed / 255. Multiplied gives 128 * 128 / 255 = 64.25,
// shown as 64. The grandchild keeps its own 255, so it shows whatever the child displays.
struct CascadeCase {
  const char* name;
  bool cascade;
  uint8_t parentOpacity, childOpacity;
  uint8_t childDisplayed, grandchildDisplayed;
};

class OpacityCascadeTest : public NodeTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(OpacityCascadeTest, ADisplayedOpacityIsTheNodesOwnTimesItsCascadingParents) {
  const CascadeCase& c = GetParam();
  Node* parent = Node::create();
  Node* child = Node::create();
  Node* grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);
  child->setCascadeOpacityEnabled(true);  // the child always passes its own on
  parent->setCascadeOpacityEnabled(c.cascade);
  parent->setOpacity(c.parentOpacity);
  child->setOpacity(c.childOpacity);
  EXPECT_EQ(child->getOpacity(), c.childOpacity);
  EXPECT_EQ(child->getDisplayedOpacity(), c.childDisplayed);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), c.grandchildDisplayed);
}

INSTANTIATE_TEST_SUITE_P(Opacity, OpacityCascadeTest,
                         ::testing::Values(CascadeCase{"NoCascade", false, 100, 200, 200, 200},
                                           CascadeCase{"Cascade", true, 51, 255, 51, 51},
                                           CascadeCase{"Multiplied", true, 128, 128, 64, 64},
                                           CascadeCase{"Transparent", true, 0, 255, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, CascadingColourTintsTheChildrenAndTurningItOffRestoresThem) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  child->setColor(Color3B(255, 128, 0));
  parent->setCascadeColorEnabled(true);
  parent->setColor(Color3B(128, 255, 255));
  // Tinting works per channel: red 255 * 128 / 255 = 128, green 128 * 255 / 255 = 128, blue stays
  // 0. The child's own colour is not overwritten, which is why it can come back below.
  EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
  parent->setCascadeColorEnabled(false);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 128, 0));
  EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, ANewChildOfACascadingParentTakesItsOpacityAtOnce) {
  Node* parent = Node::create();
  parent->setCascadeOpacityEnabled(true);
  parent->setOpacity(150);
  Node* child = Node::create();
  parent->addChild(child);
  EXPECT_EQ(child->getDisplayedOpacity(), 150);
  // Leaving the parent ends its influence, and the displayed value returns to the node's own 255.
  child->removeFromParentAndCleanup(false);
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, LayerColorFillsItsSizeWithItsColourAndAlphaUnlessHidden) {
  // Keeps only the arguments of the latest call, plus a count of calls.
  class Capture : public NullRenderer {
   public:
    void drawSolidRect(const AffineTransform& t, const Rect& r, const Color4F& c) override {
      transform = t;
      rect = r;
      color = c;
      ++calls;
    }
    AffineTransform transform;
    Rect rect;
    Color4F color;
    int calls = 0;
  };
  auto capture = std::make_unique<Capture>();
  // The pointer is taken before the move, which leaves the unique_ptr empty; from then on the
  // director owns the renderer.
  Capture* renderer = capture.get();
  headless.director()->setRenderer(std::move(capture));

  LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 200));
  EXPECT_EQ(dim->getOpacity(), 200);
  EXPECT_EQ(dim->getContentSize(), Size(1024, 768));
  LayerColor* panel = LayerColor::create(Color4B(255, 0, 0, 150), 300, 100);
  panel->setPosition(50, 60);
  dim->addChild(panel);
  scene->addChild(dim);
  headless.step();
  // A parent is drawn before its child, so the second call, whose arguments are kept, belongs to
  // the panel.
  EXPECT_EQ(renderer->calls, 2);
  EXPECT_EQ(renderer->rect, Rect(0, 0, 300, 100));
  expectNear(renderer->transform.apply(Vec2::ZERO), Vec2(50, 60));
  EXPECT_FLOAT_EQ(renderer->color.r, 1);
  // The panel's own 150 arrives unreduced by the 200 of its parent, since cascading was not turned
  // on.
  EXPECT_FLOAT_EQ(renderer->color.a, 150 / 255.0f);

  panel->setVisible(false);
  renderer->calls = 0;
  headless.step();
  EXPECT_EQ(renderer->calls, 1);
}

}  // namespace
}  // namespace engine
