/*
 * Turns one symbol's description map into stored numbers and flags. initWithData reads the text
 * fields, passes the number lists through readFive and parseInteger, then derives the minimum
 * winning count from the winnings; the getters only read what it stored. Lists of the wrong length
 * and oversized counts are logged, not refused, so init returns true for whatever map it gets.
 */
#include "slots/SymbolMeta.h"

#include <climits>

#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"

namespace {

void assertionFailed(const char* operation, const char* check) {
  engine::log(engine::LogLevel::Error, "Assertion failed: SymbolMeta::%s: %s", operation, check);
}

std::string text(const engine::ValueMap& data, const char* key) {
  const auto it = data.find(key);
  return it == data.end() ? std::string() : it->second.asString();
}

// Reads up to five numbers of a comma-separated list; a list of another length is reported, and a
// short one leaves the missing entries 0.
void readFive(const std::string& list, std::array<int32_t, SymbolMeta::kReels>& out, const char* check) {
  const std::vector<std::string> pieces = Utils::splitString(list, ",", true);
  if (pieces.size() != SymbolMeta::kReels) assertionFailed("initWithData", check);
  for (size_t i = 0; i < out.size() && i < pieces.size(); ++i) out[i] = SymbolMeta::parseInteger(pieces[i]);
}

}  // namespace

SymbolMeta* SymbolMeta::create(const engine::ValueMap& data) {
  return engine::create<SymbolMeta>(data);
}

bool SymbolMeta::init(const engine::ValueMap& data) {
  return initWithData(data);
}

std::string SymbolMeta::getFrameName() const {
  return frameName_;
}

bool SymbolMeta::initWithData(const engine::ValueMap& data) {
  frameName_ = text(data, "name") + ".png";
  readFive(text(data, "counts"), counts_, "counts.size() == 5");
  // Only an upper bound is needed, since parseInteger never gives a negative number.
  for (int32_t& c : counts_) {
    if (c > kMaxCount) {
      engine::log(engine::LogLevel::Error, "SymbolMeta: %s has %d copies on a reel; %d kept", frameName_.c_str(), c,
                  kMaxCount);
      c = kMaxCount;
    }
  }
  winnings_.fill(0);
  // The list is optional: without the key all five multipliers stay 0 and no length error is
  // logged.
  if (data.count("winnings")) readFive(text(data, "winnings"), winnings_, "winnings.size() == 5");
  special_ = text(data, "special");
  wild_ = special_ == "wild";
  scatter_ = special_ == "scatter";
  bonus_ = special_ == "bonus";
  minimumCount_ = kNeverPays;
  // Walking down writes the smallest paying n last: winnings 0,0,5,20,100 leave 3.
  for (int n = kReels; n >= 1; --n) {
    if (winnings_[n - 1] != 0) minimumCount_ = n;
  }
  return true;
}

int SymbolMeta::getWinning(int n) const {
  if (n < 1 || n > kReels) {
    assertionFailed("getWinning", "n >= 1 && n <= 5");
    return 0;
  }
  return winnings_[n - 1];
}

int SymbolMeta::count(int reel) const {
  if (reel < 0 || reel >= kReels) {
    assertionFailed("count", "reel >= 0 && reel < 5");
    return 0;
  }
  return counts_[reel];
}

int SymbolMeta::parseInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  int64_t value = 0;
  // A minus sign is not a digit, so "-5" reads as 0, while "12x" reads as 12. The limit is tested
  // after each digit, so the 64-bit value can't overflow however long the text is.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}
