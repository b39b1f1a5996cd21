#pragma once

#include "tests/support/GameScreenFixture.h"

namespace roulette_test {

// A screen fixture with the roulette pack's sheet (1024 x 768 unless asked).
class RouletteFixture : public engine::testing::GameScreenFixture {
 protected:
  explicit RouletteFixture(const engine::Size& framePixels = engine::Size(1024, 768))
      : GameScreenFixture({"roulette/items.plist"}, framePixels) {}
};

}  // namespace roulette_test
