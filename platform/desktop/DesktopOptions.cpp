/*
 * Turns environment variables and command-line words into a DesktopOptions, or into one error
 * text. The table kFlags drives it all: the environment pass, the lookup of each flag and the help
 * text read the same rows, and each row's setter checks and stores its value. Values are applied
 * in the order build defaults, environment, command line, so a later source overrides an earlier
 * one.
 */
#include "platform/desktop/DesktopOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

#ifndef QUORVIN_DEFAULT_API_HOST
// Each of these defaults can be replaced by defining the macro in the build; the local values
// apply only when it is not defined.
#define QUORVIN_DEFAULT_API_HOST "http://127.0.0.1:8080"
#endif
#ifndef QUORVIN_DEFAULT_ASSET_HOST
#define QUORVIN_DEFAULT_ASSET_HOST "http://127.0.0.1:8080"
#endif
#ifndef QUORVIN_DEFAULT_PUSH_HOST
#define QUORVIN_DEFAULT_PUSH_HOST "http://127.0.0.1:8080"
#endif
#ifndef QUORVIN_DEFAULT_PUSH_APP_ID
#define QUORVIN_DEFAULT_PUSH_APP_ID "com.quorvinlabs.slots"
#endif
#ifndef QUORVIN_DEFAULT_SUPPORT_ADDRESS
#define QUORVIN_DEFAULT_SUPPORT_ADDRESS "support@quorvinlabs.invalid"
#endif
#ifndef QUORVIN_DEFAULT_STORE_KEY
#define QUORVIN_DEFAULT_STORE_KEY ""
#endif
#ifndef QUORVIN_DEFAULT_RESOURCES
#define QUORVIN_DEFAULT_RESOURCES ""
#endif

namespace {

// Sets one option from its argument; returns an error text, empty when the value is good.
using Setter = std::string (*)(DesktopOptions&, std::string_view);

// One row of the option table. A null argument means the setter is called with an empty text,
// which the switches ignore.
struct Flag {
  const char* name;
  const char* argument;     // null for a switch
  const char* environment;  // null when only the flag sets it
  const char* help;
  Setter set;
  const char* defaultValue;  // shown in --help; null shows nothing
};

// The whole text must be a number: "2.5" passes, while "2.5s" stops at the s and is refused. out
// keeps its old value on failure.
std::string parseSeconds(std::string_view text, double& out) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan" as numbers, so isfinite has to refuse them.
  if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) {
    return "wants a number of seconds (0 or more), not \"" + std::string(text) + "\"";
  }
  out = value;
  return {};
}

// Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" fails because its
// second part, "600x2", is not read to the end. Width and height are stored only when both parts
// are good, so a refused size changes neither.
std::string parseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  const auto parsePart = [](std::string_view part, int& value) {
    const auto [end, status] = std::from_chars(part.data(), part.data() + part.size(), value);
    return status == std::errc() && end == part.data() + part.size() && value >= 16 && value <= 8192;
  };
  if (x == std::string_view::npos || !parsePart(text.substr(0, x), w) || !parsePart(text.substr(x + 1), h)) {
    return "wants WIDTHxHEIGHT in pixels, each 16 to 8192, not \"" + std::string(text) + "\"";
  }
  width = w;
  height = h;
  return {};
}

// Digits stand at even positions and commas at odd ones, so the loop moves by two. For "1,0" it
// reads 1 at position 0 and 0 at position 2, then stops at 4.
std::string parseChoices(std::string_view text, std::optional<std::vector<int>>& out) {
  std::vector<int> choices;
  // The loop runs while at <= size, not <, so that an empty text and a trailing comma are refused:
  // for "1," it comes round with at = 2, where the digit is missing.
  for (size_t at = 0; at <= text.size(); at += 2) {
    // The last digit needs no comma after it; "10" fails here because a digit stands where the
    // comma belongs.
    const bool separated = at + 1 >= text.size() || text[at + 1] == ',';
    if (at >= text.size() || (text[at] != '0' && text[at] != '1') || !separated) {
      return "wants button numbers 0 or 1 separated by commas, like 1,0,1, not \"" + std::string(text) + "\"";
    }
    choices.push_back(text[at] - '0');
  }
  out = std::move(choices);
  return {};
}

std::string parseSeed(std::string_view text, std::optional<uint32_t>& out) {
  uint32_t value = 0;
  // Reading into an unsigned 32-bit value refuses a minus sign, and 4294967296 is reported as out
  // of range instead of wrapping to 0.
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size()) {
    return "wants a whole number from 0 to 4294967295, not \"" + std::string(text) + "\"";
  }
  out = value;
  return {};
}

// Refuses an empty value such as the one in "--gallery=", so the member keeps what it had.
std::string nonEmpty(std::string_view text, std::string& out) {
  if (text.empty()) return "wants a value";
  out = std::string(text);
  return {};
}

// A macro because the member's name has to be written into each lambda: without a capture the
// lambda converts to the plain function pointer in Flag.
#define QV_TEXT(member) [](DesktopOptions& o, std::string_view v) { return nonEmpty(v, o.member); }

// To add an option, add a row: parsing and help pick it up from here. The defaultValue column is
// only printed; the real defaults come from applyDefaults and the members' own initial values. The
// switches' setters use the comma operator to set the member and return an empty text, meaning no
// error.
const Flag kFlags[] = {
    {"help", nullptr, nullptr, "show this text and exit",
     [](DesktopOptions& o, std::string_view) { return (o.help = true, std::string()); }, nullptr},
    {"headless", nullptr, nullptr, "no window; draws offscreen only when a picture is asked for",
     [](DesktopOptions& o, std::string_view) { return (o.headless = true, std::string()); }, nullptr},
    {"fast", nullptr, nullptr, "step 1/60 s per frame as fast as possible instead of in real time",
     [](DesktopOptions& o, std::string_view) { return (o.fast = true, std::string()); }, nullptr},
    {"size", "WxH", nullptr, "window (or offscreen frame) size in pixels",
     [](DesktopOptions& o, std::string_view v) { return parseSize(v, o.width, o.height); }, "1024x768"},
    {"gallery", "NAME", nullptr, "open the developer gallery at one screen (\"index\" lists them) instead of the game",
     QV_TEXT(gallery), nullptr},
    {"screenshot", "FILE", nullptr, "write a PNG of the frame on screen at --after", QV_TEXT(screenshot), nullptr},
    {"after", "SECONDS", nullptr, "session time of the --screenshot",
     [](DesktopOptions& o, std::string_view v) { return parseSeconds(v, o.screenshotAfter); }, "0"},
    {"script", "FILE", nullptr, "replay a session script, then exit", QV_TEXT(script), nullptr},
    {"dialog-answers", "LIST", nullptr, "answer prompts with these buttons (0 first, 1 second), then 0; draw no dialog",
     [](DesktopOptions& o, std::string_view v) { return parseChoices(v, o.dialogAnswers); }, nullptr},
    {"quit-after", "SECONDS", nullptr, "exit after this much session time",
     [](DesktopOptions& o, std::string_view v) { return parseSeconds(v, o.quitAfter); }, nullptr},
    {"seed", "N", nullptr,
     "replay alike: each slot machine's and video poker's draws start from N, frames step 1/60 s",
     [](DesktopOptions& o, std::string_view v) { return parseSeed(v, o.seed); }, "random"},
    {"frame-stats", "FILE", nullptr,
     "at the end write each screen's frame times (drawn, GL finished) and the peak memory to FILE", QV_TEXT(frameStats),
     nullptr},
    {"data-dir", "DIR", "QUORVIN_DATA_DIR", "writable directory (settings, downloads)", QV_TEXT(dataDir),
     "$XDG_DATA_HOME/quorvin"},
    {"resources", "DIR", "QUORVIN_RESOURCES", "the application package folder", QV_TEXT(resources),
     QUORVIN_DEFAULT_RESOURCES},
    {"api-host", "URL", "QUORVIN_API_HOST", "account, lobby and table-search server", QV_TEXT(apiHost),
     QUORVIN_DEFAULT_API_HOST},
    {"asset-host", "URL", "QUORVIN_ASSET_HOST", "asset pack server", QV_TEXT(assetHost), QUORVIN_DEFAULT_ASSET_HOST},
    {"push-host", "URL", "QUORVIN_PUSH_HOST", "push-subscription service", QV_TEXT(pushHost),
     QUORVIN_DEFAULT_PUSH_HOST},
    {"push-app-id", "ID", "QUORVIN_PUSH_APP_ID", "application id sent to the push service", QV_TEXT(pushAppId),
     QUORVIN_DEFAULT_PUSH_APP_ID},
    {"support-address", "MAIL", "QUORVIN_SUPPORT_ADDRESS", "support mail address", QV_TEXT(supportAddress),
     QUORVIN_DEFAULT_SUPPORT_ADDRESS},
    // The key's value is never shown.
    {"store-key", "KEY", "QUORVIN_STORE_KEY", "store key of the purchase plugin", QV_TEXT(storeKey), nullptr},
};

#undef QV_TEXT

// Names must match in full and in case; a shortened flag gives null, which parse reports as
// unknown.
const Flag* findFlag(std::string_view name) {
  for (const Flag& flag : kFlags) {
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

// Must run before the environment and the arguments are read, or it would overwrite them. The data
// directory is not set here, although the help text shows a default for it.
void applyDefaults(DesktopOptions& options) {
  options.resources = QUORVIN_DEFAULT_RESOURCES;
  options.apiHost = QUORVIN_DEFAULT_API_HOST;
  options.assetHost = QUORVIN_DEFAULT_ASSET_HOST;
  options.pushHost = QUORVIN_DEFAULT_PUSH_HOST;
  options.pushAppId = QUORVIN_DEFAULT_PUSH_APP_ID;
  options.supportAddress = QUORVIN_DEFAULT_SUPPORT_ADDRESS;
  options.storeKey = QUORVIN_DEFAULT_STORE_KEY;
}

}  // namespace

// The first problem ends the parse with nullopt and a text in error; on success error is left
// untouched. A flag given twice keeps its last value. A help request is only recorded in the
// result, so a bad word elsewhere on the line still makes the parse fail.
std::optional<DesktopOptions> DesktopOptions::parse(const std::vector<std::string>& arguments,
                                                    const Environment& environment, std::string& error) {
  DesktopOptions options;
  applyDefaults(options);
  for (const Flag& flag : kFlags) {
    // The lookup may be an empty function, in which case no variable is read.
    const char* value = flag.environment && environment ? environment(flag.environment) : nullptr;
    // A variable that is set but empty counts as unset, so it neither clears a default nor raises
    // an error.
    if (!value || !*value) continue;
    if (std::string problem = flag.set(options, value); !problem.empty()) {
      error = std::string(flag.environment) + " " + problem;
      return std::nullopt;
    }
  }
  // Remembered separately because "--after 0" is a legal value, so the stored time can't tell
  // whether the flag was given.
  bool afterGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view word = arguments[i];
    // A bare "--" is refused too; it does not end the flags as in some other programs.
    if (!word.starts_with("--") || word.size() == 2) {
      error = "unexpected argument \"" + std::string(word) + "\" (flags start with --; see --help)";
      return std::nullopt;
    }
    word.remove_prefix(2);
    // The optional tells "--size=", whose value is present but empty, from "--size", whose value
    // is the next word.
    std::optional<std::string_view> inlineValue;
    if (const size_t equals = word.find('='); equals != std::string_view::npos) {
      // The value is taken before word is cut down to the name, which drops everything from the =
      // on.
      inlineValue = word.substr(equals + 1);
      word = word.substr(0, equals);
    }
    const Flag* flag = findFlag(word);
    if (!flag) {
      error = "unknown flag --" + std::string(word) + " (see --help)";
      return std::nullopt;
    }
    std::string_view value;
    if (flag->argument) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < arguments.size()) {
        // The next word is the value whatever it looks like: in "--script --fast" the file name is
        // "--fast". Advancing i keeps it from being read as a flag as well.
        value = arguments[++i];
      } else {
        error = "--" + std::string(flag->name) + " needs " + flag->argument;
        return std::nullopt;
      }
    } else if (inlineValue) {
      // A switch refuses even "--fast=1" or "--fast=", instead of ignoring the value.
      error = "--" + std::string(flag->name) + " takes no value";
      return std::nullopt;
    }
    if (std::string problem = flag->set(options, value); !problem.empty()) {
      error = "--" + std::string(flag->name) + " " + problem;
      return std::nullopt;
    }
    afterGiven = afterGiven || word == "after";
  }
  // Checked after the loop, so --after may stand before or after --screenshot.
  if (afterGiven && options.screenshot.empty()) {
    error = "--after needs --screenshot";
    return std::nullopt;
  }
  return options;
}

std::string DesktopOptions::usage() {
  std::string text =
      "usage: quorvin [flags]\n"
      "Runs the game against its API host; --gallery opens the developer gallery instead.\n\n";
  for (const Flag& flag : kFlags) {
    std::string left = "  --" + std::string(flag.name);
    if (flag.argument) left += " " + std::string(flag.argument);
    // Pads the flag column to 28 characters. The longest entry, "--support-address MAIL", takes 24
    // with its indent, so the help texts line up; an entry of 28 or more would run straight into
    // its text.
    if (left.size() < 28) left.resize(28, ' ');
    text += left + flag.help;
    // A null or empty default prints no "(default ...)" part.
    if (flag.defaultValue && *flag.defaultValue) text += " (default " + std::string(flag.defaultValue) + ")";
    if (flag.environment) text += "; env " + std::string(flag.environment);
    text += "\n";
  }
  text +=
      "\nScripts (--script) hold one command a line, in design units (1024x768 window, origin lower-left):\n"
      "  tap X Y | drag X1 Y1 X2 Y2 SECONDS | wait SECONDS | key NAME | shot FILE | expect-node NAME\n"
      "  wait-node SECONDS NAME | tap-node NAME | wait-text SECONDS TEXT... | tap-text TEXT...\n"
      "  background | foreground        (# starts a comment)\n"
      "\nDialogs (message boxes, prompts) are drawn over the running scene, one at a time, for a tap on\n"
      "their buttons (a script taps them too: OK or the first button on the left, the second on the right).\n"
      "With --dialog-answers, or --headless with neither --script nor --screenshot, none is drawn: each is\n"
      "logged, and prompts are answered on the next frame with the listed buttons, then with the first one.\n";
  return text;
}
