/*
 * Expands the header's list into one lookup, null check and log line for each entry point, storing
 * the results in the struct's members.
 */
#include "engine/render/GLFunctions.h"

#include "engine/base/Log.h"

namespace engine {

bool GLFunctions::load(ProcAddress resolve) {
  bool complete = true;
#define QUORVIN_GL_LOAD(type, member, name)                              \
  member = reinterpret_cast<type>(resolve(name));                        \
  if (!member) {                                                         \
    log(LogLevel::Error, "GL: the context has no entry point %s", name); \
    complete = false;                                                    \
  }
  // A missing name only clears the flag, so one call logs all the absent entry points, and those
  // found stay set.
  QUORVIN_GL_FUNCTIONS(QUORVIN_GL_LOAD)
#undef QUORVIN_GL_LOAD
  return complete;
}

}  // namespace engine
