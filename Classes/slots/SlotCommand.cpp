/*
 * A one-line factory that hands type and delay to init.
 */
#include "slots/SlotCommand.h"

#include "engine/base/Create.h"

SlotCommand* SlotCommand::create(SlotCommandType type, float delay) {
  return engine::create<SlotCommand>(type, delay);
}
