/*
 * Exercises the parsers and crypto helpers directly, with no server running. The cases pair
 * accepted input with near misses, so that the limits of each format are pinned down: encoded
 * text, signed social tokens, form bodies and program arguments. Time, environment values and the
 * home directory are passed in as parameters, which keeps the results independent of the machine.
 */
#include "server/core/CommandLine.h"
#include "server/base/Crypto.h"
#include "server/api/FormFields.h"
#include "server/stores/SocialTokenVerifier.h"

#include <gtest/gtest.h>

namespace quorvin::server {
namespace {

// Writes the high half of each byte first, so 0x5b becomes "5b". Reading the bytes as unsigned
// keeps the table index in range for values from 0x80 up.
std::string hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

TEST(CryptoTest, Base64UrlAndHmacMatchTheirStandardVectors) {
  // RFC 4648 section 10, without padding; the last two use the URL alphabet's "-" and "_".
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"},
      {"\xff\xfe", "__4"}};
  // Each pair is checked in both directions.
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(crypto::base64UrlEncode(plain), encoded);
    EXPECT_EQ(crypto::base64UrlDecode(encoded), plain);
  }
  // In turn: padding, a character of the standard alphabet, a single character that holds too few
  // bits for a byte, and leftover bits that are not zero. "Zg" is the one accepted spelling of
  // "f"; "Zh" would give the same byte with a stray low bit.
  for (std::string bad : {"Zm9v=", "Zm+v", "Z", "Zh"}) EXPECT_FALSE(crypto::base64UrlDecode(bad)) << bad;
  // RFC 4231 test case 2.
  EXPECT_EQ(hex(crypto::hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(SocialTokenTest, TheTokenFormatIsThePluginsAndExpiryIsExclusive) {
  SocialTokenVerifier verifier("quorvin-sandbox-social-key");
  std::string token = verifier.issue("12345", 2000);
  // payload = base64url("12345:2000"), signature over the text before encoding
  EXPECT_EQ(token.substr(0, token.find('.')), crypto::base64UrlEncode("12345:2000"));
  EXPECT_EQ(token.substr(token.find('.') + 1),
            crypto::base64UrlEncode(crypto::hmacSha256("quorvin-sandbox-social-key", "12345:2000")));
  // The expiry second itself is already too late: with expiry 2000 the token holds at 1999 and
  // fails at 2000.
  EXPECT_EQ(verifier.verify(token, 1999), "12345");
  EXPECT_FALSE(verifier.verify(token, 2000));
  // A well-signed payload that is not "<id>:<expiry>" is refused too.
  for (std::string payload : {"12345", ":2000", "12345:", "12345:20x0", "12345:-"}) {
    // The signature is made with the verifier's own key and the time is 0, so neither a wrong
    // signature nor a passed expiry explains the refusal.
    std::string forged = crypto::base64UrlEncode(payload) + "." +
                         crypto::base64UrlEncode(crypto::hmacSha256("quorvin-sandbox-social-key", payload));
    EXPECT_FALSE(verifier.verify(forged, 0)) << payload;
  }
  // The payload is "a:b:10", so the split must be at the last colon for an id that contains one.
  EXPECT_EQ(verifier.verify(verifier.issue("a:b", 10), 0), "a:b");
}

TEST(FormFieldsTest, DecodesTheGamesEncodingAndRejectsBrokenEscapes) {
  // Covers an empty piece between two ampersands, a name with an empty value and a name without an
  // equals sign; the last two both count as present and empty.
  auto form = FormFields::parse("a=x%20y%2Dz&b=1+2&&c=&d");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->text("a").value, "x y-z");
  EXPECT_EQ(form->text("b").value, "1+2");  // a push token may hold a plus; blanks come as %20
  EXPECT_TRUE(form->text("c").ok());
  EXPECT_EQ(form->text("d").value, "");
  EXPECT_EQ(form->text("e").status, FormFields::Status::Missing);
  // An escape with no digits, with one digit, with a digit that is not hexadecimal, and a broken
  // escape in the name instead of the value.
  for (std::string bad : {"a=%", "a=%2", "a=%G0", "%zz=1"}) EXPECT_FALSE(FormFields::parse(bad)) << bad;
  std::string many;
  // The loop includes its upper limit, so it builds kMaxFields + 1 fields, one too many.
  for (size_t i = 0; i <= FormFields::kMaxFields; ++i) many += "f" + std::to_string(i) + "=1&";
  EXPECT_FALSE(FormFields::parse(many));
}

TEST(FormFieldsTest, IntegersAreStrictDecimal) {
  // The value matters only when the status is Ok; refused texts carry 0 as a filler.
  struct Case {
    const char* text;
    FormFields::Status status;
    int64_t value;
  };
  // The escape %2D is a minus sign. Both ends of the 64-bit range are accepted, and one above the
  // maximum is refused instead of wrapping. An escaped plus sign or leading blank is refused as
  // well.
  const std::vector<Case> cases = {
      {"0", FormFields::Status::Ok, 0},
      {"%2D300", FormFields::Status::Ok, -300},
      {"9223372036854775807", FormFields::Status::Ok, INT64_MAX},
      {"%2D9223372036854775808", FormFields::Status::Ok, INT64_MIN},
      {"9223372036854775808", FormFields::Status::WrongType, 0},
      {"", FormFields::Status::WrongType, 0},
      {"12a", FormFields::Status::WrongType, 0},
      {"%2B1", FormFields::Status::WrongType, 0},
      {"%201", FormFields::Status::WrongType, 0},
      {"1.0", FormFields::Status::WrongType, 0},
  };
  for (const auto& c : cases) {
    auto form = FormFields::parse(std::string("n=") + c.text);
    ASSERT_TRUE(form);
    auto lookup = form->integer("n");
    EXPECT_EQ(lookup.status, c.status) << c.text;
    if (lookup.ok()) {
      EXPECT_EQ(lookup.value, c.value) << c.text;
    }
  }
  // Repeating a field still parses; the lookup reports the duplicate, even when both values are
  // equal.
  EXPECT_EQ(FormFields::parse("n=1&n=1")->integer("n").status, FormFields::Status::Duplicate);
}

TEST(CommandLineTest, FlagsEnvironmentAndDefaults) {
  const char* argv[] = {"quorvin-server", "--port", "8765",    "--address", "0.0.0.0",   "--data-dir", "/d",
                        "--assets",       "/a",     "--packs", "/p",        "--threads", "3"};
  // The count 13 is the program name plus six pairs of flag and value, and must change with the
  // array.
  auto parsed = CommandLine::parse(13, argv, "/default-assets", "/default-packs", "env-key", nullptr, "/home/u");
  ASSERT_TRUE(parsed.config);
  EXPECT_EQ(parsed.config->port, 8765);
  EXPECT_EQ(parsed.config->address, "0.0.0.0");
  EXPECT_EQ(parsed.config->dataDir, "/d");
  EXPECT_EQ(parsed.config->assetsDir, "/a");
  EXPECT_EQ(parsed.config->packsDir, "/p");
  EXPECT_EQ(parsed.config->threads, 3);
  // No key flag was given, so the environment's key applies.
  EXPECT_EQ(parsed.config->socialKey, "env-key");

  const char* plain[] = {"quorvin-server"};
  auto defaults = CommandLine::parse(1, plain, "/default-assets", "/default-packs", nullptr, nullptr, "/home/u");
  ASSERT_TRUE(defaults.config);
  EXPECT_EQ(defaults.config->address, "127.0.0.1");
  EXPECT_EQ(defaults.config->port, 0);
  EXPECT_EQ(defaults.config->assetsDir, "/default-assets");
  EXPECT_EQ(defaults.config->packsDir, "/default-packs");
  // Without a flag the data directory is derived from the home directory passed as the last
  // argument.
  EXPECT_EQ(defaults.config->dataDir, "/home/u/.local/share/quorvin-server");
  EXPECT_EQ(defaults.config->socialKey, "quorvin-sandbox-social-key");
  EXPECT_EQ(defaults.config->tables.botThinkScale, 1);

  const char* fastBots[] = {"quorvin-server", "--bot-think-scale", "0.1"};
  EXPECT_DOUBLE_EQ(CommandLine::parse(3, fastBots, "", "", nullptr, nullptr, nullptr).config->tables.botThinkScale,
                   0.1);

  const char* flagWins[] = {"quorvin-server", "--social-key", "flag-key"};
  // A key on the command line takes precedence over the one from the environment.
  EXPECT_EQ(CommandLine::parse(3, flagWins, "", "", "env-key", nullptr, nullptr).config->socialKey, "flag-key");

  const char* help[] = {"quorvin-server", "--help"};
  auto shown = CommandLine::parse(2, help, "", "", nullptr, nullptr, nullptr);
  EXPECT_FALSE(shown.config);
  // Help also yields no config, but ends with status 0, while the refused command lines below end
  // with 2.
  EXPECT_EQ(shown.exit.status, 0);
  EXPECT_NE(shown.exit.message.find("--packs"), std::string::npos);
  EXPECT_NE(shown.exit.message.find("--bot-think-scale"), std::string::npos);
  // The first list names its type so that the loop can deduce the type of the others. The cases
  // include a port one above the 16-bit range, a flag without its value, and scales that are zero,
  // too large, not a number or followed by other text.
  for (std::vector<const char*> bad : {std::vector<const char*>{"quorvin-server", "--port", "65536"},
                                       {"quorvin-server", "--port"},
                                       {"quorvin-server", "--bogus", "1"},
                                       {"quorvin-server", "--threads", "0"},
                                       {"quorvin-server", "--bot-think-scale", "0"},
                                       {"quorvin-server", "--bot-think-scale", "10.5"},
                                       {"quorvin-server", "--bot-think-scale", "nan"},
                                       {"quorvin-server", "--bot-think-scale", "0.1s"}}) {
    auto refused = CommandLine::parse(static_cast<int>(bad.size()), bad.data(), "", "", nullptr, nullptr, nullptr);
    EXPECT_FALSE(refused.config) << bad[1];
    EXPECT_EQ(refused.exit.status, 2) << bad[1];
  }
}

}  // namespace
}  // namespace quorvin::server
