/*
 * Fills the sandbox's settings from the environment, from single flags or from a JSON file. Flags
 * and JSON strings go through set(), which maps a key to its field and checks the value, while
 * numeric prices in JSON are stored directly. loadFile() reads the text within a size limit and
 * leaves the rest to parseJson(). Each source overwrites the fields it names, so the order of
 * calls decides which one wins.
 */
#include "engine/services/SandboxSettings.h"

#include <rapidjson/document.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/base/Log.h"

namespace engine {
namespace {

// The switches limit the words to what a key supports: "cancelled" is accepted for store.pay and
// social.login, "empty" for store.products. Matching is exact, including case.
std::optional<SandboxOutcome> parseOutcome(std::string_view text, bool allowCancelled, bool allowEmpty) {
  if (text == "success") return SandboxOutcome::Success;
  if (text == "failure") return SandboxOutcome::Failure;
  if (text == "cancelled" && allowCancelled) return SandboxOutcome::Cancelled;
  if (text == "empty" && allowEmpty) return SandboxOutcome::Empty;
  return std::nullopt;
}

// Leaves the field alone when the word is not accepted, which lets set() return false with nothing
// changed.
bool assignOutcome(SandboxOutcome& field, std::string_view value, bool allowCancelled, bool allowEmpty) {
  const auto outcome = parseOutcome(value, allowCancelled, allowEmpty);
  if (outcome) field = *outcome;
  return outcome.has_value();
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "1.5" parses, while "1.5x", " 2" and an empty text yield
  // nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

SandboxSettings SandboxSettings::fromEnvironment() {
  SandboxSettings settings;
  // An empty variable counts as unset, so the default key stays.
  if (const char* key = std::getenv("QUORVIN_SOCIAL_KEY"); key && *key) settings.socialKey = key;
  return settings;
}

bool SandboxSettings::set(std::string_view key, std::string_view value) {
  constexpr std::string_view kPricePrefix = "store.price.";
  if (key == "store.products") return assignOutcome(products, value, false, true);
  if (key == "store.pay") return assignOutcome(pay, value, true, false);
  if (key == "social.login") return assignOutcome(login, value, true, false);
  if (key == "social.me") return assignOutcome(me, value, false, false);
  if (key == "store.currency") {
    currency = value;
    return true;
  }
  // The length test refuses the bare prefix, which names no product; "store.price.gems" is stored
  // under "gems".
  if (key.starts_with(kPricePrefix) && key.size() > kPricePrefix.size()) {
    const auto price = parseNumber<double>(value);
    if (!price || *price < 0) return false;
    prices[std::string(key.substr(kPricePrefix.size()))] = *price;
    return true;
  }
  if (key == "social.id" || key == "social.name" || key == "social.email" || key == "social.key") {
    if (value.empty()) return false;
    // The email is the fallback of this chain, so a key added to the condition above needs its own
    // branch here or it would overwrite the email.
    std::string& field = key == "social.id"     ? socialId
                         : key == "social.name" ? socialName
                         : key == "social.key"  ? socialKey
                                                : socialEmail;
    field = value;
    return true;
  }
  if (key == "social.token_lifetime") {
    const auto seconds = parseNumber<int64_t>(value);
    if (!seconds || *seconds <= 0) return false;
    tokenLifetimeSeconds = *seconds;
    return true;
  }
  return false;
}

bool SandboxSettings::setFlag(std::string_view assignment) {
  // Splits at the first '=', so the value may contain more of them: "social.key=a=b" sets the key
  // to "a=b".
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) return false;
  return set(assignment.substr(0, equals), assignment.substr(equals + 1));
}

bool SandboxSettings::parseJson(std::string_view text) {
  if (text.size() > kMaxFileBytes) return false;
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  if (document.HasParseError() || !document.IsObject()) return false;
  // Applied to a copy, so that a file with one bad setting changes nothing.
  SandboxSettings updated = *this;
  const rapidjson::Document& settings = document;  // const iterators compare cleanly under clang
  for (const auto& member : settings.GetObject()) {
    const std::string_view key(member.name.GetString(), member.name.GetStringLength());
    // Strings follow the rules of set(); a bare number is taken for prices only, so
    // social.token_lifetime has to be written as a string.
    bool accepted = false;
    if (member.value.IsString()) {
      accepted = updated.set(key, {member.value.GetString(), member.value.GetStringLength()});
    } else if (member.value.IsNumber() && key.starts_with("store.price.") && member.value.GetDouble() >= 0) {
      // 12 is the length of "store.price.", so the rest of the key is the product id.
      updated.prices[std::string(key.substr(12))] = member.value.GetDouble();
      accepted = true;
    }
    if (!accepted) {
      log(LogLevel::Warning, "sandbox settings: bad setting %.*s", static_cast<int>(key.size()), key.data());
      return false;
    }
  }
  *this = std::move(updated);
  return true;
}

bool SandboxSettings::loadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log(LogLevel::Warning, "sandbox settings: cannot read %s", path.c_str());
    return false;
  }
  std::string text;
  // Asks for one byte more than the limit, so a file of exactly 65536 bytes can be told from a
  // larger one; gcount() then gives the length really read.
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) {
    log(LogLevel::Warning, "sandbox settings: %s is larger than %zu bytes", path.c_str(), kMaxFileBytes);
    return false;
  }
  return parseJson(text);
}

}  // namespace engine
