#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/PurchasePlugin.h"

class QuorvinPurchases;

// The store's answers, handed on to the purchase service.
class QuorvinPurchaseResult : public engine::PurchaseResultListener {
 public:
  void onPayResult(engine::PayResultCode code, const std::string& message, const engine::ProductInfo& info) override;
  void onRequestProductsResult(engine::ProductsResultCode code, const std::vector<engine::ProductInfo>& products) override;
};

// The chip packs sold through the store's purchase plugin: the fixed catalogue, its retries, the
// payment and the credit. The chips a payment credits come from the catalogue, never from the
// store's answer, and only for the pack that was being bought, once per order.
class QuorvinPurchases {
 public:
  using Product = std::map<std::string, std::string>;

  static constexpr const char* kPrefix = "zkslots";
  static constexpr const char* kPluginName = "IAPGooglePlay";
  static constexpr const char* kDeveloperKey = "GooglePlayAppKey";
  static constexpr const char* kRetryKey = "reload-products";
  static constexpr float kRetryDelay = 2;
  static constexpr int kMaxRetries = 4;
  static constexpr size_t kCatalogueSize = 14;

  static QuorvinPurchases* getInstance();
  // Destroys the instance: unloads the plugin and deletes the listener.
  static void purgePurchase();
  virtual ~QuorvinPurchases();

  void loadIAPPlugin();
  void unloadIAPPlugin();
  void reloadProducts();
  void attemptReload(float dt);
  void resetRetries() { retries_ = 0; }

  void setProducts(const std::vector<Product>& products);
  void setProductFetchingFailed();
  bool hasError() const { return hasError_; }
  int numProducts() const { return static_cast<int>(products_.size()); }
  Product productAtIndex(int i) const;
  Product productById(const std::string& id) const;

  // The chip count an id names ("zkslots.150k_coins" is 150,000); what the cashier shows.
  static int64_t getCoins(const std::string& productId);
  // The fourteen ids of the catalogue, cheapest first.
  static std::vector<std::string> catalogueIds();
  // The chips of a catalogue pack; nothing for an id outside the catalogue.
  static std::optional<int64_t> catalogueCoins(const std::string& productId);

  void purchase(const std::string& productId);
  // The store's pay result (the listener hands it on).
  void payResult(engine::PayResultCode code, const engine::ProductInfo& info);

  const std::string& pendingProduct() const { return pending_; }

 private:
  QuorvinPurchases() = default;
  void paymentFailed(const engine::ProductInfo& info);
  static void raise(const char* event);

  engine::PurchasePlugin* plugin() const;

  bool loaded_ = false;
  std::unique_ptr<QuorvinPurchaseResult> listener_;
  std::vector<Product> products_;
  bool hasError_ = true;  // until the first catalogue arrives, so that an open cashier polls
  int retries_ = 0;
  std::string pending_;              // the pack being paid for, empty when none
  std::set<std::string> credited_;   // the orders already credited
  Product empty_;
};
