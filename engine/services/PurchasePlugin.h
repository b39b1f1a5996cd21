#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// A product or a payment as the store describes it: "productId", "productPrice" (decimal text),
// "productDisplayPrice" (formatted for the player), and whatever else the store adds.
using ProductInfo = std::map<std::string, std::string>;
using DeveloperInfo = std::map<std::string, std::string>;

enum class PayResultCode { Success = 0, Fail = 1, Cancel = 2 };
enum class ProductsResultCode { Success = 0, Fail = 1 };

// Receives the store's answers, always on the main thread.
class PurchaseResultListener {
 public:
  virtual ~PurchaseResultListener() = default;
  virtual void onPayResult(PayResultCode code, const std::string& message, const ProductInfo& info) = 0;
  virtual void onRequestProductsResult(ProductsResultCode code, const std::vector<ProductInfo>& products) = 0;
};

// The in-app purchase plugin: configured with the developer information, asked for products and
// payments, answering through the listener later.
class PurchasePlugin {
 public:
  virtual ~PurchasePlugin() = default;
  virtual void configDeveloperInfo(const DeveloperInfo& info) = 0;
  // The listener is not owned; set null before it goes away.
  virtual void setResultListener(PurchaseResultListener* listener) = 0;
  virtual void requestProducts(const std::vector<std::string>& productIds) = 0;
  virtual void payForProduct(const ProductInfo& info) = 0;
};

}  // namespace engine
