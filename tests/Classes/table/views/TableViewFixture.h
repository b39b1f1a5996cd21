#pragma once

#include "tests/support/GameScreenFixture.h"

namespace table_test {

// The shared table views on a screen fixture with the package's sheets only.
using TableViewFixture = engine::testing::GameScreenFixture;

}  // namespace table_test
