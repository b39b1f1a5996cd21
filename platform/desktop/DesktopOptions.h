#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the quorvin program was asked to do, from its flags, the environment and the build's
// defaults (in that order of precedence).
struct DesktopOptions {
  bool help = false;
  bool headless = false;
  bool fast = false;  // steps 1/60 s per frame as fast as it can instead of in real time
  int width = 1024;   // window or offscreen frame, in pixels
  int height = 768;
  std::string gallery;  // empty: the game; "index": the gallery's index
  std::string screenshot;
  double screenshotAfter = 0;
  std::string script;
  double quitAfter = 0;  // seconds of session time; 0: run until asked to stop
  std::string dataDir;
  std::string resources;
  // Given (--dialog-answers): prompts are answered with these choices, then with the first button,
  // and no dialog is drawn.
  std::optional<std::vector<int>> dialogAnswers;
  // Given (--seed): the device's game draws (the reels, the bonus rounds) start from this seed
  // instead of the system's entropy and the clock, and frames step exactly 1/60 s (paced in real
  // time unless --fast), so that a session replays alike.
  std::optional<uint32_t> seed;
  std::string frameStats;  // where the frame times and peak memory go at the end; empty: nowhere

  // The host settings the phone build fixed at build time.
  std::string apiHost;
  std::string assetHost;
  std::string pushHost;
  std::string pushAppId;
  std::string supportAddress;
  std::string storeKey;

  // Parses argv (without the program name) over the environment and the build defaults. On a bad
  // flag returns nothing and sets `error` to a sentence that says what is wrong.
  using Environment = std::function<const char*(const char* name)>;
  static std::optional<DesktopOptions> parse(const std::vector<std::string>& arguments, const Environment& environment,
                                             std::string& error);
  // The --help text: every flag with its argument, environment variable and default.
  static std::string usage();

  // Whether dialogs are drawn over the scene, for a person or a script to tap or a picture to show;
  // otherwise prompts are answered from --dialog-answers.
  bool drawsDialogs() const { return !dialogAnswers && (!headless || !script.empty() || !screenshot.empty()); }
};
