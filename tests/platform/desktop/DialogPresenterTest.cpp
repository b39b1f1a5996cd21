/*
 * Checks how dialogs asked for through DesktopDialogs appear, queue, move between scenes and close
 * when a DialogPresenter draws them. The scenes used here count the touches that reach them, so a
 * count still at zero after a tap shows that the panel above took it. Answers come back through
 * the callback and are collected as text such as "Rate Us:1". The later tests lay out panels
 * without the presenter, and parse the flags that choose between drawn dialogs and ready answers.
 */
#include "platform/desktop/DialogPresenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "platform/desktop/DesktopOptions.h"
#include "platform/desktop/Gallery.h"
#include "tests/support/HeadlessDirector.h"

namespace {

using namespace engine;

// What lies beneath a dialog: a full-window layer that claims every touch it hears.
struct Beneath {
  // Keeps the scene alive for the test even after the director has let go of it; a test that wants
  // the scene gone has to reset this.
  RefPtr<Scene> scene;
  int began = 0;
  int ended = 0;
};

class DialogPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Gallery::loadResources()); }  // the menu sheet and the fonts

  Beneath* makeScene() {
    auto beneath = std::make_unique<Beneath>();
    // The listeners below hold this raw pointer. It stays valid when scenes_ grows, because the
    // vector moves only the unique_ptr and not the Beneath it points to.
    Beneath* counts = beneath.get();
    counts->scene = Scene::create();
    Layer* layer = Layer::create();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [counts](Touch*, Event*) {
      ++counts->began;
      return true;
    };
    listener->onTouchEnded = [counts](Touch*, Event*) { ++counts->ended; };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    // The listener's priority follows the scene graph, so a panel has to stand above z order 100
    // to hear a touch before this layer does.
    counts->scene->addChild(layer, 100);
    scenes_.push_back(std::move(beneath));
    return counts;
  }
  // Steps one frame after starting the scene, so that dialogs asked for afterwards find it already
  // running.
  Beneath* runScene() {
    Beneath* beneath = makeScene();
    headless_.director()->runWithScene(beneath->scene.get());
    headless_.step();
    return beneath;
  }

  // The callback runs after this call has returned, so it holds its own copy of the title. The
  // vector is held by pointer and must outlive the prompt; with a null pointer the answer is
  // dropped.
  void prompt(const std::string& title, std::vector<std::string>* answers = nullptr) {
    dialogs_.showPrompt("Please rate us", title, "Later", "Rate Us", [answers, title](int choice) {
      if (answers) answers->push_back(title + ":" + std::to_string(choice));
    });
  }
  DialogPanel* panel() const { return presenter_.panel(); }
  static Vec2 centreOf(const Node* node) {
    return node->getNodeToWorldTransform().apply(
        Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
  }
  // The step after the tap lets the answer arrive and the next dialog take its place before the
  // caller looks. A failed assertion leaves only this helper, and the calling test goes on.
  void tapButton(int index) {
    ASSERT_TRUE(panel() && panel()->getButton(index)) << "button " << index;
    headless_.tap(centreOf(panel()->getButton(index)));
    headless_.step();
  }
  // Returns the text of the first Label among the direct children, or an empty string when there
  // is none.
  static std::string buttonText(const MenuItemSprite* button) {
    for (const Node* child : button->getChildren()) {
      if (const auto* label = dynamic_cast<const Label*>(child)) return label->getString();
    }
    return {};
  }
  static Rect worldBox(const Node* node) {
    return node->getNodeToWorldTransform().apply(Rect(Vec2::ZERO, node->getContentSize()));
  }
  // Looks at direct children only; each comparison adds 1 or 0 to the count.
  static int panelsOn(const Scene* scene) {
    int count = 0;
    for (const Node* child : scene->getChildren()) count += child->getName() == "dialog";
    return count;
  }

  // Stands first because dialogs_ below takes the queue of its director. Members are destroyed in
  // reverse, so the dialogs and the presenter go before the director does.
  engine::testing::HeadlessDirector headless_;
  std::vector<std::unique_ptr<Beneath>> scenes_;
  DialogPresenter presenter_;
  DesktopDialogs dialogs_{headless_.director()->getMainThreadQueue(), &presenter_};
};

TEST_F(DialogPresenterTest, AMessageBoxCoversTheSceneTakesEveryTouchBeneathAndClosesOnOk) {
  Beneath* beneath = runScene();
  dialogs_.showMessageBox("Your purchase has failed. Please try again later.", "Transaction Failed");
  ASSERT_TRUE(panel());
  EXPECT_EQ(panel()->getParent(), beneath->scene.get()) << "shown at once over the running scene";
  EXPECT_EQ(panel()->getLocalZOrder(), DialogPresenter::kZOrder);
  EXPECT_EQ(panel()->getContentSize(), headless_.director()->getVisibleSize());
  EXPECT_EQ(panel()->getTitle()->getString(), "Transaction Failed");
  EXPECT_EQ(panel()->getMessage()->getString(), "Your purchase has failed. Please try again later.");
  ASSERT_EQ(panel()->getButtonCount(), 1);
  EXPECT_EQ(buttonText(panel()->getButton(0)), "OK");
  headless_.step();

  // The dim corner, the box off its button, a drag across the window: none reaches the scene.
  headless_.tap(Vec2(10, 10));
  headless_.tap(centreOf(panel()->getBox()));
  // Runs from the upper left to the lower right, so the touch begins on the dimmed part and passes
  // over the box.
  headless_.drag(Vec2(20, 700), Vec2(1000, 20));
  headless_.touchDown(Vec2(30, 30), 1);  // a second finger
  headless_.touchUp(Vec2(30, 30), 1);
  EXPECT_EQ(beneath->began, 0);
  EXPECT_EQ(beneath->ended, 0);
  EXPECT_TRUE(panel()) << "only its button closes it";

  tapButton(0);
  // The panel has to be gone in three places: the presenter's pointer, the scene's children and
  // the count of open dialogs.
  EXPECT_FALSE(panel());
  EXPECT_EQ(panelsOn(beneath->scene.get()), 0);
  EXPECT_EQ(presenter_.openDialogs(), 0u);
  // The same corner as tapped before, so the closed panel is the only difference between a count
  // of 0 and one of 1.
  headless_.tap(Vec2(10, 10));
  EXPECT_EQ(beneath->began, 1) << "the scene hears touches again";
}

TEST_F(DialogPresenterTest, APromptsButtonsReportTheirIndexOnceThroughTheCallback) {
  runScene();
  // Both prompts run in the same scene, so the second round also shows that a new prompt opens
  // after an earlier one has closed.
  for (int choice : {0, 1}) {
    std::vector<std::string> answers;
    prompt("Rate Us", &answers);
    ASSERT_TRUE(panel());
    ASSERT_EQ(panel()->getButtonCount(), 2);
    EXPECT_EQ(buttonText(panel()->getButton(0)), "Later");
    EXPECT_EQ(buttonText(panel()->getButton(1)), "Rate Us");
    EXPECT_LT(centreOf(panel()->getButton(0)).x, centreOf(panel()->getButton(1)).x) << "the first on the left";
    headless_.step();
    headless_.tap(centreOf(panel()->getBox()));
    // Half a second without a button tap must not answer the prompt; it has no time limit that
    // short.
    headless_.advance(0.5f);
    EXPECT_TRUE(answers.empty()) << "answered before a button was tapped";

    tapButton(choice);
    // Leaves time for a second report to come in; the comparison below accepts exactly one entry.
    headless_.advance(0.5f);
    EXPECT_EQ(answers, std::vector<std::string>{"Rate Us:" + std::to_string(choice)});
    EXPECT_FALSE(panel());
  }
}

TEST_F(DialogPresenterTest, DialogsQueueAndShowOneAtATimeInTheOrderAskedFor) {
  Beneath* beneath = runScene();
  std::vector<std::string> answers;
  // While A is open, B already waits. Answering A asks for C from inside the callback, so the
  // order on screen must be A, B, C, and C must not jump ahead of B.
  dialogs_.showPrompt("first", "A", "no", "yes", [&](int choice) {
    answers.push_back("A:" + std::to_string(choice));
    prompt("C", &answers);  // asked from a callback: behind the ones already waiting
  });
  dialogs_.showMessageBox("second", "B");
  headless_.step();
  // The count takes in the dialog on screen and those waiting, so it is 2 while the scene holds
  // one panel.
  EXPECT_EQ(presenter_.openDialogs(), 2u);
  EXPECT_EQ(panelsOn(beneath->scene.get()), 1);
  EXPECT_EQ(panel()->getTitle()->getString(), "A");

  tapButton(1);
  ASSERT_TRUE(panel());
  EXPECT_EQ(panel()->getTitle()->getString(), "B");
  EXPECT_EQ(panelsOn(beneath->scene.get()), 1);
  tapButton(0);
  ASSERT_TRUE(panel());
  EXPECT_EQ(panel()->getTitle()->getString(), "C");
  tapButton(0);
  EXPECT_FALSE(panel());
  // B is a message box without a callback here, so it leaves no entry between the two prompts.
  EXPECT_EQ(answers, (std::vector<std::string>{"A:1", "C:0"}));
  // The record keeps closed dialogs too: three were asked for, and C, the last, is at index 2.
  ASSERT_EQ(dialogs_.shown().size(), 3u);
  EXPECT_EQ(dialogs_.shown()[2].title, "C");
  EXPECT_EQ(beneath->began, 0);
}

TEST_F(DialogPresenterTest, ADialogAskedForBeforeAnySceneShowsWithTheFirstScene) {
  std::vector<std::string> answers;
  prompt("early", &answers);
  headless_.advance(0.5f);
  // The panel is made even though no scene runs yet; it just has no parent to be drawn under.
  ASSERT_TRUE(panel());
  EXPECT_FALSE(panel()->getParent());

  Beneath* beneath = makeScene();
  headless_.director()->runWithScene(beneath->scene.get());
  headless_.step();
  // One step after the first scene starts, the waiting panel has been added to it and is running.
  EXPECT_EQ(panel()->getParent(), beneath->scene.get());
  EXPECT_TRUE(panel()->isRunning());
  tapButton(1);
  EXPECT_EQ(answers, std::vector<std::string>{"early:1"});
  EXPECT_EQ(beneath->began, 0);
}

TEST_F(DialogPresenterTest, TheOpenPanelMovesToTheSceneThatReplacesItsOwnAndComesBackWhenRemoved) {
  Beneath* first = runScene();
  std::vector<std::string> answers;
  prompt("moving", &answers);
  Beneath* second = makeScene();
  headless_.director()->replaceScene(second->scene.get());
  // Dropped before the step, so this test no longer holds the old scene while the panel moves; the
  // panel must not depend on that scene for its life.
  first->scene.reset();  // the old scene goes with the change
  headless_.step();
  ASSERT_TRUE(panel());
  EXPECT_EQ(panel()->getParent(), second->scene.get()) << "moved within the frame of the change";
  EXPECT_TRUE(panel()->isRunning());
  headless_.tap(Vec2(10, 10));
  EXPECT_EQ(second->began, 0);

  // The game empties its scene: the dialog is still open, so its panel is put back.
  second->scene->removeAllChildren();
  // Removing all children took the panel off as well as the counting layer. One step is enough for
  // it to return.
  headless_.step();
  ASSERT_TRUE(panel());
  EXPECT_EQ(panel()->getParent(), second->scene.get());
  tapButton(0);
  // The callback given at the start still gets its answer, once, after a change of scene and a
  // removal.
  EXPECT_EQ(answers, std::vector<std::string>{"moving:0"});
}

// A game screen that tells the player something as it is taken off the screen.
class LeavingNode : public Node {
 public:
  // Keeps a reference, so the dialogs must outlive the node.
  explicit LeavingNode(Dialogs& dialogs) : dialogs_(dialogs) {}
  void onExit() override {
    // Asks for the dialog in the middle of the scene change, before the base class has finished
    // the exit. The scene being left is then no lasting place for a panel.
    dialogs_.showMessageBox("We are having some issues with this table. Your chips have been refunded", "Table Error");
    Node::onExit();
  }

 private:
  Dialogs& dialogs_;
};

TEST_F(DialogPresenterTest, AMessageBoxAskedForByTheLeavingSceneShowsOnTheSceneThatReplacesIt) {
  Beneath* leaving = runScene();
  RefPtr<LeavingNode> screen(new LeavingNode(dialogs_));
  screen->release();  // the RefPtr's reference is the only one
  leaving->scene->addChild(screen.get());
  Beneath* lobby = makeScene();
  headless_.director()->replaceScene(lobby->scene.get());
  headless_.step();
  ASSERT_TRUE(panel());
  EXPECT_EQ(panel()->getTitle()->getString(), "Table Error");
  // The panel must hang on the new scene and not on the one that was leaving when the dialog was
  // asked for.
  EXPECT_EQ(panel()->getParent(), lobby->scene.get());
  EXPECT_TRUE(panel()->isRunning());
  headless_.tap(Vec2(10, 10));
  EXPECT_EQ(lobby->began, 0);
}

TEST_F(DialogPresenterTest, ThePanelKeepsCoveringAResizedWindow) {
  runScene();
  dialogs_.showMessageBox("text", "title");
  headless_.view()->setFrameSize(Size(1664, 768));  // 19.5:9
  headless_.step();
  const Size visible = headless_.director()->getVisibleSize();
  // Without this check the test could pass with a visible size that never changed from 1024. At
  // 1664 by 768 the box's centre has to come to (832, 384).
  ASSERT_GT(visible.width, 1024);
  EXPECT_EQ(panel()->getContentSize(), visible);
  EXPECT_FLOAT_EQ(centreOf(panel()->getBox()).x, visible.width / 2);
  EXPECT_FLOAT_EQ(centreOf(panel()->getBox()).y, visible.height / 2);
}

TEST_F(DialogPresenterTest, AScriptedChoiceAnswersAPromptOnTheNextTurnWithoutDrawingIt) {
  runScene();
  std::vector<std::string> answers;
  dialogs_.scriptChoice(1);
  prompt("scripted", &answers);
  // A scripted prompt makes no panel, and its callback must wait for the next step, so a caller
  // never gets its answer before showPrompt returns.
  EXPECT_FALSE(panel());
  EXPECT_TRUE(answers.empty()) << "answered inside the call";
  headless_.step();
  EXPECT_EQ(answers, std::vector<std::string>{"scripted:1"});

  prompt("drawn", &answers);  // the script is used up
  EXPECT_TRUE(panel());
  // With no choice left in the script this prompt is drawn and waits, so the number of answers
  // stays at 1.
  headless_.advance(0.5f);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(DialogPresenterTest, LongShortAndOddTextsStayInsideTheBoxAndTheWindow) {
  std::string longMessage;
  // Eight rounds of 63 characters make a message of 504, with spaces to wrap at.
  for (int i = 0; i < 8; ++i) longMessage += "Your love keeps us going. Please rate us and leave us 5 stars. ";
  // Covers empty texts, a control character, overlong texts and a word that cannot be wrapped. The
  // title with \x02 is written as two literals because a hex escape takes in every hex digit after
  // it, and the C of Coins is one.
  const DialogRecord cases[] = {
      {DialogRecord::Kind::Prompt, "", "", "", ""},
      {DialogRecord::Kind::MessageBox, "x",
       "Buy \x02"
       "Coins",
       "", ""},
      {DialogRecord::Kind::Prompt, longMessage, std::string(80, 'W'), "A BUTTON WITH A VERY LONG TEXT ON IT",
       "AND ANOTHER ONE JUST AS LONG AS THAT"},
      {DialogRecord::Kind::MessageBox, std::string(300, 'M'), "Unbroken", "", ""},  // no space to wrap at
  };
  runScene();
  for (const DialogRecord& dialog : cases) {
    SCOPED_TRACE(dialog.title);
    RefPtr<DialogPanel> made(DialogPanel::create(dialog));
    ASSERT_TRUE(made);
    // The panel goes straight into the scene without the presenter, so its boxes can be compared
    // with the window in world coordinates.
    headless_.director()->getRunningScene()->addChild(made.get());
    const Rect window(Vec2::ZERO, headless_.director()->getVisibleSize());
    const Rect box = worldBox(made->getBox());
    const Rect inset = worldBox(made->getBox()->getChildByName("dialog_inset"));
    const auto inside = [](const Rect& inner, const Rect& outer) {
      // Allows half a unit on each side, so rounding in the layout does not count as sticking out.
      return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
             inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    };
    EXPECT_TRUE(inside(box, window));
    EXPECT_TRUE(inside(inset, box));
    EXPECT_TRUE(inside(worldBox(made->getMessage()), inset));
    EXPECT_TRUE(inside(worldBox(made->getTitle()), box));
    // The y axis points up, so "above" means that the title's lower edge is at or over the inset's
    // upper edge.
    EXPECT_GE(worldBox(made->getTitle()).getMinY(), inset.getMaxY()) << "the title above the message";
    for (int i = 0; i < made->getButtonCount(); ++i) {
      const Rect button = worldBox(made->getButton(i));
      EXPECT_TRUE(inside(button, box)) << i;
      EXPECT_LE(button.getMaxY(), inset.getMinY()) << "button " << i << " below the message";
      for (const Node* child : made->getButton(i)->getChildren()) {
        if (dynamic_cast<const Label*>(child)) {
          // Checks the text against its own button and not just the box, so a long text cannot run
          // over into the neighbouring button.
          EXPECT_TRUE(inside(worldBox(child), button)) << "text of " << i;
        }
      }
    }
    // A message box has a single button and so no pair to compare.
    if (made->getButtonCount() == 2) {
      EXPECT_LT(worldBox(made->getButton(0)).getMaxX(), worldBox(made->getButton(1)).getMinX());
    }
    // Takes the panel out before the next case, so the panels do not pile up in the scene.
    made->removeFromParent();
  }
}

TEST(DesktopOptionsDialogs, AnswersAreChosenByFlagAndDialogsAreDrawnWhenSomebodyCanTapOrSeeThem) {
  const auto parse = [](std::vector<std::string> arguments, std::string& error) {
    // The lookup function passed in finds nothing for whatever name it is asked, so the result
    // depends on the arguments alone.
    return DesktopOptions::parse(
        arguments, [](const char*) -> const char* { return nullptr; }, error);
  };
  struct Case {
    std::vector<std::string> arguments;
    bool draws;
    std::vector<int> answers;
  };
  // Dialogs are drawn by default, and in a headless run when a script can tap them or a screenshot
  // can show them. A list of answers turns drawing off even when there is a script. The flag is
  // tried both with a separate value and with an equals sign.
  const Case cases[] = {
      {{}, true, {}},
      {{"--headless", "--script", "s.txt"}, true, {}},
      {{"--headless", "--screenshot", "x.png"}, true, {}},
      {{"--headless", "--quit-after", "2"}, false, {}},
      {{"--dialog-answers", "1,0,1"}, false, {1, 0, 1}},
      {{"--headless", "--script", "s.txt", "--dialog-answers=0"}, false, {0}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = parse(c.arguments, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->drawsDialogs(), c.draws) << ::testing::PrintToString(c.arguments);
    // value_or turns absent answers into an empty list, so the rows without the flag can be
    // compared in the same way.
    EXPECT_EQ(options->dialogAnswers.value_or(std::vector<int>{}), c.answers);
  }
  // Each entry breaks the list in its own way: no number, out of range, a comma with nothing
  // beside it, a wrong separator, a sign. "10" is refused too, and not read as 1 followed by 0.
  for (const char* bad : {"", "2", "1,", ",1", "10", "1,,0", "1;0", "-1"}) {
    std::string error;
    EXPECT_FALSE(parse({"--dialog-answers", bad}, error)) << bad;
    EXPECT_NE(error.find("--dialog-answers wants button numbers 0 or 1"), std::string::npos) << error;
  }
  EXPECT_NE(DesktopOptions::usage().find("--dialog-answers LIST"), std::string::npos);
}

}  // namespace
