/*
 * Checks logging in with a social account: a signed token proves the social id, the first login
 * creates the account, and later ones return to it and add the device's old balances. The tests
 * mint their tokens with SocialTokenVerifier and post them as the form fields of a login. Expiry
 * is set against the fixture's manual clock, so a token's lifetime does not depend on how long a
 * test runs. The last two tests change the configuration and restart the server to see which keys
 * and addresses go together.
 */
#include "ServerTestSupport.h"

#include "server/stores/SocialTokenVerifier.h"

namespace quorvin::server::test {
namespace {

// Percent-encodes each byte that is not a letter or digit, so that '&', '=' or '+' in a value
// cannot be read as form syntax: "Ann Lee" becomes "Ann%20Lee". The bytes are taken as unsigned
// because std::isalnum is undefined for negative values and the shift must give an index from 0 to
// 15.
std::string encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class SocialLoginTest : public ServerFixture {
 protected:
  std::string token(const std::string& socialId, int64_t expiry,
                    const std::string& key = "quorvin-sandbox-social-key") {
    return SocialTokenVerifier(key).issue(socialId, expiry);
  }
  // The old fields are spliced in as they are, so they must start with '&' and be encoded already.
  HttpResult login(const std::string& socialId, const std::string& tokenText, const std::string& old = {}) {
    return post("/users/facebook2", std::string(kCommonFields) + old + "&token=" + encode(tokenText) +
                                        "&email=" + encode("ann@example.com") + "&fbid=" + encode(socialId) +
                                        "&name=" + encode("Ann Lee"));
  }
};

TEST_F(SocialLoginTest, AValidTokenCreatesTheAccountOnceAndLaterLoginsMergeTheDeviceBalances) {
  auto first = login("10001", token("10001", now_ + 3600));
  ASSERT_EQ(first.status, 200) << first.body;
  auto json = parseJson(first.body);
  EXPECT_EQ(std::string(json["name"].GetString()), "Ann Lee");
  EXPECT_EQ(json["money"]["coins"].GetInt64(), 20000);  // the welcome coins and the social bonus
  int64_t userId = json["userid"].GetInt64();

  // A guest with 5,000 coins on another device logs in with the same social account.
  auto second = login("10001", token("10001", now_ + 3600), "&old_id=77&old_coins=5000&old_diamonds=2");
  ASSERT_EQ(second.status, 200) << second.body;
  auto merged = parseJson(second.body);
  EXPECT_EQ(merged["userid"].GetInt64(), userId);
  // The 5,000 coins are added to the 20,000 already there; the welcome coins and the bonus are not
  // given a second time.
  EXPECT_EQ(merged["money"]["coins"].GetInt64(), 25000);
  EXPECT_EQ(merged["money"]["diamonds"].GetInt64(), 2);
  EXPECT_NE(std::string(merged["secret"].GetString()), std::string(json["secret"].GetString()));

  // Both devices keep working: each login has its own secret and transaction chain.
  Account one{userId, json["secret"].GetString(), json["money"]["txn_id"].GetInt64(), 0};
  Account two{userId, merged["secret"].GetString(), merged["money"]["txn_id"].GetInt64(), 0};
  EXPECT_EQ(sync(one, one.txnId, 100).status, 200);
  EXPECT_EQ(sync(two, two.txnId, 10).status, 200);
  // A sync adds the coins it carries, so both devices count: 25,000 + 100 + 10.
  EXPECT_EQ(coinsOf(userId), 25110);

  // Old balances that cannot be added are refused and change nothing.
  auto overflow = login("10001", token("10001", now_ + 3600), "&old_coins=9223372036854775807");
  EXPECT_EQ(overflow.status, 400);
  EXPECT_EQ(coinsOf(userId), 25110);
}

TEST_F(SocialLoginTest, ForgedExpiredOrBorrowedTokensAreRefusedAndCreateNothing) {
  struct Case {
    const char* what;
    std::string socialId;
    std::string token;
    int status;
  };
  std::string good = token("20002", now_ + 60);
  std::string tampered = good;
  // Picks a letter that differs from the last character, whatever that was, so the token really
  // changes.
  tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
  const std::vector<Case> cases = {
      {"signed with another key", "20002", token("20002", now_ + 60, "another-key"), 401},
      {"expired", "20002", token("20002", now_), 401},
      {"tampered signature", "20002", tampered, 401},
      {"for another social account", "30003", good, 401},
      {"no dot", "20002", "abc", 401},
      {"padding", "20002", good + "=", 401},
      {"empty", "20002", "", 400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(login(c.socialId, c.token).status, c.status) << c.what;
  }
  EXPECT_EQ(get("/master/players").body, "0");
  // The untouched token still works, so the refusals built on it came from the changed signature,
  // the other id or the padding.
  EXPECT_EQ(login("20002", good).status, 200);
}

TEST_F(SocialLoginTest, TheKeyIsASetting) {
  config_.socialKey = "my-own-key";
  startServer();
  EXPECT_EQ(login("40004", token("40004", now_ + 60)).status, 401);
  EXPECT_EQ(login("40004", token("40004", now_ + 60, "my-own-key")).status, 200);
}

// With the built-in key anyone can mint a token for any social id: only loopback may use it.
TEST_F(SocialLoginTest, TheBuiltInKeyIsRefusedOnAnyAddressButLoopback) {
  for (const char* address : {"0.0.0.0", "::"}) {
    config_.address = address;
    // Creating the server succeeds with these settings; it is start() that refuses them.
    server_ = Server::create(config_);
    ASSERT_TRUE(server_);
    EXPECT_FALSE(server_->start()) << address;
  }
  auto log = logLines();
  EXPECT_NE(log.back().find("refusing to listen on :: with the built-in social key"), std::string::npos) << log.back();
  config_.socialKey = "an-operator-key";
  // The address is still "::" from the loop, so only the key differs from the refused start. After
  // that the built-in key returns with a loopback address.
  startServer();
  config_.address = "::1";
  config_.socialKey = kSandboxSocialKey;
  startServer();
}

}  // namespace
}  // namespace quorvin::server::test
