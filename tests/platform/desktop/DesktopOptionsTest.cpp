/*
 * Checks how the desktop program turns its command line and environment into options, which error
 * text a bad flag gives, and what the help text shows. The tests go through a small helper that
 * replaces the real environment with a map, so variables set on the machine cannot change a
 * result.
 */
#include "platform/desktop/DesktopOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The map is taken by value and lives until parse() returns, so the pointers handed out by the
// lookup stay valid during the call.
std::optional<DesktopOptions> parse(std::vector<std::string> arguments, std::string& error,
                                    std::map<std::string, std::string> environment = {}) {
  return DesktopOptions::parse(
      arguments,
      [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        // A missing variable gives null, as getenv() does, while one set to nothing gives an empty
        // string. The parser has to treat both as unset.
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      error);
}

TEST(DesktopOptionsTest, FlagsOverTheEnvironmentOverTheBuildDefaults) {
  std::string error;
  auto options = parse({}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->apiHost, "http://127.0.0.1:8080");
  EXPECT_EQ(options->pushAppId, "com.quorvinlabs.slots");
  EXPECT_FALSE(options->resources.empty());

  // The API host is given both ways and the flag wins; the store key comes only from the
  // environment and is kept. Values are accepted as the next argument or after an equals sign. The
  // seed is the largest that fits in 32 bits.
  options = parse({"--api-host", "http://flag:1", "--asset-host=http://inline:2", "--size", "1664x768", "--headless",
                   "--fast", "--gallery", "labels", "--screenshot", "a.png", "--after", "1.5", "--seed", "4294967295",
                   "--frame-stats", "frames.txt"},
                  error, {{"QUORVIN_API_HOST", "http://env:3"}, {"QUORVIN_STORE_KEY", "k-123"}});
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->apiHost, "http://flag:1");
  EXPECT_EQ(options->assetHost, "http://inline:2");
  EXPECT_EQ(options->storeKey, "k-123");
  EXPECT_EQ(options->width, 1664);
  EXPECT_EQ(options->height, 768);
  EXPECT_TRUE(options->headless && options->fast);
  EXPECT_EQ(options->gallery, "labels");
  EXPECT_DOUBLE_EQ(options->screenshotAfter, 1.5);
  EXPECT_EQ(options->seed, 4294967295u);
  EXPECT_EQ(options->frameStats, "frames.txt");
  // The seed is optional, so that no seed can be told apart from a seed of 0.
  EXPECT_FALSE(parse({}, error)->seed) << "a session is random unless seeded";
}

TEST(DesktopOptionsTest, BadFlagsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string error;
  };
  // An empty error means the row must parse. The bad --after values come with --screenshot so that
  // the complaint is about the number and not the missing flag. 4294967296 is one past the largest
  // seed. An empty value is refused when written as a flag but ignored when it comes from a
  // variable.
  const Case cases[] = {
      {{"--bogus"}, {}, "unknown flag --bogus (see --help)"},
      {{"labels"}, {}, "unexpected argument \"labels\" (flags start with --; see --help)"},
      {{"--gallery"}, {}, "--gallery needs NAME"},
      {{"--headless=yes"}, {}, "--headless takes no value"},
      {{"--size", "800"}, {}, "--size wants WIDTHxHEIGHT in pixels, each 16 to 8192, not \"800\""},
      {{"--size", "0x768"}, {}, "--size wants WIDTHxHEIGHT in pixels, each 16 to 8192, not \"0x768\""},
      {{"--screenshot", "a.png", "--after", "-1"}, {}, "--after wants a number of seconds (0 or more), not \"-1\""},
      {{"--screenshot", "a.png", "--after", "2s"}, {}, "--after wants a number of seconds (0 or more), not \"2s\""},
      {{"--after", "2"}, {}, "--after needs --screenshot"},
      {{"--seed", "-1"}, {}, "--seed wants a whole number from 0 to 4294967295, not \"-1\""},
      {{"--seed", "4294967296"}, {}, "--seed wants a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"--api-host="}, {}, "--api-host wants a value"},
      {{}, {{"QUORVIN_DATA_DIR", ""}, {"QUORVIN_RESOURCES", "x"}}, ""},  // an empty variable is unset
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = parse(c.arguments, error, c.environment);
    // Options and error text exclude each other: a refused command line returns no options, an
    // accepted one leaves the error empty.
    EXPECT_EQ(options.has_value(), c.error.empty()) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(DesktopOptionsTest, HelpListsEveryFlagAndItsVariableButNoSecret) {
  std::string error;
  // A recognisable key is parsed before the usage text is made, so the last check would notice if
  // help printed the current value.
  const auto options = parse({"--help"}, error, {{"QUORVIN_STORE_KEY", "secret-key"}});
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->help);
  const std::string usage = DesktopOptions::usage();
  // Value flags are looked up together with their placeholder, so renaming either one in the help
  // text fails here. QUORVIN_STORE_KEY must appear by name even though its value must not.
  for (const char* flag :
       {"--headless", "--fast", "--size WxH", "--gallery NAME", "--screenshot FILE", "--after SECONDS", "--script FILE",
        "--data-dir DIR", "--resources DIR", "--api-host URL", "--asset-host URL", "--push-host URL",
        "--push-app-id ID", "--support-address MAIL", "--store-key KEY", "--seed N", "--frame-stats FILE",
        "QUORVIN_API_HOST", "QUORVIN_STORE_KEY"}) {
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  }
  EXPECT_EQ(usage.find("secret-key"), std::string::npos);
}

}  // namespace
