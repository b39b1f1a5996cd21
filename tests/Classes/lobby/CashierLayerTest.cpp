/*
 * Plays the store by hand against the purchase service and the cashier screen. A recording plugin
 * keeps the catalogue requests and payments it is given, and a test answers them when it chooses,
 * then checks coins, events, dialogs and analytics. The first fixture covers the service alone;
 * the second puts the screen on top and reaches it through real taps. Screen and service meet
 * through the custom events for start, success and failure. The service and the corner gesture
 * switch are static state, so the fixture resets both when a test ends.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "core/Analytics.h"
#include "core/User.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/services/RecordingPurchasePlugin.h"
#include "lobby/CashierLayer.h"
#include "lobby/OBCardNode.h"
#include "lobby/QuorvinPurchases.h"
#include "ui/QVListLayer.h"

namespace lobby_test {
namespace {

using engine::PayResultCode;
using engine::ProductInfo;
using engine::ProductsResultCode;
using engine::Vec2;

// Builds one store answer entry: "10k_coins" and "1.00" give the id "zkslots.10k_coins" and the
// display price "$1.00". The price stays text, so a test can pass one that is not a number.
ProductInfo product(const std::string& suffix, const std::string& price) {
  return {{"productId", "zkslots." + suffix}, {"productPrice", price}, {"productDisplayPrice", "$" + price}};
}

// The purchase service on the recording store plugin.
class PurchasesFixture : public LobbyFixture {
 protected:
  // The factory has to be registered before loadIAPPlugin, because running it is what fills
  // store_plugin_. The plugin itself is handed to whoever called the factory, so store_plugin_ is
  // only a borrowed pointer.
  PurchasesFixture() {
    plugins_.registerPurchasePlugin("IAPGooglePlay", [this] {
      auto plugin = std::make_unique<engine::RecordingPurchasePlugin>();
      store_plugin_ = plugin.get();
      return plugin;
    });
    purchases()->loadIAPPlugin();
    // Each listener copies the event pointer, which points at a string literal and so stays valid
    // after the loop. It also captures the fixture, whose map it counts in.
    for (const char* event : {"qv_inapp_start", "qv_inapp_success", "qv_inapp_failed", "qv_bonus"}) {
      director_.director()->getEventDispatcher()->addCustomEventListener(event, [this, event](engine::EventCustom*) {
        ++inapp_[event];
      });
    }
  }
  // Hides the base fixture's version. An event gets an entry in inapp_ only once it has fired, so
  // the four purchase events are counted here and other names fall through to the base fixture.
  int raised(const std::string& event) const {
    const auto found = inapp_.find(event);
    return found != inapp_.end() ? found->second : LobbyFixture::raised(event);
  }
  // The service and the switch are reached through statics and would outlive the fixture. A switch
  // left on would carry into the next test, where the corner gesture is expected to give nothing
  // at first.
  ~PurchasesFixture() override {
    QuorvinPurchases::purgePurchase();
    CashierLayer::setCornerChipsEnabled(false);
  }
  static QuorvinPurchases* purchases() { return QuorvinPurchases::getInstance(); }
  int64_t coins() const { return static_cast<int64_t>(User::getInstance()->getCoins()); }
  // Adds 0 or 1 for each event held in the analytics packet, so the result is how many of them
  // have the given type.
  int events(com::quorvinlabs::LogPacket_Event type) const {
    int n = 0;
    for (const auto& event : quorvin::Analytics::getInstance()->packet().event()) n += event.event() == type;
    return n;
  }

  engine::RecordingPurchasePlugin* store_plugin_ = nullptr;
  std::map<std::string, int> inapp_;
};

TEST_F(PurchasesFixture, LoadingConfiguresTheStoreAndAsksForTheFourteenPacks) {
  ASSERT_NE(store_plugin_, nullptr);
  EXPECT_EQ(store_plugin_->developerInfo.count("GooglePlayAppKey"), 1u);
  ASSERT_EQ(store_plugin_->productRequests.size(), 1u);
  const std::vector<std::string>& ids = store_plugin_->productRequests[0];
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(ids.front(), "zkslots.10k_coins");
  EXPECT_EQ(ids[9], "zkslots.1m_coins");
  EXPECT_EQ(ids.back(), "zkslots.40m_coins");
  // Two routes to the same amount must agree: one looks the id up in the catalogue, the other also
  // works for ids the catalogue does not list.
  for (const std::string& id : ids) EXPECT_EQ(QuorvinPurchases::catalogueCoins(id), QuorvinPurchases::getCoins(id));
  EXPECT_TRUE(purchases()->hasError()) << "no catalogue yet";
}

TEST_F(PurchasesFixture, ChipsOfAnId) {
  // The amount is read from the id itself: 10k is 10 times 1,000 and 77 without a letter is 77.
  // The 3b case gives 3,000,000,000, which does not fit in 32 signed bits, so the amounts are
  // 64-bit. An id without a dot gives 0.
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"zkslots.10k_coins", 10'000}, {"zkslots.1m_coins", 1'000'000}, {"zkslots.40m_coins", 40'000'000},
      {"", 0},  {"zkslots.3b_coins", 3'000'000'000}, {"zkslots.77_coins", 77}, {"nodot", 0}};
  for (const auto& [id, chips] : cases) EXPECT_EQ(QuorvinPurchases::getCoins(id), chips) << id;
  // An id that can be read is still not in the catalogue unless it is listed, and the part before
  // the dot counts too.
  EXPECT_FALSE(QuorvinPurchases::catalogueCoins("zkslots.3b_coins"));
  EXPECT_FALSE(QuorvinPurchases::catalogueCoins("other.10k_coins"));
}

// The first failure is followed by four retries, 2 s apart; the fifth failure's retry does
// nothing, and a return to the foreground starts the count again. An empty answer is a failure.
TEST_F(PurchasesFixture, FailedCataloguesAreRetriedFourTimes) {
  // This empty answer is failure number 1, so the loop starts with a retry already waiting.
  store_plugin_->answerProducts(ProductsResultCode::Success, {});
  EXPECT_TRUE(purchases()->hasError());
  for (int failure = 1; failure <= 5; ++failure) {
    director_.step(1.9f);
    // Sampled 1.9 s after the failure. A retry that came too early would already be in this count
    // and the check after the next 0.2 s would not see it grow, so the delay is held between 1.9
    // and 2.1 s.
    const size_t before = store_plugin_->productRequests.size();
    director_.step(0.2f);
    EXPECT_EQ(store_plugin_->productRequests.size(), before + (failure <= 4 ? 1 : 0)) << failure;
    store_plugin_->answerProducts(ProductsResultCode::Fail, {});
  }
  purchases()->resetRetries();
  director_.step(2.1f);
  // One request from loading, four retries and one more after the reset make six.
  EXPECT_EQ(store_plugin_->productRequests.size(), 6u);

  // Served with the dearer pack first, so finding the 1.00 pack at index 0 shows that the service
  // sorts by price.
  store_plugin_->answerProducts(ProductsResultCode::Success, {product("50k_coins", "4.00"), product("10k_coins", "1.00")});
  EXPECT_FALSE(purchases()->hasError());
  EXPECT_EQ(purchases()->productAtIndex(0).at("productId"), "zkslots.10k_coins") << "cheapest first";
  EXPECT_EQ(purchases()->productById("zkslots.50k_coins").at("productPrice"), "4.00");
  EXPECT_TRUE(purchases()->productById("zkslots.2m_coins").empty());
}

// The chips come from the catalogue for the pack being bought, once per order, however often the
// store repeats its answer or names another pack.
TEST_F(PurchasesFixture, ASuccessCreditsThePackBeingBoughtOnce) {
  purchases()->purchase("zkslots.50k_coins");
  ASSERT_EQ(store_plugin_->payments.size(), 1u);
  EXPECT_EQ(store_plugin_->payments[0].at("productId"), "zkslots.50k_coins");
  EXPECT_EQ(raised("qv_inapp_start"), 1);
  EXPECT_EQ(events(com::quorvinlabs::LogPacket_Event_PURCHASE_START), 1);

  // The order id is the same in the answers that follow. The answer naming the wrong pack must not
  // use the order up, or the right one after it would credit nothing.
  ProductInfo answer{{"productId", "zkslots.40m_coins"}, {"orderId", "GPA.1"}};
  store_plugin_->answerPayment(PayResultCode::Success, "", answer);
  EXPECT_EQ(coins(), 0) << "not the pack that was bought";
  answer["productId"] = "zkslots.50k_coins";
  // Three identical answers leave 50,000 coins, not 150,000, and a single success event and log
  // entry.
  for (int repeat = 0; repeat < 3; ++repeat) store_plugin_->answerPayment(PayResultCode::Success, "", answer);
  EXPECT_EQ(coins(), 50'000);
  EXPECT_EQ(raised("qv_inapp_success"), 1);
  EXPECT_EQ(events(com::quorvinlabs::LogPacket_Event_PURCHASE_SUCCESS), 1);

  // The same order again during the next payment of the same pack credits nothing; its own does.
  purchases()->purchase("zkslots.50k_coins");
  // The old order neither credits nor ends the new payment; the payment stays open, which is why
  // GPA.2 can still bring the total to 100,000.
  store_plugin_->answerPayment(PayResultCode::Success, "", answer);
  EXPECT_EQ(coins(), 50'000);
  store_plugin_->answerPayment(PayResultCode::Success, "", {{"productId", "zkslots.50k_coins"}, {"orderId", "GPA.2"}});
  EXPECT_EQ(coins(), 100'000);

  purchases()->purchase("zkslots.999k_coins");
  EXPECT_EQ(store_plugin_->payments.size(), 2u) << "an id outside the catalogue is never paid for";
}

TEST_F(PurchasesFixture, ABuyCardPaysForItsPack) {
  for (const char* id : {"zkslots.100k_coins", "zkslots.bogus"}) {
    LobbyPacket2::Card card = makeCard(LobbyPacket2::BUY, LobbyPacket2::SLOTS);
    card.mutable_action()->set_inapp_productid(id);
    // The node is never added to a parent, so the RefPtr holds it while doAction runs.
    engine::RefPtr<OBCardNode> node(OBCardNode::create(card));
    node->doAction();
  }
  ASSERT_EQ(store_plugin_->payments.size(), 1u) << "only a catalogue id is paid for";
  EXPECT_EQ(store_plugin_->payments[0].at("productId"), "zkslots.100k_coins");
}

TEST_F(PurchasesFixture, FailedAndCancelledPaymentsCreditNothing) {
  // A cancelled payment takes the same path as a failed one: both show the dialog and raise
  // qv_inapp_failed, which is how three attempts lead to three of each.
  for (PayResultCode code : {PayResultCode::Fail, PayResultCode::Cancel}) {
    purchases()->purchase("zkslots.10k_coins");
    store_plugin_->answerPayment(code, "no", {{"productId", "zkslots.10k_coins"}});
  }
  // The third attempt is answered without product details, so the last log entry is the one that
  // has no argument.
  purchases()->purchase("zkslots.10k_coins");
  store_plugin_->answerPayment(PayResultCode::Fail, "no", {});
  EXPECT_EQ(coins(), 0);
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, "Your purchase has failed. Please try again later.");
  EXPECT_EQ(dialogs_.shown[2].title, "Transaction Failed");
  EXPECT_EQ(raised("qv_inapp_failed"), 3);
  const auto& log = quorvin::Analytics::getInstance()->packet().event();
  ASSERT_GE(log.size(), 1);
  EXPECT_EQ(log[log.size() - 1].event(), com::quorvinlabs::LogPacket_Event_PURCHASE_FAILED);
  EXPECT_EQ(log[log.size() - 1].arg_size(), 0) << "no product named: the event has no argument";
  // A success after the failure ended the payment is not paid for.
  store_plugin_->answerPayment(PayResultCode::Success, "", {{"productId", "zkslots.10k_coins"}, {"orderId", "x"}});
  EXPECT_EQ(coins(), 0);
}

// Adds the cashier screen to the purchase fixture. The running scene holds the screen once open()
// has added it, so a test that looks at it after it closes needs its own reference.
class CashierLayerTest : public PurchasesFixture {
 protected:
  CashierLayer* open() {
    CashierLayer* cashier = CashierLayer::create();
    director_.director()->getRunningScene()->addChild(cashier, 0, 111);
    return cashier;
  }
  // A bounding box is given in the parent's coordinates while a tap needs a world point, so the
  // centre is converted through the parent. The node must therefore have one.
  static Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
  void serve(const std::vector<ProductInfo>& products) {
    store_plugin_->answerProducts(ProductsResultCode::Success, products);
  }
  static std::vector<ProductInfo> fourteen() {
    std::vector<ProductInfo> all;
    const char* prices[] = {"0.99", "1.99", "2.99", "4.99", "6.99", "9.99", "14.99",
                            "19.99", "24.99", "29.99", "49.99", "69.99", "99.99", "199.99"};
    const std::vector<std::string> ids = QuorvinPurchases::catalogueIds();
    // Prices are matched to ids by position, so the price table must be as long as the catalogue.
    // substr(8) cuts off "zkslots.", which product() puts back. Prices rise with the index, which
    // makes the last pack, 40m, the dearest.
    for (size_t i = 0; i < ids.size(); ++i) all.push_back(product(ids[i].substr(8), prices[i]));
    return all;
  }
  // A hidden badge reads as empty text whatever string it still holds, so tests can compare text
  // alone.
  static std::string badgeText(const CashierLayer* cashier, size_t row) {
    const engine::Label* badge = cashier->getBadges().at(row).get();
    return badge->isVisible() ? badge->getString() : "";
  }
};

TEST_F(CashierLayerTest, PollsUntilTheCatalogueArrivesThenListsTheDearestFirst) {
  CashierLayer* cashier = open();
  EXPECT_FALSE(cashier->getBuyButton()->isVisible());
  EXPECT_EQ(cashier->getList()->getItemCount(), 0);
  serve(fourteen());
  // The screen was opened before the catalogue came, so it needs time to pass before it notices
  // the answer and fills its list.
  director_.step(2.1f);
  EXPECT_TRUE(cashier->getBuyButton()->isVisible());
  ASSERT_EQ(cashier->getProductIds().size(), 14u);
  EXPECT_EQ(cashier->getProductIds().front(), "zkslots.40m_coins");
  // Row 3 of a list sorted downwards is index 13 - 3 = 10 of the rising catalogue, the pack at
  // 49.99. That is the 2m pack the tap below pays for.
  EXPECT_EQ(cashier->getList()->getSelectedItemIndex(), 3) << "the fourth from the top";

  director_.tap(centreOf(cashier->getBuyButton()));
  ASSERT_EQ(store_plugin_->payments.size(), 1u);
  EXPECT_EQ(store_plugin_->payments[0].at("productId"), "zkslots.2m_coins");
  EXPECT_FALSE(cashier->getList()->isEnabled()) << "qv_inapp_start";
  EXPECT_FALSE(cashier->getBuyButton()->isEnabled());
  store_plugin_->answerPayment(PayResultCode::Cancel, "", {{"productId", "zkslots.2m_coins"}});
  EXPECT_TRUE(cashier->getBuyButton()->isEnabled()) << "qv_inapp_failed";

  // Success takes the cashier out of the scene, which may drop the last reference; this one keeps
  // it valid for the getParent check.
  engine::RefPtr<CashierLayer> keep(cashier);
  director_.tap(centreOf(cashier->getBuyButton()));
  store_plugin_->answerPayment(PayResultCode::Success, "", {{"productId", "zkslots.2m_coins"}, {"orderId", "o"}});
  EXPECT_EQ(coins(), 2'000'000);
  EXPECT_EQ(cashier->getParent(), nullptr) << "qv_inapp_success closes the cashier";
}

TEST_F(CashierLayerTest, ValueBadgesAndTheirReference) {
  struct Case {
    std::vector<ProductInfo> products;
    std::vector<std::string> badges;  // list order: dearest first
    int selected;
  };
  // The cheapest pack is the reference. In the first case it gives 10,000 coins per unit of price;
  // 50k at 4.00 gives 12,500, so 25% more, and 1m at 50.00 gives 20,000, so 100% more. The 20k
  // pack matches the reference and gets no badge. A reference price of "0" or "free" leaves the
  // badges empty. The selected row is the fourth, or the last when there are fewer.
  const std::vector<Case> cases = {
      {{product("10k_coins", "1.00"), product("20k_coins", "2.00"), product("50k_coins", "4.00"),
        product("1m_coins", "50.00")},
       {"100% EXTRA", "25% EXTRA", "", ""},
       3},
      {{product("10k_coins", "0"), product("50k_coins", "4.00"), product("1m_coins", "50.00")}, {"", "", ""}, 2},
      {{product("10k_coins", "free"), product("50k_coins", "4.00")}, {"", ""}, 1},
      {{product("50k_coins", "4.00")}, {""}, 0},
  };
  for (const Case& c : cases) {
    // The catalogue is served before the screen opens, so the rows can be checked without letting
    // time pass. Each answer replaces the previous catalogue.
    serve(c.products);
    CashierLayer* cashier = open();
    ASSERT_EQ(cashier->getBadges().size(), c.badges.size());
    for (size_t row = 0; row < c.badges.size(); ++row) EXPECT_EQ(badgeText(cashier, row), c.badges[row]) << row;
    EXPECT_EQ(cashier->getList()->getSelectedItemIndex(), c.selected);
    cashier->removeFromParent();
  }
}

TEST_F(CashierLayerTest, TheTimedBonusIsCollectedOnlyWhenDue) {
  // The clock is set before the screen opens, because collecting stores this time as last_bonus
  // and the wait is counted from there.
  setWallClock(1'000'000);
  store_.setIntegerForKey("bonus_coins", 700);
  CashierLayer* cashier = open();
  EXPECT_EQ(cashier->getCountdown(), nullptr) << "last_bonus 0: ready at once";
  director_.tap(centreOf(cashier->getBonusCard()));
  EXPECT_EQ(coins(), 700);
  EXPECT_EQ(store_.getDoubleForKey("last_bonus", 0), 1'000'000);
  EXPECT_EQ(raised("qv_bonus"), 1);
  ASSERT_NE(cashier->getCountdown(), nullptr);
  EXPECT_EQ(cashier->getCountdown()->getString(), "02:00:00");

  // The wall clock moves ten seconds but the label drops by only one, so the countdown runs on the
  // stepped time and not on the clock.
  setWallClock(1'000'010);
  director_.step(1);
  EXPECT_EQ(cashier->getCountdown()->getString(), "01:59:59");
  director_.tap(centreOf(cashier->getBonusCard()));
  EXPECT_EQ(coins(), 700);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Your Bonus is Not Ready");
}

// Off by default; a developer build turns the gesture on.
TEST_F(CashierLayerTest, TheCornerGestureMintsNothingUnlessEnabled) {
  const float w = director_.director()->getWinSize().width;
  const Vec2 bottomLeft(5, 5), bottomRight(w - 5, 5), topRight(w - 5, 763), topLeft(5, 763), middle(w / 2, 200);
  // Opened while the switch is off and used again once it is on, so the switch is read when the
  // corners are touched and not when the screen is created.
  CashierLayer* cashier = open();
  for (Vec2 p : {bottomLeft, bottomRight, topRight, topLeft}) cashier->checkHack(p);
  EXPECT_EQ(coins(), 0);

  CashierLayer::setCornerChipsEnabled(true);
  // Touching the first corner twice does not spoil the sequence: bottom left, bottom right, top
  // right, top left still pays 1,000.
  for (Vec2 p : {bottomLeft, bottomLeft, bottomRight, topRight, topLeft}) cashier->checkHack(p);
  EXPECT_EQ(coins(), 1000);
  // A touch elsewhere breaks the sequence, and the two corners after it cannot complete it, so the
  // total stays at 1,000.
  for (Vec2 p : {bottomLeft, bottomRight, middle, topRight, topLeft}) cashier->checkHack(p);
  EXPECT_EQ(coins(), 1000);
}

}  // namespace
}  // namespace lobby_test
