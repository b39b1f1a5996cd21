/*
 * Drives the script parser and the player with recorded hooks in place of a window or a server.
 * Scripts go in as text, `SessionScript::parse` turns them into commands, and a `ScriptPlayer` is
 * stepped by hand, usually 0.1 s a frame. What it does comes back through the hooks of a
 * `Recorder` as lines of text, which the tests compare with the expected order and frames. Scenes
 * are small node trees built in the test and changed between frames, as server answers would
 * change them. A `Recorder` has to outlive the players made from it, since their hooks point back
 * to it.
 */
#include "platform/desktop/ScriptPlayer.h"

#include <gtest/gtest.h>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

namespace {

TEST(SessionScriptTest, ReadsEveryCommandAndNamesTheLineOfAFault) {
  std::string error;
  const auto script = SessionScript::parse(
      "# a session\n\ntap 10 20\ndrag 1 2 3 4 0.5  # swipe\nwait 1\nkey escape\nshot a.png\nexpect-node back\n"
      "background\nforeground\n",
      error);
  ASSERT_TRUE(script) << error;
  // Ten lines give eight commands: the comment line and the blank one leave none behind.
  ASSERT_EQ(script->commands.size(), 8u);
  using Kind = SessionScript::Command::Kind;
  EXPECT_EQ(script->commands[0].kind, Kind::Tap);
  EXPECT_EQ(script->commands[0].from, engine::Vec2(10, 20));
  EXPECT_EQ(script->commands[0].line, 3);
  EXPECT_EQ(script->commands[1].to, engine::Vec2(3, 4));
  EXPECT_FLOAT_EQ(script->commands[1].seconds, 0.5f);
  EXPECT_EQ(script->commands[4].text, "a.png");
  EXPECT_EQ(script->commands[7].kind, Kind::Foreground);

  const std::pair<const char*, const char*> faults[] = {
      {"tap 1", "line 1: tap takes 2 arguments"},
      {"wait\n", "line 1: wait takes 1 argument"},
      {"\nwait x", "line 2: \"x\" is not a number"},
      {"wait -1", "line 1: a time cannot be negative"},
      {"wait nan", "line 1: \"nan\" is not a number"},
      {"jump 1 2", "line 1: unknown command \"jump\""},
      {"shot", "line 1: shot takes 1 argument"},
      {"tap-node", "line 1: tap-node takes 1 argument"},
      {"wait-text 5", "line 1: wait-text takes at least 2 arguments"},
      {"wait-any 5", "line 1: wait-any takes at least 2 arguments"},
      {"wait-any 5 node a | button b",
       "line 1: \"button b\" is not a condition (node NAME, enabled NAME or text TEXT)"},
      {"if node a b", "line 1: \"node a b\" is not a condition (node NAME, enabled NAME or text TEXT)"},
      {"if node a |", "line 1: \"\" is not a condition (node NAME, enabled NAME or text TEXT)"},
      {"if node a\nwait 1\nelse\nwait 1", "line 3: else without an end"},
      {"if node a\nif node b\nend", "line 1: if without an end"},
      {"wait 1\nend", "line 2: end without an if or while"},
      {"while 5 node a\nelse\nend", "line 2: an else in a while"},
      {"while 5 node a\nif node b\nend", "line 1: while without an end"},
      {"while node a\nend", "line 1: \"node\" is not a number"},
      {"while 0 node a\nend", "line 1: a while's passes are a whole number from 1 to 10000"},
      {"while 2.5 node a\nend", "line 1: a while's passes are a whole number from 1 to 10000"},
      {"if node a\nelse\nelse\nend", "line 3: a second else"},
  };
  for (const auto& [text, message] : faults) {
    // The same `error` string serves every case, so each failed parse has to replace the message
    // of the one before.
    EXPECT_FALSE(SessionScript::parse(text, error)) << text;
    EXPECT_EQ(error, message);
  }
  // One byte over the limit. The text is nothing but `#`, a plain comment, so its size is the only
  // thing that can make the parse fail.
  EXPECT_FALSE(SessionScript::parse(std::string(SessionScript::kMaxBytes + 1, '#'), error));

  // A label's text is the rest of the line, inner spaces kept; a comment still ends it.
  const auto texts = SessionScript::parse("wait-text 30 TRYING TO  CONNECT ....  # the overlay\ntap-node deal\n", error);
  ASSERT_TRUE(texts) << error;
  EXPECT_EQ(texts->commands[0].kind, Kind::WaitText);
  EXPECT_FLOAT_EQ(texts->commands[0].seconds, 30);
  EXPECT_EQ(texts->commands[0].text, "TRYING TO  CONNECT ....");
  EXPECT_EQ(texts->commands[1].kind, Kind::TapNode);
  EXPECT_EQ(texts->commands[1].text, "deal");

  // Spaces around a bar are dropped, and a bar needs none, but the two spaces inside the label's
  // text stay. The conditions keep the order in which they were written.
  const auto any = SessionScript::parse("wait-any 90 enabled pack|text Sorry! You  Lost | node lobby\n", error);
  ASSERT_TRUE(any) << error;
  using Condition = SessionScript::Condition;
  const std::vector<Condition> expected = {{Condition::Kind::Enabled, "pack"},
                                           {Condition::Kind::Text, "Sorry! You  Lost"},
                                           {Condition::Kind::Node, "lobby"}};
  EXPECT_EQ(any->commands[0].conditions, expected);
  EXPECT_FLOAT_EQ(any->commands[0].seconds, 90);
}

// Records what the player did, frame by frame.
struct Recorder {
  // Grows until a test clears it; clearing it before a frame leaves just that frame's events.
  std::vector<std::string> events;
  // Null until a test sets it, which is enough for scripts that look for no node.
  engine::RefPtr<engine::Node> scene;

  ScriptPlayer::Hooks hooks() {
    ScriptPlayer::Hooks h;
    // Makes one touch hook per word. Coordinates are cut to whole numbers, so 560.0 is written as
    // 560 and the events can be compared as text.
    const auto point = [this](const char* what) {
      return [this, what](const engine::Vec2& p) {
        events.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
      };
    };
    h.touchBegan = point("down");
    h.touchMoved = point("move");
    h.touchEnded = point("up");
    h.key = [this](const std::string& key) { events.push_back("key " + key); };
    h.background = [this] { events.push_back("background"); };
    h.shot = [this](const std::string& file) {
      events.push_back("shot " + file);
      // One agreed file name makes the hook report failure, so that a script can try out a picture
      // that cannot be taken.
      return file != "fails.png";
    };
    // Reads `scene` at the time of the call, so a scene set or replaced after `hooks()` is still
    // the one the player sees.
    h.scene = [this] { return scene.get(); };
    return h;
  }
};

// Parses a script that is expected to be sound and binds the player to `recorder`, which must stay
// in place for as long as the player runs.
ScriptPlayer play(const char* text, Recorder& recorder) {
  std::string error;
  auto script = SessionScript::parse(text, error);
  EXPECT_TRUE(script) << error;
  return ScriptPlayer(std::move(*script), recorder.hooks());
}

// Runs frames of 0.1 s until the script ends; the events of each frame joined by "; ".
std::vector<std::string> frames(ScriptPlayer& player, Recorder& recorder, int limit = 50) {
  std::vector<std::string> out;
  // The limit ends a script that would never finish: 50 frames of 0.1 s are 5 s of script time.
  // Callers then check `finished()` to tell the two apart.
  for (int i = 0; i < limit && !player.finished(); ++i) {
    recorder.events.clear();
    player.beforeFrame(0.1f);
    player.afterFrame();
    std::string joined;
    for (const std::string& e : recorder.events) joined += (joined.empty() ? "" : "; ") + e;
    // A frame in which nothing happened still adds an empty string, so an entry's position is its
    // frame number.
    out.push_back(joined);
  }
  return out;
}

TEST(ScriptPlayerTest, TouchesWaitsAndPicturesLandOnTheirFrames) {
  Recorder recorder;
  ScriptPlayer player = play("tap 5 6\nwait 0.2\ndrag 0 0 40 0 0.4\nkey escape\nshot a.png\nbackground", recorder);
  EXPECT_TRUE(player.takesPictures());
  // The 40 points of the drag over 0.4 s come to 10 points per 0.1 s frame. The key and the shot
  // take no time and join the frame of the release, while the command after a shot is held back to
  // the next frame.
  const std::vector<std::string> expected = {
      "down 5,6",  // the press has a frame of its own
      "up 5,6",    // released a frame later, the wait begins
      "",          // 0.2 s of waiting
      "down 0,0",  // the drag starts
      "move 10,0",
      "move 20,0",
      "move 30,0",                                   // evenly over its 0.4 s
      "move 40,0; up 40,0; key escape; shot a.png",  // the shot is of the frame after the key
      "background",
  };
  EXPECT_EQ(frames(player, recorder), expected);
  EXPECT_TRUE(player.finished());
  EXPECT_FALSE(player.failed());
}

TEST(ScriptPlayerTest, AMissingNodeOrAFailedPictureFailsTheRun) {
  Recorder recorder;
  recorder.scene = engine::Node::create();
  engine::Node* shown = engine::Node::create();
  shown->setName("shown");
  engine::Node* hidden = engine::Node::create();
  hidden->setName("hidden");
  hidden->setVisible(false);
  // Visible in itself but under a hidden parent, so a lookup that tested just the node's own flag
  // would wrongly find it.
  engine::Node* insideHidden = engine::Node::create();
  insideHidden->setName("inside");
  hidden->addChild(insideHidden);
  recorder.scene->addChild(shown);
  recorder.scene->addChild(hidden);

  struct Case {
    const char* script;
    const char* failure;  // empty: passes
  };
  const Case cases[] = {
      {"expect-node shown", ""},
      {"expect-node hidden", "line 1: no visible node named \"hidden\""},
      {"wait 0\nexpect-node inside", "line 2: no visible node named \"inside\""},
      {"shot fails.png\nexpect-node shown", "line 1: cannot take the picture fails.png"},
      {"wait-node 5 shown", ""},
      {"wait-node 0 hidden", "line 1: no visible node named \"hidden\" after 0 s"},
  };
  for (const Case& c : cases) {
    ScriptPlayer player = play(c.script, recorder);
    frames(player, recorder);
    EXPECT_TRUE(player.finished()) << c.script;
    EXPECT_EQ(player.failure(), c.failure) << c.script;
    EXPECT_EQ(player.failed(), *c.failure != '\0') << c.script;
  }
}

TEST(ScriptPlayerTest, WaitNodeWaitsFramesUntilTheNodeShows) {
  Recorder recorder;
  recorder.scene = engine::Node::create();
  engine::Node* lobby = engine::Node::create();
  lobby->setName("lobby");
  lobby->setVisible(false);
  recorder.scene->addChild(lobby);
  ScriptPlayer player = play("wait-node 10 lobby\nkey escape", recorder);
  // Three frames make 0.3 s, far below the limit of 10 s, so the player has to be waiting still,
  // neither done nor failed.
  for (int i = 0; i < 3; ++i) {
    player.beforeFrame(0.1f);
    EXPECT_FALSE(player.finished());
  }
  lobby->setVisible(true);  // the server answered
  recorder.events.clear();
  // One step both ends the wait and presses the key: a wait that is met costs no extra frame.
  player.beforeFrame(0.1f);
  EXPECT_TRUE(player.finished());
  EXPECT_FALSE(player.failed());
  EXPECT_EQ(recorder.events, std::vector<std::string>{"key escape"});
}

// A tap-node presses where the layout has put the node: the middle of the first one of that name
// on screen, past a hidden one and one scrolled off to the right.
TEST(ScriptPlayerTest, TapNodePressesTheMiddleOfTheNodeOnScreen) {
  Recorder recorder;
  recorder.scene = engine::Node::create();
  recorder.scene->setContentSize(engine::Size(1024, 768));
  const auto button = [&](bool visible, float x) {
    engine::Node* panel = engine::Node::create();
    panel->setPosition(engine::Vec2(x, 100));
    panel->setVisible(visible);
    engine::Node* deal = engine::Node::create();
    deal->setName("deal");
    deal->setContentSize(engine::Size(80, 40));
    deal->setPosition(engine::Vec2(20, 30));
    panel->addChild(deal);
    recorder.scene->addChild(panel);
  };
  // Three panels hold a node of the same name. The first is hidden and the second, at x 2000, lies
  // beyond the scene's width of 1024, which leaves the third as the one to press.
  button(false, 0);
  button(true, 2000);
  button(true, 500);
  ScriptPlayer player = play("tap-node deal\ntap-node missing", recorder);
  // The middle is the panel's place plus the button's plus half its size: 500 + 20 + 40 = 560 and
  // 100 + 30 + 20 = 150. The second tap fails in the frame that releases the first, so it adds no
  // entry.
  const std::vector<std::string> expected = {"down 560,150", "up 560,150"};
  EXPECT_EQ(frames(player, recorder), expected);
  EXPECT_EQ(player.failure(), "line 2: no visible node named \"missing\" on screen");
}

TEST(ScriptPlayerTest, WaitTextWaitsForAVisibleLabelHoldingTheText) {
  Recorder recorder;
  recorder.scene = engine::Node::create();
  engine::RefPtr<engine::Label> overlay(engine::create<engine::Label>());
  ASSERT_TRUE(overlay);
  overlay->setString("TRYING TO CONNECT ....");
  overlay->setVisible(false);
  recorder.scene->addChild(overlay.get());
  // A part of the label's text is enough for `wait-text`, unlike `tap-text` below, which wants all
  // of it.
  ScriptPlayer player = play("wait-text 10 TO CONNECT\nkey escape", recorder);
  player.beforeFrame(0.1f);
  EXPECT_FALSE(player.finished());
  overlay->setVisible(true);
  player.beforeFrame(0.1f);
  EXPECT_TRUE(player.finished());
  EXPECT_FALSE(player.failed());

  // A caption is tapped where it is drawn, and only by its whole text.
  overlay->setPosition(engine::Vec2(300, 200));
  ScriptPlayer tap = play("tap-text TRYING TO CONNECT ....\ntap-text TRYING", recorder);
  const std::vector<std::string> taps = {"down 300,200", "up 300,200"};
  EXPECT_EQ(frames(tap, recorder), taps);
  EXPECT_EQ(tap.failure(), "line 2: no visible text \"TRYING\" on screen");

  // The overlay is visible here but holds other text, so the wait runs out in its first frame.
  ScriptPlayer late = play("wait-text 0 WINNER", recorder);
  frames(late, recorder);
  EXPECT_EQ(late.failure(), "line 1: no visible text \"WINNER\" after 0 s");
}

// The bots decide how a round goes; a script branches on what the screen shows.
TEST(ScriptPlayerTest, IfElseAndWaitAnyFollowTheScene) {
  Recorder recorder;
  recorder.scene = engine::Node::create();
  engine::Node* shown = engine::Node::create();
  shown->setName("shown");
  recorder.scene->addChild(shown);
  engine::RefPtr<engine::Label> banner(engine::create<engine::Label>());
  ASSERT_TRUE(banner);
  banner->setString("Starting New Round in Few Seconds");
  recorder.scene->addChild(banner.get());
  engine::Menu* menu = engine::Menu::create();
  engine::MenuItem* pack = engine::MenuItem::create();
  ASSERT_TRUE(pack);
  pack->setName("pack");
  // The button starts disabled, and its child lets the cases check that the state of the item
  // reaches down to what it holds.
  pack->setEnabled(false);
  engine::Node* packLabel = engine::Node::create();
  packLabel->setName("pack_label");
  pack->addChild(packLabel);
  menu->addChild(pack);
  recorder.scene->addChild(menu);

  struct Case {
    const char* script;
    const char* keys;  // the keys pressed, in order
  };
  // In the nested cases an `else` belongs to its own `if`. When the outer condition fails, the
  // inner block is skipped with its `end`, and play goes on at the outer `else`, giving "b". When
  // it holds, the outer `else` is passed over, giving "b c e" without "d".
  const Case cases[] = {
      {"if node shown\nkey a\nelse\nkey b\nend\nkey c", "a c"},
      {"if node missing\nkey a\nelse\nkey b\nend\nkey c", "b c"},
      {"if node missing\nkey a\nend\nkey c", "c"},
      {"if node pack\nkey a\nend", "a"},          // a disabled button is still shown
      {"if enabled pack\nkey a\nend", ""},        // but takes no taps,
      {"if enabled pack_label\nkey a\nend", ""},  // nor does what it holds
      {"if enabled shown\nkey a\nend", "a"},      // a plain node always does
      {"if node missing | text New Round\nkey a\nend", "a"},
      {"if node shown\nif node missing\nkey a\nelse\nkey b\nend\nkey c\nelse\nkey d\nend\nkey e", "b c e"},
      {"if node missing\nif node shown\nkey a\nend\nelse\nif node shown\nkey b\nend\nend", "b"},
  };
  for (const Case& c : cases) {
    ScriptPlayer player = play(c.script, recorder);
    recorder.events.clear();
    for (int i = 0; i < 50 && !player.finished(); ++i) player.beforeFrame(0.1f);
    std::string keys;
    // Drops the four characters of "key " from each event, which works because these scripts do
    // nothing but press keys.
    for (const std::string& event : recorder.events) keys += (keys.empty() ? "" : " ") + event.substr(4);
    EXPECT_FALSE(player.failed()) << c.script;
    EXPECT_EQ(keys, c.keys) << c.script;
  }

  // wait-any goes on in the frame the first condition holds.
  ScriptPlayer waiting = play("wait-any 10 enabled pack | text WINNER\nkey escape", recorder);
  waiting.beforeFrame(0.1f);
  waiting.beforeFrame(0.1f);
  EXPECT_FALSE(waiting.finished()) << waiting.failure();
  pack->setEnabled(true);
  recorder.events.clear();
  waiting.beforeFrame(0.1f);
  EXPECT_TRUE(waiting.finished());
  EXPECT_EQ(recorder.events, std::vector<std::string>{"key escape"});

  // A while runs its lines again, a pass a frame at least, until its condition fails or its
  // passes are used up; entered again, it counts from the start.
  ScriptPlayer::Hooks hooks = recorder.hooks();
  int turns = 0;
  hooks.key = [&](const std::string& key) {
    recorder.events.push_back(key);
    if (key == "turn" && ++turns == 3) shown->setVisible(false);  // the round is over
  };
  struct Loop {
    const char* script;
    std::vector<std::string> keys;
    int frames;
  };
  // In the first loop the third turn hides the node, so the fourth frame finds the condition false
  // and presses "done". In the last, two outer passes of two turns and an "outer" take three
  // frames each, and a seventh ends the loop. Its third turn hides `shown` too, but a condition is
  // tested just at the start of a pass, so that pass runs to its end.
  const Loop loops[] = {
      {"while 10 node shown\nkey turn\nend\nkey done", {"turn", "turn", "turn", "done"}, 4},
      {"while 2 node shown\nkey turn\nend\nkey done", {"turn", "turn", "done"}, 3},
      {"while 2 node shown\nwhile 2 text New Round\nkey turn\nend\nkey outer\nend",
       {"turn", "turn", "outer", "turn", "turn", "outer"}, 7},  // the inner one counts again each time
  };
  for (const Loop& l : loops) {
    ScriptPlayer loop = play(l.script, recorder);
    // Replaces the hooks that `play` has set, before the first frame runs.
    loop.setHooks(hooks);
    // The count and the node's visibility carry over from the loop before, so both go back to the
    // start for each script.
    turns = 0;
    shown->setVisible(true);
    recorder.events.clear();
    // Hides the function `frames` inside this block; the call further down is outside it and means
    // the function again.
    int frames = 0;
    for (; frames < 20 && !loop.finished(); ++frames) loop.beforeFrame(0.1f);
    EXPECT_EQ(recorder.events, l.keys) << l.script;
    EXPECT_EQ(frames, l.frames) << l.script;
  }
  shown->setVisible(true);

  menu->setEnabled(false);  // a disabled menu takes no taps for any of its items
  // The button itself has been enabled since the `wait-any` above, so the disabled menu alone
  // keeps the condition from holding. The message repeats the conditions as the script wrote them.
  ScriptPlayer late = play("wait-any 0 enabled pack | text WINNER", recorder);
  frames(late, recorder);
  EXPECT_EQ(late.failure(), "line 1: none of enabled pack | text WINNER after 0 s");
}

}  // namespace
