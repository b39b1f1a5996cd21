/*
 * Hands the test's scripted answers straight to the registered listener; no earlier request or
 * payment is needed, and the recorded calls stay as they are.
 */
#include "engine/services/RecordingPurchasePlugin.h"

namespace engine {

bool RecordingPurchasePlugin::answerProducts(ProductsResultCode code, const std::vector<ProductInfo>& products) {
  if (!listener_) return false;
  listener_->onRequestProductsResult(code, products);
  return true;
}

bool RecordingPurchasePlugin::answerPayment(PayResultCode code, const std::string& message, const ProductInfo& info) {
  if (!listener_) return false;
  listener_->onPayResult(code, message, info);
  return true;
}

}  // namespace engine
