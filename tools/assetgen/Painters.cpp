/*
 * Finds a painter by name in three registries and runs it on a canvas. Drawing and the existence
 * check share one lookup, so they agree on which names are known.
 */
#include "tools/assetgen/Painters.h"

#include <algorithm>

namespace assetgen {
namespace {

Painters::Function find(std::string_view look) {
  // The first match wins, so an interface look hides a table or game look of the same name.
  for (const auto* list : {&painters::interfaceLooks(), &painters::tableLooks(), &painters::gameLooks()}) {
    for (const painters::Entry& entry : *list) {
      if (look == entry.name) return entry.function;
    }
  }
  return nullptr;
}

}  // namespace

bool Painters::paint(std::string_view look, Canvas& canvas, const Params& params) {
  const Function function = find(look);
  // An unknown look leaves the canvas untouched.
  if (!function) return false;
  function(canvas, params);
  return true;
}

bool Painters::exists(std::string_view look) {
  return find(look) != nullptr;
}

std::vector<std::string> Painters::names() {
  std::vector<std::string> out;
  for (const auto* list : {&painters::interfaceLooks(), &painters::tableLooks(), &painters::gameLooks()}) {
    for (const painters::Entry& entry : *list) out.emplace_back(entry.name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace assetgen
