/*
 * Checks the plugin registry and the sandbox store and social account it offers on the desktop.
 * Requests to these plugins only queue their answers, so a test makes the request, confirms in
 * places that nothing came back yet, and then runs the queue. Settings choose between success,
 * failure, cancelling and an empty result, and they can come from flags, a JSON file or the
 * environment. The login token is tested on its own as well, because its format has to match what
 * the server checks.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <clocale>
#include <cstdlib>

#include "ZipFixture.h"
#include "engine/services/PluginManager.h"
#include "engine/services/SandboxSocialAccount.h"
#include "engine/services/SandboxSocialToken.h"
#include "engine/services/SandboxStore.h"

namespace {

using namespace engine;

// Collects the store's answers in order of arrival. Result codes and payments pile up, while
// products holds only the list of the latest answer.
struct Answers : PurchaseResultListener {
  struct Pay {
    PayResultCode code;
    std::string message;
    ProductInfo info;
  };
  void onPayResult(PayResultCode code, const std::string& message, const ProductInfo& info) override {
    pays.push_back({code, message, info});
  }
  void onRequestProductsResult(ProductsResultCode code, const std::vector<ProductInfo>& list) override {
    productCodes.push_back(code);
    products = list;
  }
  std::vector<Pay> pays;
  std::vector<ProductsResultCode> productCodes;
  std::vector<ProductInfo> products;
};

TEST(PluginManager, LoadsRegisteredPluginsByNameOnce) {
  MainThreadQueue queue;
  PluginManager plugins;
  // Counts how often the factory runs, which shows whether a load built a new plugin or returned
  // the existing one.
  int made = 0;
  plugins.registerPurchasePlugin("IAPGooglePlay", [&] {
    ++made;
    return std::make_unique<SandboxStore>(queue, SandboxSettings{});
  });
  EXPECT_EQ(plugins.loadPlugin("IAPOther"), nullptr);
  PurchasePlugin* store = plugins.loadPlugin("IAPGooglePlay");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(plugins.loadPlugin("IAPGooglePlay"), store);
  EXPECT_EQ(made, 1);
  plugins.unloadPlugin("IAPGooglePlay");
  EXPECT_FALSE(plugins.isLoaded("IAPGooglePlay"));
  // Unloading drops the instance but keeps the registration, so this load runs the factory a
  // second time.
  EXPECT_NE(plugins.loadPlugin("IAPGooglePlay"), nullptr);
  EXPECT_EQ(made, 2);
  // The name belongs to a purchase plugin, so asking for it as a social plugin gives null.
  EXPECT_EQ(plugins.loadSocialPlugin("IAPGooglePlay"), nullptr);
}

TEST(PluginManager, OffersTheSandboxPluginsOnTheDesktop) {
  MainThreadQueue queue;
  PluginManager plugins;
  SandboxSettings settings;
  // Differs from the default, under which a login succeeds, so the code below proves that the
  // settings were passed on.
  settings.login = SandboxOutcome::Cancelled;
  plugins.registerSandboxPlugins(queue, settings);
  EXPECT_NE(dynamic_cast<SandboxStore*>(plugins.loadPlugin("IAPGooglePlay")), nullptr);
  SocialPlugin* social = plugins.loadSocialPlugin(PluginManager::kSocialPluginName);
  ASSERT_NE(social, nullptr);
  // -1 stands for no answer yet.
  int code = -1;
  social->login([&](int c) { code = c; });
  queue.runPending();
  EXPECT_EQ(code, kSocialCancelled) << "the settings reach the plugins";
}

class SandboxStoreTest : public ::testing::Test {
 protected:
  SandboxStoreTest() : store_(queue_, SandboxSettings{}) {
    // The store refuses payments without this key, so the fixture supplies one for the tests that
    // pay.
    store_.configDeveloperInfo({{"GooglePlayAppKey", "MIIBIjANBgkq"}});
    store_.setResultListener(&answers_);
  }
  MainThreadQueue queue_;
  SandboxStore store_;
  Answers answers_;
};

TEST_F(SandboxStoreTest, AnswersTheProductRequestOnTheNextTurnWithPricesForEveryId) {
  store_.settings().prices["zk.10k_coins"] = 1.5;
  // The currency text goes in front of the price exactly as given, which is why it ends with a
  // space.
  store_.settings().currency = "Rs ";
  store_.requestProducts({"zk.10k_coins", "zk.20k_coins", "zk.50k_coins"});
  EXPECT_TRUE(answers_.productCodes.empty()) << "answered inside the call";
  queue_.runPending();

  ASSERT_EQ(answers_.productCodes, std::vector<ProductsResultCode>{ProductsResultCode::Success});
  ASSERT_EQ(answers_.products.size(), 3u);
  EXPECT_EQ(answers_.products[0],
            (ProductInfo{{"productId", "zk.10k_coins"}, {"productPrice", "1.50"}, {"productDisplayPrice", "Rs 1.50"}}));
  // Products without a price in the settings still get one: 1.99 for the second id and 2.99 for
  // the third.
  EXPECT_EQ(answers_.products[1].at("productPrice"), "1.99");
  EXPECT_EQ(answers_.products[2].at("productDisplayPrice"), "Rs 2.99");
}

TEST_F(SandboxStoreTest, ProductRequestFailuresAndEmptyCatalogues) {
  store_.settings().products = SandboxOutcome::Failure;
  store_.requestProducts({"zk.10k_coins"});
  // Changed while the first answer is still queued. The first request must still fail, so an
  // outcome is fixed when the request is made and not when it is answered.
  store_.settings().products = SandboxOutcome::Empty;
  store_.requestProducts({"zk.10k_coins"});
  queue_.runPending();
  // An empty catalogue counts as a success that lists no products.
  EXPECT_EQ(answers_.productCodes,
            (std::vector<ProductsResultCode>{ProductsResultCode::Fail, ProductsResultCode::Success}));
  EXPECT_TRUE(answers_.products.empty());
}

TEST_F(SandboxStoreTest, PaymentsAnswerAsTheSettingsChoose) {
  struct Case {
    SandboxOutcome outcome;
    std::string productId;
    PayResultCode expected;
  };
  const Case cases[] = {
      {SandboxOutcome::Success, "zk.10k_coins", PayResultCode::Success},
      {SandboxOutcome::Failure, "zk.10k_coins", PayResultCode::Fail},
      {SandboxOutcome::Cancelled, "zk.10k_coins", PayResultCode::Cancel},
      {SandboxOutcome::Success, "", PayResultCode::Fail},
  };
  // All payments are queued before any is answered, so each must remember the outcome set just
  // before it. The last one fails despite the Success setting, because its product id is empty.
  for (const Case& c : cases) {
    store_.settings().pay = c.outcome;
    store_.payForProduct({{"productId", c.productId}});
  }
  queue_.runPending();
  ASSERT_EQ(answers_.pays.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers_.pays[i].code, cases[i].expected) << i;
    EXPECT_EQ(answers_.pays[i].info.at("productId"), cases[i].productId) << i;
    EXPECT_FALSE(answers_.pays[i].message.empty());
  }
  // Order ids are numbered, and the first payment of this store gets 1.
  EXPECT_EQ(answers_.pays[0].info.at("orderId"), "sandbox.1");
}

TEST_F(SandboxStoreTest, RefusesPaymentsWithoutTheStoreKeyAndDropsAnswersOfAnUnloadedStore) {
  // An empty configuration takes away the key the fixture had set.
  store_.configDeveloperInfo({});
  store_.payForProduct({{"productId", "zk.10k_coins"}});
  queue_.runPending();
  ASSERT_EQ(answers_.pays.size(), 1u);
  EXPECT_EQ(answers_.pays[0].code, PayResultCode::Fail);

  auto doomed = std::make_unique<SandboxStore>(queue_, SandboxSettings{});
  doomed->setResultListener(&answers_);
  doomed->requestProducts({"zk.10k_coins"});
  // The store goes away while its answer is still queued. Running the queue must then neither
  // touch the store nor reach the listener, which is still alive and would have recorded a code.
  doomed.reset();
  queue_.runPending();
  EXPECT_TRUE(answers_.productCodes.empty());
}

TEST(SandboxStore, FormatsPricesTheSameInEveryLocale) {
  // German number formatting writes a decimal comma, so a price built with the current locale
  // would read "4,99".
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  const std::string price = SandboxStore::formatPrice(4.99);
  // The locale belongs to the whole process, so it is put back before anything else runs.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(price, "4.99");
}

TEST(SandboxSocialToken, HasTheFormatTheServerChecks) {
  // Computed independently with Python's hmac and base64 modules.
  EXPECT_EQ(SandboxSocialToken::make("100000000000001", 1800000000, "quorvin-sandbox-social-key"),
            "MTAwMDAwMDAwMDAwMDAxOjE4MDAwMDAwMDA.ljdT4yxgGRyrcrbaTmqfJyv_yqu6rkiFlUVMtQAdGcw");
  const auto claims =
      SandboxSocialToken::verify("YWJjOjQy.hWw6oUKyI9DBN4ZOkxrTyRhQsmGyYQW8jxUKxuicri0", "other key", 41);
  // Checked at time 41, one second before the token expires at 42.
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->accountId, "abc");
  EXPECT_EQ(claims->expiresAt, 42);
}

TEST(SandboxSocialToken, RejectsForgedExpiredAndMalformedTokens) {
  const std::string key = "quorvin-sandbox-social-key";
  const std::string good = SandboxSocialToken::make("7", 1000, key);
  // A token is an encoded "account:expiry" payload, a dot and a signature. Taking the good one
  // apart lets the cases below recombine its parts.
  const std::string payload = good.substr(0, good.find('.'));
  const std::string signature = good.substr(good.find('.') + 1);
  // Apart from changed payloads, the list covers a shortened signature, a missing signature, added
  // padding, an empty payload, a different key, an empty account id and an overlong token.
  const std::string rejected[] = {
      SandboxSocialToken::base64UrlEncode("8:1000") + "." + signature,  // another account, same signature
      SandboxSocialToken::base64UrlEncode("7:9999") + "." + signature,  // a later expiry
      payload + "." + signature.substr(1),
      payload,
      payload + "=." + signature,
      "." + signature,
      SandboxSocialToken::make("7", 1000, "another key"),
      SandboxSocialToken::make("", 1000, key),
      std::string(5000, 'a') + "." + signature,
  };
  // The expiry second itself is already too late: a token for 1000 passes at 999 and fails at
  // 1000.
  ASSERT_TRUE(SandboxSocialToken::verify(good, key, 999));
  EXPECT_FALSE(SandboxSocialToken::verify(good, key, 1000)) << "expired";
  // Tested at 999, when the good token passes, so a refusal comes from the token itself and not
  // from the clock.
  for (const std::string& token : rejected) EXPECT_FALSE(SandboxSocialToken::verify(token, key, 999)) << token;
}

class SandboxSocialTest : public ::testing::Test {
 protected:
  // The account is constructed directly in the caller's variable, so it needs no copy or move. It
  // reads the time from the fixture, which therefore has to outlive it.
  SandboxSocialAccount account(SandboxSettings settings) {
    return SandboxSocialAccount(queue_, std::move(settings), [this] { return now_; });
  }
  // Logs in and returns the code, checking on the way that the callback does not run inside the
  // call.
  int login(SandboxSocialAccount& account) {
    int code = -1;
    account.login([&](int c) { code = c; });
    EXPECT_EQ(code, -1) << "answered inside the call";
    queue_.runPending();
    return code;
  }
  // Returns the code and the JSON of a /me request. The code stays -1 if the callback never runs.
  std::pair<int, std::string> me(SandboxSocialAccount& account) {
    std::pair<int, std::string> answer{-1, ""};
    account.api("/me", SocialApiMethod::Get, {}, [&](int code, const std::string& json) { answer = {code, json}; });
    queue_.runPending();
    return answer;
  }
  MainThreadQueue queue_;
  // A fixed clock lets the expiry be compared exactly.
  int64_t now_ = 1'700'000'000;
};

TEST_F(SandboxSocialTest, LogsInAndAnswersMeWithTheAccount) {
  SandboxSettings settings;
  settings.socialId = "4242";
  // The quotes must be escaped in the /me answer, or the JSON would not parse.
  settings.socialName = "Ana \"Lucky\" Roy";
  settings.socialKey = "local key";
  SandboxSocialAccount social = account(settings);
  EXPECT_EQ(social.getAccessToken(), "");
  EXPECT_EQ(login(social), kSocialSuccess);

  const auto claims = SandboxSocialToken::verify(social.getAccessToken(), "local key", now_);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->accountId, "4242");
  // The expiry is the login time plus the configured lifetime.
  EXPECT_EQ(claims->expiresAt, now_ + settings.tokenLifetimeSeconds);

  const auto [code, json] = me(social);
  EXPECT_EQ(code, kSocialSuccess);
  rapidjson::Document document;
  document.Parse(json.c_str());
  // Members may only be looked up in an object, so anything else has to stop the test here.
  ASSERT_TRUE(document.IsObject()) << json;
  EXPECT_STREQ(document["id"].GetString(), "4242");
  EXPECT_STREQ(document["name"].GetString(), "Ana \"Lucky\" Roy");
  EXPECT_STREQ(document["email"].GetString(), "player@sandbox.invalid");
}

TEST_F(SandboxSocialTest, EveryFailurePathAnswersWithACodeAndNoToken) {
  SandboxSettings failing;
  failing.login = SandboxOutcome::Failure;
  SandboxSocialAccount failed = account(failing);
  EXPECT_EQ(login(failed), kSocialFailure);
  EXPECT_EQ(failed.getAccessToken(), "");
  // Without a successful login the account has nobody to describe, so the request answers with a
  // failure code.
  EXPECT_EQ(me(failed).first, kSocialFailure) << "/me before a login";

  SandboxSettings cancelling;
  cancelling.login = SandboxOutcome::Cancelled;
  SandboxSocialAccount cancelled = account(cancelling);
  EXPECT_EQ(login(cancelled), kSocialCancelled);
  EXPECT_FALSE(cancelled.isLoggedIn());

  // Login and /me have separate outcomes, so an account can log in and still fail to describe
  // itself.
  SandboxSettings meFails;
  meFails.me = SandboxOutcome::Failure;
  SandboxSocialAccount noMe = account(meFails);
  EXPECT_EQ(login(noMe), kSocialSuccess);
  const auto [code, json] = me(noMe);
  EXPECT_EQ(code, kSocialFailure);
  EXPECT_NE(json.find("\"error\""), std::string::npos);

  int otherCode = -1;
  noMe.api("/me/friends", SocialApiMethod::Get, {}, [&](int c, const std::string&) { otherCode = c; });
  queue_.runPending();
  EXPECT_EQ(otherCode, kSocialFailure);
  // Logging out discards the token the successful login had created.
  noMe.logout();
  EXPECT_EQ(noMe.getAccessToken(), "");
}

TEST(SandboxSettings, ReadsFlagsFilesAndTheEnvironmentAndRefusesBadValues) {
  setenv("QUORVIN_SOCIAL_KEY", "from the environment", 1);
  SandboxSettings settings = SandboxSettings::fromEnvironment();
  // The settings keep their own copy of the key, so removing the variable does not change them.
  // The next read falls back to the built-in key.
  unsetenv("QUORVIN_SOCIAL_KEY");
  EXPECT_EQ(settings.socialKey, "from the environment");
  EXPECT_EQ(SandboxSettings::fromEnvironment().socialKey, "quorvin-sandbox-social-key");

  EXPECT_TRUE(settings.setFlag("store.pay=cancelled"));
  EXPECT_EQ(settings.pay, SandboxOutcome::Cancelled);
  // Which outcomes are allowed depends on the setting: a payment can be cancelled but not empty,
  // and /me cannot be cancelled.
  EXPECT_FALSE(settings.setFlag("store.pay=empty"));
  EXPECT_FALSE(settings.setFlag("social.me=cancelled"));
  // The next refusals are a negative price, an unknown name and a flag without a value.
  EXPECT_FALSE(settings.setFlag("store.price.x=-1"));
  EXPECT_FALSE(settings.setFlag("no.such=thing"));
  EXPECT_FALSE(settings.setFlag("social.login"));
  // The refused flags left the earlier value in place.
  EXPECT_EQ(settings.pay, SandboxOutcome::Cancelled);

  testing_zip::TempDir dir;
  testing_zip::writeFile(dir.path() / "sandbox.json",
                         R"({"social.login": "failure", "store.products": "empty", "store.price.a.b": 2.5,
                             "social.token_lifetime": "60"})");
  ASSERT_TRUE(settings.loadFile(dir.path() / "sandbox.json"));
  EXPECT_EQ(settings.login, SandboxOutcome::Failure);
  EXPECT_EQ(settings.products, SandboxOutcome::Empty);
  // Everything after "store.price." is the product id, so an id may contain dots itself.
  EXPECT_EQ(settings.prices.at("a.b"), 2.5);
  // The file gives the lifetime as text and the price above as a number, and both are accepted.
  EXPECT_EQ(settings.tokenLifetimeSeconds, 60);

  // One bad setting leaves everything as it was.
  EXPECT_FALSE(settings.parseJson(R"({"social.login": "success", "store.pay": "maybe"})"));
  // The login value in that text was valid and came first, yet it was not applied because the
  // payment value was refused.
  EXPECT_EQ(settings.login, SandboxOutcome::Failure);
  // Valid JSON that is not an object is refused, as is the text below that breaks off.
  EXPECT_FALSE(settings.parseJson("[1, 2]"));
  EXPECT_FALSE(settings.parseJson("{\"social.login\": "));
  // The content is well-formed and names a known setting, so it is the size of over 70,000 bytes
  // that gets the file refused.
  testing_zip::writeFile(dir.path() / "huge.json", "{\"store.currency\": \"" + std::string(70'000, 'x') + "\"}");
  EXPECT_FALSE(settings.loadFile(dir.path() / "huge.json"));
  EXPECT_FALSE(settings.loadFile(dir.path() / "missing.json"));
}

}  // namespace
