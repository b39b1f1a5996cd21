/*
 * Answers the table search and the round reveal, checking the request's fields first and asking
 * the table directory once they hold. A search runs in a fixed order: field ranges, then the
 * account's secret, then the directory, whose status becomes the HTTP reply. Nothing is kept
 * between calls; the accounts and the directory belong to the caller, and a null directory is
 * answered as not found.
 */
#include "server/api/TableSearch.h"

#include "server/api/RequestHandler.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <limits>

namespace quorvin::server {
namespace {

namespace http = boost::beast::http;

constexpr size_t kMaxGameBytes = 64;
constexpr size_t kMaxSecretBytes = 256;
constexpr std::array<std::string_view, 5> kStakeKeys = {"boot", "pv", "buyin", "min_bet", "amount"};

// An integer that must lie in [low, high] when present; the error text when it cannot be used.
std::string optionalInteger(const FormFields& query, std::string_view name, int64_t low, int64_t high,
                            std::optional<int64_t>& value) {
  // An absent field is no error and leaves value as it was, so a caller that needs the field
  // checks the optional afterwards.
  if (!query.has(name)) return {};
  auto field = query.integer(name);
  if (!field.ok()) return describeLookup(name, field.status, "an integer");
  if (field.value < low || field.value > high) return "field " + std::string(name) + " out of range";
  value = field.value;
  return {};
}

std::string tableUrl(const tables::TableDirectory::Found& found, const RequestInfo& request) {
  if (!found.origin.empty()) return found.origin + found.path;
  const std::string host =
      request.localHost.find(':') != std::string::npos ? "[" + request.localHost + "]" : request.localHost;
  return "ws://" + host + ":" + std::to_string(request.localPort) + found.path;
}

}  // namespace

Reply findTable(const FormFields& query, const RequestInfo& request, AccountStore& accounts,
                tables::TableDirectory* tables) {
  auto game = query.text("game");
  if (!game.ok()) return Reply::badRequest(describeLookup("game", game.status, "text"));
  if (game.value.empty() || game.value.size() > kMaxGameBytes) return Reply::badRequest("field game out of range");
  std::optional<int64_t> version, uid, variant, stake;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The cap of 1000 on variant keeps the later narrowing to int lossless. The name is compared as
  // a string_view because the tuple holds a plain char pointer.
  for (auto [name, low, target] : {std::tuple{"version", int64_t{0}, &version}, std::tuple{"uid", int64_t{1}, &uid},
                                   std::tuple{"variant", int64_t{0}, &variant}}) {
    if (auto error = optionalInteger(query, name, low, name == std::string_view("variant") ? 1000 : kMax, *target);
        !error.empty()) {
      return Reply::badRequest(error);
    }
  }
  if (!version) return Reply::badRequest("field version missing");
  if (!uid) return Reply::badRequest("field uid missing");
  // Goes on after the first stake found, so a bad later one still fails: boot=50&pv=10 searches
  // for 50, while boot=50&pv=0 is refused.
  for (std::string_view key : kStakeKeys) {
    std::optional<int64_t> value;
    if (auto error = optionalInteger(query, key, 1, kMax, value); !error.empty()) return Reply::badRequest(error);
    if (!stake) stake = value;
  }

  // The seat goes only to the account the request can prove.
  auto secret = query.text("secret");
  if (!secret.ok() || secret.value.empty() || secret.value.size() > kMaxSecretBytes) {
    return Reply::text(http::status::unauthorized, "secret required");
  }
  switch (accounts.authenticate(*uid, secret.value)) {
    case AccountStore::Authentication::Ok:
      break;
    case AccountStore::Authentication::UnknownAccount:
      return Reply::notFound("unknown account");
    case AccountStore::Authentication::BadSecret:
      return Reply::text(http::status::unauthorized, "wrong secret");
  }

  // Comes after authentication, so a wrong secret gets its 401 even where no tables run.
  if (!tables) return Reply::notFound("no tables for this game");
  tables::TableDirectory::Search search;
  search.game = game.value;
  if (variant) search.variant = static_cast<int>(*variant);
  search.stake = stake;
  search.userId = *uid;
  const auto found = tables->findTable(search);
  switch (found.status) {
    case tables::TableDirectory::Status::Ok:
      break;
    case tables::TableDirectory::Status::UnknownGame:
      return Reply::notFound("no tables for this game");
    case tables::TableDirectory::Status::BadVariant:
      return Reply::badRequest("field variant out of range");
    case tables::TableDirectory::Status::Unavailable:
      return Reply::text(http::status::service_unavailable, "no table available");
  }
  // The writer quotes and escapes the URL, so its characters cannot break the JSON.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  const std::string url = tableUrl(found, request);
  writer.StartObject();
  writer.Key("url");
  writer.String(url.data(), static_cast<rapidjson::SizeType>(url.size()));
  writer.EndObject();
  return Reply::json(std::string(buffer.GetString(), buffer.GetSize()));
}

Reply revealRound(std::string_view roundId, tables::TableDirectory* tables) {
  // The length is tested before the lookup; a wrong length, a null directory and an unknown id
  // share one reply.
  if (roundId.size() != 64 || !tables) return Reply::notFound("unknown round");
  auto reveal = tables->revealRound(std::string(roundId));
  if (!reveal) return Reply::notFound("unknown round");
  return Reply::json(std::move(*reveal));
}

}  // namespace quorvin::server
