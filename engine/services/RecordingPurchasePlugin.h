#pragma once

#include <string>
#include <vector>

#include "engine/services/PurchasePlugin.h"

namespace engine {

// Test double of the purchase plugin: records every call; the test answers when it chooses, and
// the answer reaches the listener at once, as the main thread would deliver it.
class RecordingPurchasePlugin : public PurchasePlugin {
 public:
  void configDeveloperInfo(const DeveloperInfo& info) override { developerInfo = info; }
  void setResultListener(PurchaseResultListener* listener) override { listener_ = listener; }
  void requestProducts(const std::vector<std::string>& productIds) override { productRequests.push_back(productIds); }
  void payForProduct(const ProductInfo& info) override { payments.push_back(info); }

  PurchaseResultListener* listener() const { return listener_; }
  // False when no listener is set.
  bool answerProducts(ProductsResultCode code, const std::vector<ProductInfo>& products);
  bool answerPayment(PayResultCode code, const std::string& message, const ProductInfo& info);

  DeveloperInfo developerInfo;
  std::vector<std::vector<std::string>> productRequests;
  std::vector<ProductInfo> payments;

 private:
  PurchaseResultListener* listener_ = nullptr;
};

}  // namespace engine
