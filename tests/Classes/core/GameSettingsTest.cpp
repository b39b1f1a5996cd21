/*
 * Checks that the API, asset and push addresses are joined from setting and path by one rule, with
 * a single slash between them.
 */
#include <gtest/gtest.h>

#include "core/GameServices.h"

namespace core_test {
namespace {

TEST(GameSettingsTest, AddressesJoinTheSettingWhichHoldsTheSchemeAndThePathOneWay) {
  struct Case {
    const char* host;
    const char* address;
  };
  // The second setting ends in a slash, which must not be doubled; the third has a path of its
  // own, which must be kept.
  const Case cases[] = {{"http://127.0.0.1:8765", "http://127.0.0.1:8765/master/players"},
                        {"http://127.0.0.1:8765/", "http://127.0.0.1:8765/master/players"},
                        {"https://api.example/v2", "https://api.example/v2/master/players"}};
  for (const Case& c : cases) {
    GameSettings settings;
    settings.apiHost = settings.assetHost = settings.pushHost = c.host;
    EXPECT_EQ(settings.apiUrl("/master/players"), c.address) << c.host;
    EXPECT_EQ(settings.assetUrl("/master/players"), c.address) << c.host;
    EXPECT_EQ(settings.pushUrl("/master/players"), c.address) << c.host;
  }
}

}  // namespace
}  // namespace core_test
