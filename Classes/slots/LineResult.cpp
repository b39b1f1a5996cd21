/*
 * A one-line factory; a new result has line -1, count 0 and no symbol.
 */
#include "slots/LineResult.h"

#include "engine/base/Create.h"

LineResult* LineResult::create() {
  return engine::create<LineResult>();
}
