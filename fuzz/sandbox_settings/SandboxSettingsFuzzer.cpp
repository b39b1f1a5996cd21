// The desktop's sandbox settings file: any bytes are read without crashing, and a file that is
// refused changes no setting at all.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/services/SandboxSettings.h"

namespace {

bool same(const engine::SandboxSettings& a, const engine::SandboxSettings& b) {
  return a.products == b.products && a.pay == b.pay && a.currency == b.currency && a.prices == b.prices &&
         a.login == b.login && a.me == b.me && a.socialId == b.socialId && a.socialName == b.socialName &&
         a.socialEmail == b.socialEmail && a.socialKey == b.socialKey &&
         a.tokenLifetimeSeconds == b.tokenLifetimeSeconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::SandboxSettings settings;
  const engine::SandboxSettings before = settings;
  if (!settings.parseJson(text)) {
    if (!same(settings, before)) std::abort();
    return 0;
  }
  for (const auto& [product, price] : settings.prices) {
    if (!(price >= 0)) std::abort();
  }
  // The same text read again over its own result gives the same settings.
  engine::SandboxSettings again = settings;
  if (!again.parseJson(text) || !same(again, settings)) std::abort();
  return 0;
}
