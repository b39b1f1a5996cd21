/*
 * Turns a machine's description file into symbols, free-spin awards and layout figures. load()
 * settles on a plain name, reads the file and passes its map to fromValueMap(). Missing keys and
 * entries of the wrong type are passed over, so the caller gets a SlotMachine even from an empty
 * map, though one without symbols.
 */
#include "slots/SlotMachine.h"

#include <cmath>
#include <limits>

#include "core/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace {

// The result points into the map, so it must not outlive it; null means the key is absent.
const engine::Value* find(const engine::ValueMap& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// A layout figure in pixels. One that is not a finite float (NaN, an infinity, 1e300) would carry
// into every vertex of the reels' frame, so it is reported and the default is kept.
float number(const engine::ValueMap& map, const char* key, float fallback) {
  const engine::Value* value = find(map, key);
  if (!value) return fallback;
  const double figure = value->asDouble();
  // The range is tested while the figure is still a double, because converting one beyond float's
  // range is undefined behaviour.
  if (std::isfinite(figure) && std::fabs(figure) <= std::numeric_limits<float>::max()) {
    return static_cast<float>(figure);
  }
  engine::log(engine::LogLevel::Error, "SlotMachine: %s is %s, not a usable figure; %g is used", key,
              value->asString().c_str(), fallback);
  return fallback;
}

}  // namespace

// The name becomes a folder in resource paths, so slashes and dots are refused: "../x" fails, and
// so does "my-slot" for its hyphen.
bool SlotMachine::isPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

std::string SlotMachine::playableName(const std::string& name) {
  // An empty name is taken as a request for the default and is not logged, unlike a malformed one.
  if (name.empty()) return kDefaultName;
  if (isPlainName(name)) return name;
  engine::log(engine::LogLevel::Error, "SlotMachine: machine name \"%s\" is not a plain name; playing %s",
              name.substr(0, kMaxNameLength).c_str(), kDefaultName);
  return kDefaultName;
}

SlotMachine SlotMachine::load(const std::string& name) {
  const std::string path = descriptionPath(playableName(name));
  engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile(path);
  if (root.empty()) engine::log(engine::LogLevel::Error, "SlotMachine: cannot read %s", path.c_str());
  return fromValueMap(root);
}

SlotMachine SlotMachine::fromValueMap(const engine::ValueMap& root) {
  SlotMachine machine;
  if (const engine::Value* title = find(root, "name")) machine.title_ = title->asString();
  if (const engine::Value* bonus = find(root, "bonus")) machine.bonus_ = bonus->asString();
  if (const engine::Value* scatter = find(root, "scatter")) {
    const std::vector<std::string> pieces = Utils::splitString(scatter->asString(), ",", true);
    // Entries stand for three, four, and five or more scatters: "10,15,20" awards 15 for four.
    // Extra pieces are ignored, and absent ones keep the member's initial value.
    for (size_t i = 0; i < pieces.size() && i < machine.freeSpins_.size(); ++i)
      machine.freeSpins_[i] = SymbolMeta::parseInteger(pieces[i]);
  }
  if (const engine::Value* symbols = find(root, "symbols");
      symbols && symbols->getType() == engine::Value::Type::Vector) {
    for (const engine::Value& entry : symbols->asValueVector()) {
      // Tested before adding, so exactly kMaxSymbols symbols are kept; entries that are not maps
      // do not count towards the limit.
      if (machine.symbols_.size() == kMaxSymbols) {
        engine::log(engine::LogLevel::Error, "SlotMachine: more than %zu symbols; the rest are left out", kMaxSymbols);
        break;
      }
      if (entry.getType() != engine::Value::Type::Map) continue;
      SymbolMeta* meta = SymbolMeta::create(entry.asValueMap());
      engine::log(engine::LogLevel::Debug, "SlotMachine: symbol %s", meta->getFrameName().c_str());
      machine.symbols_.pushBack(meta);
    }
  }
  if (const engine::Value* separator = find(root, "separator");
      separator && separator->getType() == engine::Value::Type::Map) {
    machine.separatorY_ = number(separator->asValueMap(), "y", -1.0f);
    machine.separatorCenter_ = number(separator->asValueMap(), "center", 0.5f);
  }
  machine.frameWidth_ = number(root, "frameWidth", 10.0f);
  machine.frameHeight_ = number(root, "frameHeight", 10.0f);
  return machine;
}

// With several bonus symbols the first in file order wins; with none the result is an empty
// string.
std::string SlotMachine::bonusSymbolName() const {
  for (const SymbolMeta* symbol : symbols_) {
    if (symbol->isBonus()) return symbol->getFrameName();
  }
  return std::string();
}

// Adds up the same counts from which SlotLines::init() fills the reel, so symbols with 3, 4 and 2
// copies give a strip of 9.
int SlotMachine::reelLength(int reel) const {
  int total = 0;
  for (const SymbolMeta* symbol : symbols_) total += symbol->count(reel);
  return total;
}
