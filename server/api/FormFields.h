#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvin::server {

// The fields of a form body or a query string, percent-decoded, in order ("+" is kept as it is).
// Lookups say why a field cannot be used, so handlers answer with a precise 400.
class FormFields {
 public:
  // nullopt for a malformed percent escape or more than kMaxFields fields. Empty segments ("a=1&")
  // are skipped.
  static std::optional<FormFields> parse(std::string_view text);

  static constexpr size_t kMaxFields = 64;

  enum class Status { Ok, Missing, Duplicate, WrongType };
  template <typename T>
  struct Lookup {
    Status status = Status::Missing;
    T value{};
    bool ok() const { return status == Status::Ok; }
  };

  bool has(std::string_view name) const;
  Lookup<std::string> text(std::string_view name) const;
  // Strict decimal: an optional "-", digits only, within the range of the type.
  Lookup<int64_t> integer(std::string_view name) const;
  Lookup<double> number(std::string_view name) const;

  const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// "field coins must be an integer" and the like.
std::string describeLookup(std::string_view name, FormFields::Status status, std::string_view type);

}  // namespace quorvin::server
