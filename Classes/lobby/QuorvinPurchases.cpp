/*
 * Sells a fixed set of chip packs through a purchase plugin and turns the plugin's answers into
 * wallet credits. loadIAPPlugin registers a listener and requests the products; the answer reaches
 * setProducts, or setProductFetchingFailed, which schedules a retry. purchase notes the pack in
 * pending_ before it asks the plugin to pay, and payResult checks the answer against pending_ and
 * credited_ before it adds chips. loadIAPPlugin has to run first: until loaded_ is set plugin()
 * gives null, so product requests do nothing and purchases fail.
 */
#include "lobby/QuorvinPurchases.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <limits>

#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/services/Dialogs.h"
#include "engine/services/PluginManager.h"

using com::quorvinlabs::LogPacket_Event_PURCHASE_FAILED;
using com::quorvinlabs::LogPacket_Event_PURCHASE_START;
using com::quorvinlabs::LogPacket_Event_PURCHASE_SUCCESS;

namespace {

struct Pack {
  const char* suffix;
  int64_t chips;
};

// Rows ascend by chips, and catalogueIds passes that order on. kCatalogueSize must change together
// with the rows: one too many does not compile, while one too few leaves a null suffix that the
// string code below cannot take.
constexpr std::array<Pack, QuorvinPurchases::kCatalogueSize> kCatalogue = {{
    {"10k_coins", 10'000},
    {"20k_coins", 20'000},
    {"50k_coins", 50'000},
    {"75k_coins", 75'000},
    {"100k_coins", 100'000},
    {"150k_coins", 150'000},
    {"250k_coins", 250'000},
    {"300k_coins", 300'000},
    {"500k_coins", 500'000},
    {"1m_coins", 1'000'000},
    {"2m_coins", 2'000'000},
    {"4m_coins", 4'000'000},
    {"12m_coins", 12'000'000},
    {"40m_coins", 40'000'000},
}};

QuorvinPurchases* instance = nullptr;

// A missing key reads as an empty string, the same as a key whose value is empty.
std::string valueOf(const engine::ProductInfo& info, const char* key) {
  const auto found = info.find(key);
  return found == info.end() ? std::string() : found->second;
}

// strtod reads the leading number, so "1.99 USD" gives 1.99; a missing price, or one that opens
// with a currency sign, gives 0 and sorts first.
double priceOf(const QuorvinPurchases::Product& product) {
  const std::string price = valueOf(product, "productPrice");
  return std::strtod(price.c_str(), nullptr);
}

// What identifies one order at the store: its order id, else its purchase token.
std::string orderOf(const engine::ProductInfo& info) {
  std::string order = valueOf(info, "orderId");
  return order.empty() ? valueOf(info, "purchaseToken") : order;
}

}  // namespace

void QuorvinPurchaseResult::onPayResult(engine::PayResultCode code, const std::string&, const engine::ProductInfo& info) {
  QuorvinPurchases::getInstance()->payResult(code, info);
}

void QuorvinPurchaseResult::onRequestProductsResult(engine::ProductsResultCode code,
                                                    const std::vector<engine::ProductInfo>& products) {
  if (code != engine::ProductsResultCode::Success) {
    QuorvinPurchases::getInstance()->setProductFetchingFailed();
  } else {
    QuorvinPurchases::getInstance()->setProducts(products);
  }
}

// Built on first use, and again after purgePurchase. A new instance has no plugin loaded, nothing
// pending and no memory of credited orders.
QuorvinPurchases* QuorvinPurchases::getInstance() {
  if (!instance) instance = new QuorvinPurchases();
  return instance;
}

void QuorvinPurchases::purgePurchase() {
  delete instance;
  instance = nullptr;
}

QuorvinPurchases::~QuorvinPurchases() {
  // The retry lambda captures this, so it has to be cancelled before the object is gone.
  engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);
  unloadIAPPlugin();
}

void QuorvinPurchases::loadIAPPlugin() {
  if (!listener_) listener_ = std::make_unique<QuorvinPurchaseResult>();
  engine::PluginManager* plugins = GameServices::plugins();
  engine::PurchasePlugin* plugin = plugins ? plugins->loadPlugin(kPluginName) : nullptr;
  // Set before reloadProducts runs, which reaches the plugin through plugin() and would otherwise
  // find null.
  loaded_ = plugin != nullptr;
  if (!plugin) {
    engine::log(engine::LogLevel::Error, "QuorvinPurchases: no purchase plugin named %s", kPluginName);
    return;
  }
  plugin->configDeveloperInfo({{kDeveloperKey, GameServices::settings().storeKey}});
  // Set before the products are requested, so that their answer has a receiver. The plugin gets a
  // raw pointer; listener_ stays the owner.
  plugin->setResultListener(listener_.get());
  reloadProducts();
}

void QuorvinPurchases::unloadIAPPlugin() {
  if (engine::PurchasePlugin* loaded = plugin()) {
    loaded->setResultListener(nullptr);
    GameServices::plugins()->unloadPlugin(kPluginName);
  }
  loaded_ = false;
}

// The plugin is asked of the services each time rather than kept: the services may be installed
// anew (a test, a new session), and a kept pointer would outlive its manager.
engine::PurchasePlugin* QuorvinPurchases::plugin() const {
  if (!loaded_ || !GameServices::isInstalled()) return nullptr;
  engine::PluginManager* plugins = GameServices::plugins();
  return plugins && plugins->isLoaded(kPluginName) ? plugins->loadPlugin(kPluginName) : nullptr;
}

std::vector<std::string> QuorvinPurchases::catalogueIds() {
  std::vector<std::string> ids;
  ids.reserve(kCatalogue.size());
  for (const Pack& pack : kCatalogue) ids.push_back(std::string(kPrefix) + "." + pack.suffix);
  return ids;
}

// The whole id must match: "zkslots.10k_coins" gives 10,000, but "zkslots.10k" gives nothing,
// although getCoins reads 10,000 from it.
std::optional<int64_t> QuorvinPurchases::catalogueCoins(const std::string& productId) {
  const std::string prefix = std::string(kPrefix) + ".";
  if (productId.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string suffix = productId.substr(prefix.size());
  for (const Pack& pack : kCatalogue) {
    if (suffix == pack.suffix) return pack.chips;
  }
  return std::nullopt;
}

void QuorvinPurchases::reloadProducts() {
  engine::log(engine::LogLevel::Info, "RELOAD PRODUCTS");
  // With no plugin in reach nothing is asked, so no answer comes and no further retry is scheduled
  // from here.
  if (engine::PurchasePlugin* loaded = plugin()) loaded->requestProducts(catalogueIds());
}

// The count goes up before the request and only resetRetries brings it down; a successful fetch
// leaves it alone.
void QuorvinPurchases::attemptReload(float) {
  if (retries_ >= kMaxRetries) return;
  ++retries_;
  reloadProducts();
}

void QuorvinPurchases::setProducts(const std::vector<Product>& products) {
  // Cleared first, because an empty list sets it again below: a success without products counts as
  // a failure and is retried.
  hasError_ = false;
  products_ = products;
  std::stable_sort(products_.begin(), products_.end(),
                   [](const Product& a, const Product& b) { return priceOf(a) < priceOf(b); });
  if (products_.empty()) setProductFetchingFailed();
}

// products_ is left as it was, so a list fetched earlier can still be read while hasError() is
// true.
void QuorvinPurchases::setProductFetchingFailed() {
  hasError_ = true;
  engine::Director::getInstance()->getScheduler()->scheduleOnce([this](float dt) { attemptReload(dt); }, this,
                                                                kRetryDelay, kRetryKey);
}

QuorvinPurchases::Product QuorvinPurchases::productAtIndex(int i) const {
  if (i < 0 || i >= numProducts()) return empty_;
  return products_[static_cast<size_t>(i)];
}

// Searches what the store returned, not the catalogue, so a catalogue pack the store left out
// comes back as an empty map.
QuorvinPurchases::Product QuorvinPurchases::productById(const std::string& id) const {
  for (const Product& product : products_) {
    if (valueOf(product, "productId") == id) return product;
  }
  return empty_;
}

// Takes the text between the first dot and the next underscore: "zkslots.150k_coins" gives "150k",
// then 150 times 1,000. The catalogue is not consulted, so payResult credits from catalogueCoins
// instead.
int64_t QuorvinPurchases::getCoins(const std::string& productId) {
  const size_t dot = productId.find('.');
  if (dot == std::string::npos) return 0;
  const size_t underscore = productId.find('_', dot + 1);
  const std::string amount = productId.substr(dot + 1, underscore == std::string::npos ? std::string::npos
                                                                                       : underscore - dot - 1);
  if (amount.empty()) return 0;
  // atoi's reading (leading digits, an optional sign), bounded to a 32-bit count as atoi's is.
  int n = 0;
  const char* begin = amount.c_str();
  if (*begin == '+') ++begin;
  // from_chars accepts a minus but no plus, hence the skip above. If no digit leads, or the number
  // does not fit an int, n stays 0.
  std::from_chars(begin, amount.c_str() + amount.size(), n);
  // Widened before scaling, since "3b" is 3,000,000,000 and exceeds a 32-bit int.
  const int64_t count = n;
  switch (amount.back()) {
    case 'k': return count * 1'000;
    case 'm': return count * 1'000'000;
    case 'b': return count * 1'000'000'000;
    default: return count;
  }
}

void QuorvinPurchases::raise(const char* event) {
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
}

void QuorvinPurchases::purchase(const std::string& productId) {
  if (!catalogueCoins(productId)) {
    engine::log(engine::LogLevel::Warning, "QuorvinPurchases: %s is not a pack of the catalogue", productId.c_str());
    return;
  }
  quorvin::Analytics::getInstance()->event(LogPacket_Event_PURCHASE_START, "inapp", productId);
  engine::PurchasePlugin* loaded = plugin();
  if (!loaded) {
    // No payment was started, so pending_ is not touched; the small map only tells paymentFailed
    // which pack to report.
    paymentFailed({{"productId", productId}});
    return;
  }
  // Set before payForProduct, so that an answer given from within that call already finds its pack
  // pending.
  pending_ = productId;
  raise("qv_inapp_start");
  loaded->payForProduct({{"productId", productId}});
}

void QuorvinPurchases::payResult(engine::PayResultCode code, const engine::ProductInfo& info) {
  engine::log(engine::LogLevel::Info, "On Pay Result Called");
  const std::string id = valueOf(info, "productId");
  if (code != engine::PayResultCode::Success) {
    // A failure for another pack than the one being paid for is not this payment's end.
    if (!pending_.empty() && !id.empty() && id != pending_) return;
    // A failure that names no product, or that comes while nothing is pending, gets here too.
    pending_.clear();
    paymentFailed(info);
    return;
  }
  const std::string order = orderOf(info);
  // The success must name the pending pack, which must be in the catalogue, under an order not yet
  // credited. If 20k is pending and a success for 10k comes, it is dropped and pending_ stays, so
  // the awaited answer can still be credited.
  const std::optional<int64_t> coins = catalogueCoins(id);
  if (pending_.empty() || id != pending_ || !coins || (!order.empty() && credited_.count(order))) {
    // A repeated or unasked-for success: the chips were credited once already, or never paid for.
    engine::log(engine::LogLevel::Warning, "QuorvinPurchases: a success for %s that no payment awaits is ignored",
                id.c_str());
    return;
  }
  // Both records are made before the chips are added, so a repeat that arrives during the steps
  // below is already refused. An answer without any order identifier is guarded by pending_ alone.
  pending_.clear();
  if (!order.empty()) credited_.insert(order);
  engine::log(engine::LogLevel::Info, "Will deliver %" PRId64 " coins", *coins);
  User::getInstance()->addCoins(*coins);
  quorvin::Analytics::getInstance()->event(LogPacket_Event_PURCHASE_SUCCESS, "inapp", id);
  raise("qv_inapp_success");
}

void QuorvinPurchases::paymentFailed(const engine::ProductInfo& info) {
  GameServices::dialogs().showMessageBox("Your purchase has failed. Please try again later.", "Transaction Failed");
  // A direct find, because valueOf could not tell a missing id from an empty one, and a missing id
  // selects the analytics call without a product.
  const auto id = info.find("productId");
  if (id != info.end()) {
    quorvin::Analytics::getInstance()->event(LogPacket_Event_PURCHASE_FAILED, "inapp", id->second);
  } else {
    quorvin::Analytics::getInstance()->event(LogPacket_Event_PURCHASE_FAILED);
  }
  raise("qv_inapp_failed");
}
