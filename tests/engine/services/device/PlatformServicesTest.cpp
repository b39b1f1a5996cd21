/*
 * Checks the desktop versions of dialogs and device services, and the dialogs that tests answer by
 * hand. Desktop prompts answer through the main thread queue, so nothing arrives until the queue
 * runs, while the recording dialogs wait for an explicit choice. The device tests cover which
 * addresses may be opened, how one is handed to the system's opener, and how a locale becomes a
 * language.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "ZipFixture.h"
#include "engine/base/Log.h"
#include "engine/services/DesktopDevice.h"
#include "engine/services/DesktopDialogs.h"
#include "engine/services/RecordingDialogs.h"

namespace {

using namespace engine;

TEST(DesktopDialogs, AnswersPromptsOnTheNextTurnWithTheScriptThenTheFirstButton) {
  MainThreadQueue queue;
  DesktopDialogs dialogs(queue);
  std::vector<std::string> lines;
  // The sink writes into a local list, so it is removed again before the list goes away.
  setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  // One scripted answer for two prompts: the first gets 1, the second falls back to button 0.
  dialogs.scriptChoice(1);
  std::vector<int> choices;
  for (int i = 0; i < 2; ++i) {
    dialogs.showPrompt("Please rate us", "Rate Us", "Later", "Rate Us", [&](int c) { choices.push_back(c); });
  }
  dialogs.showMessageBox("Your purchase has failed. Please try again later.", "Transaction Failed");
  setLogSink({});
  EXPECT_TRUE(choices.empty()) << "answered inside the call";
  queue.runPending();

  EXPECT_EQ(choices, (std::vector<int>{1, 0}));
  ASSERT_EQ(dialogs.shown().size(), 3u);
  EXPECT_EQ(dialogs.shown()[0],
            (DialogRecord{DialogRecord::Kind::Prompt, "Please rate us", "Rate Us", "Later", "Rate Us"}));
  EXPECT_EQ(dialogs.shown()[2], (DialogRecord{DialogRecord::Kind::MessageBox,
                                              "Your purchase has failed. Please try again later.",
                                              "Transaction Failed",
                                              {},
                                              {}}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("Transaction Failed"), std::string::npos);
}

TEST(RecordingDialogs, HoldsPromptsUntilTheTestChooses) {
  RecordingDialogs dialogs;
  std::vector<int> choices;
  // The factors show which prompt was answered. Choosing 1 gives 10 from the older prompt; the
  // newer one would have given 100.
  dialogs.showPrompt("a", "A", "x", "y", [&](int c) { choices.push_back(c * 10); });
  dialogs.showPrompt("b", "B", "x", "y", [&](int c) { choices.push_back(c * 100); });
  EXPECT_EQ(dialogs.openPrompts(), 2u);
  EXPECT_TRUE(dialogs.choose(1));
  EXPECT_TRUE(dialogs.choose(0));
  // Both prompts are answered by now, so there is nothing left to choose for.
  EXPECT_FALSE(dialogs.choose(1));
  EXPECT_EQ(choices, (std::vector<int>{10, 0}));
}

TEST(Device, OpensOnlyAddressesWithASchemeAndNoControlCharacters) {
  // A scheme starts with a letter, and something must follow the colon, so "http:" is refused. A
  // space is accepted after the scheme but not inside it.
  const std::pair<std::string, bool> cases[] = {
      {"market://details?id=com.quorvinlabs.slots", true},
      {"mailto:support@quorvin.example?subject=Help me", true},
      {"https://quorvin.example/a;b", true},
      {"x-app+v1.2:open", true},
      {"-oProxyCommand=evil", false},
      {"/etc/passwd", false},
      {"file", false},
      {":nothing", false},
      {"1http://a", false},
      {"http:", false},
      {"mailto:a@b\nrm -rf /", false},
      {"ht tp://a", false},
      {"", false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(Device::isOpenableUrl(url), openable) << url;
}

TEST(DesktopDevice, RecordsAddressesAndLaunchesThemOnlyWhenAsked) {
  DesktopDevice quiet;
  // With default options an accepted address is recorded and reported as opened without starting a
  // program.
  EXPECT_TRUE(quiet.openUrl("market://details?id=com.quorvinlabs.slots"));
  EXPECT_FALSE(quiet.openUrl("--help"));
  EXPECT_EQ(quiet.openedUrls(), std::vector<std::string>{"market://details?id=com.quorvinlabs.slots"});

  // A stand-in xdg-open on PATH reports how many arguments it got, and the address, into a FIFO.
  testing_zip::TempDir dir;
  // Reading a FIFO waits for its writer, so the test needs no polling for the launched script.
  const auto fifo = dir.path() / "report";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testing_zip::writeFile(dir.path() / "xdg-open",
                         "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + fifo.string() + "'\n");
  chmod((dir.path() / "xdg-open").c_str(), 0700);
  // Copied at once, because setenv may invalidate the pointer getenv returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);

  DesktopDevice::Options options;
  options.launchUrls = true;
  DesktopDevice launching(options);
  // A shell would split this address at its spaces and semicolon and run the touch command. The
  // report "1|" plus the address proves that it arrived whole as one argument.
  const std::string url = "mailto:help@quorvin.example?subject=a b; touch '" + (dir.path() / "pwned").string() + "'";
  const bool launched = launching.openUrl(url);
  // Restored before the assertion, which may leave the test early. That assertion also guards the
  // FIFO read, which would hang without a writer.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(launched);
  EXPECT_EQ(testing_zip::readFile(fifo), "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

TEST(DesktopDevice, DescribesTheMachineForTheAccountServer) {
  const std::pair<std::string, std::string> locales[] = {
      {"pt_BR.UTF-8", "pt"}, {"de_DE@euro", "de"}, {"EN_us", "en"}, {"fil_PH", "fil"}, {"hi", "hi"},
      {"C", "en"},           {"C.UTF-8", "en"},    {"POSIX", "en"}, {"", "en"},        {"../x", "en"},
  };
  // The language is the part before "_", "." or "@" in lower case, so "EN_us" gives "en". Names
  // without a usable language fall back to "en".
  for (const auto& [locale, language] : locales) EXPECT_EQ(DesktopDevice::languageOfLocale(locale), language) << locale;

  DesktopDevice device;
  EXPECT_TRUE(device.systemInfo().starts_with("Linux "));
  device.setFrameSize({1280, 720});
  device.setKeepScreenOn(true);
  EXPECT_EQ(device.frameSize().width, 1280);
  EXPECT_EQ(device.frameSize().height, 720);
  EXPECT_TRUE(device.keepsScreenOn());
}

}  // namespace
