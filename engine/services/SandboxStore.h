#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/services/PurchasePlugin.h"
#include "engine/services/SandboxSettings.h"

namespace engine {

// The desktop's store: answers product requests and payments locally, as its settings choose,
// always through the main-thread queue (never inside the call). Prices not set in the settings
// follow a ladder of common store price points by the product's place in the request.
class SandboxStore : public PurchasePlugin {
 public:
  static constexpr const char* kDeveloperKey = "GooglePlayAppKey";

  SandboxStore(MainThreadQueue& queue, SandboxSettings settings);
  ~SandboxStore() override;

  void configDeveloperInfo(const DeveloperInfo& info) override;
  void setResultListener(PurchaseResultListener* listener) override;
  void requestProducts(const std::vector<std::string>& productIds) override;
  void payForProduct(const ProductInfo& info) override;

  SandboxSettings& settings() { return settings_; }

  static std::string formatPrice(double price);  // "4.99", whatever the process locale

 private:
  template <typename Answer>
  void answerLater(Answer answer);
  ProductInfo describe(const std::string& productId, size_t position) const;

  MainThreadQueue& queue_;
  SandboxSettings settings_;
  PurchaseResultListener* listener_ = nullptr;
  bool configured_ = false;
  unsigned orders_ = 0;
  std::shared_ptr<SandboxStore*> self_;
};

}  // namespace engine
