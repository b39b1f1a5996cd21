/*
 * Splits a form body or query string into decoded pairs and answers typed lookups on them. parse
 * keeps repeated names; it is text that notices a repeat, by scanning all the fields. integer and
 * number build on text, pass its failure status on, and add WrongType for a value that does not
 * convert as a whole.
 */
#include "server/api/FormFields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "server/base/PercentDecoding.h"

namespace quorvin::server {

std::optional<FormFields> FormFields::parse(std::string_view text) {
  FormFields form;
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view segment = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (segment.empty()) continue;
    // Tested before adding, so 64 fields pass and a 65th non-empty segment refuses the whole text.
    if (form.fields_.size() == kMaxFields) return std::nullopt;
    // Only the first "=" splits, so "a=b=c" has the value "b=c". Decoding comes after the
    // splitting, so an escaped separator stays data: "a=1%262" gives "1&2".
    size_t eq = segment.find('=');
    // "+" stays "+": the game encodes every blank as %20, and the values it sends unencoded (the
    // push token, the device id) may hold a literal plus.
    auto name = percentDecode(segment.substr(0, eq));
    auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : segment.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    form.fields_.emplace_back(std::move(*name), std::move(*value));
  }
  return form;
}

bool FormFields::has(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.first == name) return true;
  }
  return false;
}

FormFields::Lookup<std::string> FormFields::text(std::string_view name) const {
  Lookup<std::string> result;
  for (const auto& field : fields_) {
    if (field.first != name) continue;
    if (result.status == Status::Ok) return {Status::Duplicate, {}};
    result = {Status::Ok, field.second};
  }
  return result;
}

FormFields::Lookup<int64_t> FormFields::integer(std::string_view name) const {
  auto found = text(name);
  if (!found.ok()) return {found.status, 0};
  const std::string& s = found.value;
  int64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character it cannot use, so end must be compared too: "12x"
  // converts to 12 but leaves the "x".
  if (s.empty() || error != std::errc() || end != s.data() + s.size()) return {Status::WrongType, 0};
  return {Status::Ok, value};
}

FormFields::Lookup<double> FormFields::number(std::string_view name) const {
  auto found = text(name);
  if (!found.ok()) return {found.status, 0};
  const std::string& s = found.value;
  double value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return {Status::WrongType, 0};
  }
  return {Status::Ok, value};
}

std::string describeLookup(std::string_view name, FormFields::Status status, std::string_view type) {
  std::string field(name);
  switch (status) {
    case FormFields::Status::Missing:
      return "missing field " + field;
    case FormFields::Status::Duplicate:
      return "field " + field + " given twice";
    case FormFields::Status::WrongType:
      return "field " + field + " must be " + std::string(type);
    case FormFields::Status::Ok:
      break;
  }
  return "field " + field;
}

}  // namespace quorvin::server
