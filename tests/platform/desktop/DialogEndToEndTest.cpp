/*
 * Runs the program three times on its dialogs gallery and judges each run by its exit status and
 * printed text: with a script that taps the drawn buttons, unattended, and with an answer given by
 * flag. The tap positions are worked out beforehand by laying out the same dialogs in this
 * process. They go into one script, which the first and the last run share.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItemSprite.h"
#include "platform/desktop/DialogGallery.h"
#include "platform/desktop/DialogPanel.h"
#include "platform/desktop/Gallery.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Where the program draws a dialog's button: the panel laid out here as it is there.
std::string buttonPoint(const engine::DialogRecord& dialog, int index) {
  engine::testing::HeadlessDirector headless;
  // On failure the script gets the line "tap none", which has one argument where tap takes two, so
  // a broken layout shows up as a failed first run.
  if (!Gallery::loadResources()) return "none";
  const engine::RefPtr<DialogPanel> panel(DialogPanel::create(dialog));
  if (!panel || !panel->getButton(index)) return "none";
  const engine::Node* button = panel->getButton(index);
  // Takes the middle of the button in its own space, (100, 40) for one of 200 by 80, and carries
  // it through the button's ancestors up to the panel, which is in no scene here.
  const engine::Vec2 at = button->getNodeToWorldTransform().apply(
      engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
  // Cuts fractions off, so 612.5 is written as 612. The space separates the two arguments of tap.
  return std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y));
}

bool has(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

TEST(DialogEndToEndTest, AScriptTapsTheDrawnDialogsAndTheFlagOrAHeadlessRunAnswersThemInstead) {
  using Kind = engine::DialogRecord::Kind;
  const std::string rateUs =
      buttonPoint({Kind::Prompt, DialogGallery::kPromptMessage, "Rate Us", "Later", "Rate Us"}, 1);
  const std::string ok =
      buttonPoint({Kind::MessageBox, DialogGallery::kMessageBoxText, "Transaction Failed", {}, {}}, 0);
  engine::testing::TemporaryDirectory dir;
  const auto script = dir.path() / "dialogs.txt";
  // The unnamed stream closes at the end of this statement, so the whole script is on disk before
  // the program reads it. The first expect-node makes sure the prompt is up before it is tapped,
  // and each wait gives the next dialog time to show.
  std::ofstream(script) << "wait 0.1\nexpect-node dialog_button1\ntap " << rateUs << "\nwait 0.1\ntap " << ok
                        << "\nwait 0.1\nexpect-node ask_prompt\n";

  const std::string gallery = "--headless --fast --data-dir " + (dir.path() / "data").string() + " --gallery dialogs";
  const ProgramRun tapped = runProgram(gallery + " --script " + script.string());
  EXPECT_EQ(tapped.status, 0) << tapped.output;
  EXPECT_TRUE(has(tapped.output, "prompt \"Rate Us\" closed with button 1")) << tapped.output;
  EXPECT_TRUE(has(tapped.output, "message box \"Transaction Failed\" closed with button 0")) << tapped.output;

  // With neither a script nor a screenshot nobody can tap, so the prompt gets 0 by itself; the
  // absent "closed with button" shows that no drawn button was involved.
  const ProgramRun unattended = runProgram(gallery + " --quit-after 0.5");
  EXPECT_EQ(unattended.status, 0) << unattended.output;
  EXPECT_TRUE(has(unattended.output, "[Later | Rate Us] answered 0")) << unattended.output;
  EXPECT_FALSE(has(unattended.output, "closed with button")) << unattended.output;

  // The flag answers the prompt with 1 before it is drawn, so the script's first expect-node fails
  // and the run has to end with status 1.
  const ProgramRun answered = runProgram(gallery + " --script " + script.string() + " --dialog-answers 1");
  EXPECT_EQ(answered.status, 1) << "nothing drawn for the script to find\n" << answered.output;
  EXPECT_TRUE(has(answered.output, "[Later | Rate Us] answered 1")) << answered.output;
  EXPECT_TRUE(has(answered.output, "no visible node named \"dialog_button1\"")) << answered.output;
}

}  // namespace
