/*
 * Answers product and payment requests locally, with no real store behind them. Each request reads
 * the settings at the moment of the call, builds its whole answer there and hands it to
 * answerLater, which posts it to the queue; the listener is looked up only when the queue runs it.
 * Payments need a non-empty developer key from configDeveloperInfo first, while product requests
 * do not check for one.
 */
#include "engine/services/SandboxStore.h"

#include <charconv>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr double kPriceLadder[] = {0.99, 1.99, 2.99, 4.99, 6.99, 9.99, 14.99, 19.99, 24.99, 29.99, 49.99, 69.99, 99.99};

// Past the end of the ladder each further place adds 100 to the top price, so no position is out
// of range: position 2 gives 2.99, position 12 gives 99.99, position 13 gives 99.99 + 100 * 1 =
// 199.99.
double ladderPrice(size_t position) {
  constexpr size_t steps = std::size(kPriceLadder);
  if (position < steps) return kPriceLadder[position];
  return kPriceLadder[steps - 1] + 100.0 * static_cast<double>(position - steps + 1);
}

}  // namespace

SandboxStore::SandboxStore(MainThreadQueue& queue, SandboxSettings settings)
    : queue_(queue), settings_(std::move(settings)), self_(std::make_shared<SandboxStore*>(this)) {}

SandboxStore::~SandboxStore() = default;

// Answers that are still queued when the store goes are dropped, not delivered to a dead object.
template <typename Answer>
void SandboxStore::answerLater(Answer answer) {
  // The task holds only a weak reference to self_, which dies with the store, so a late task finds
  // nothing to lock and returns. Capturing this instead would leave a dangling pointer in the
  // queue.
  queue_.post([weak = std::weak_ptr<SandboxStore*>(self_), answer = std::move(answer)] {
    const auto self = weak.lock();
    if (!self) return;
    SandboxStore& store = **self;
    // The listener is read at delivery, so one set after the request but before the queue runs
    // still gets the answer.
    if (!store.listener_) {
      log(LogLevel::Warning, "sandbox store: no result listener, answer dropped");
      return;
    }
    answer(*store.listener_);
  });
}

// A price whose text does not fit in 32 characters comes back as "0.00".
std::string SandboxStore::formatPrice(double price) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, price, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(text, end) : std::string("0.00");
}

void SandboxStore::configDeveloperInfo(const DeveloperInfo& info) {
  const auto key = info.find(kDeveloperKey);
  // Each call decides afresh: a later call without the key, or with an empty one, makes payments
  // fail again.
  configured_ = key != info.end() && !key->second.empty();
  log(LogLevel::Info, "sandbox store: developer information %s", configured_ ? "set" : "without a store key");
}

void SandboxStore::setResultListener(PurchaseResultListener* listener) {
  listener_ = listener;
}

// A price in the settings wins over the ladder. Otherwise the price depends on the place in this
// request, so the same product can cost 0.99 when listed first and 1.99 when listed second.
ProductInfo SandboxStore::describe(const std::string& productId, size_t position) const {
  const auto configured = settings_.prices.find(productId);
  const double price = configured != settings_.prices.end() ? configured->second : ladderPrice(position);
  const std::string text = formatPrice(price);
  return {{"productId", productId}, {"productPrice", text}, {"productDisplayPrice", settings_.currency + text}};
}

void SandboxStore::requestProducts(const std::vector<std::string>& productIds) {
  log(LogLevel::Info, "sandbox store: %zu products requested", productIds.size());
  if (settings_.products == SandboxOutcome::Failure) {
    answerLater([](PurchaseResultListener& l) { l.onRequestProductsResult(ProductsResultCode::Fail, {}); });
    return;
  }
  std::vector<ProductInfo> products;
  // Empty still answers Success, with no products. Any outcome other than Failure and Empty lists
  // every requested id, duplicates included.
  if (settings_.products != SandboxOutcome::Empty) {
    for (size_t i = 0; i < productIds.size(); ++i) {
      products.push_back(describe(productIds[i], i));
    }
  }
  answerLater([products = std::move(products)](PurchaseResultListener& l) {
    l.onRequestProductsResult(ProductsResultCode::Success, products);
  });
}

void SandboxStore::payForProduct(const ProductInfo& info) {
  const auto id = info.find("productId");
  const std::string productId = id == info.end() ? std::string() : id->second;
  PayResultCode code = PayResultCode::Success;
  std::string message = "sandbox purchase complete";
  ProductInfo answer{{"productId", productId}};
  // The checks run in order and the first that applies decides the message, so a missing key hides
  // a missing product id. The answer carries the product id in every case, empty if none was
  // given.
  if (!configured_) {
    code = PayResultCode::Fail;
    message = "the store key is not configured";
  } else if (productId.empty()) {
    code = PayResultCode::Fail;
    message = "no product named";
  } else if (settings_.pay == SandboxOutcome::Failure) {
    code = PayResultCode::Fail;
    message = "sandbox payment failed";
  } else if (settings_.pay == SandboxOutcome::Cancelled) {
    code = PayResultCode::Cancel;
    message = "payment cancelled";
  } else {
    // Only successful payments get an order id and advance the counter: the first is "sandbox.1",
    // and a failed or cancelled one leaves no gap.
    answer["orderId"] = "sandbox." + std::to_string(++orders_);
  }
  log(LogLevel::Info, "sandbox store: payment for %s: %s", productId.c_str(), message.c_str());
  answerLater([code, message, answer](PurchaseResultListener& l) { l.onPayResult(code, message, answer); });
}

}  // namespace engine
