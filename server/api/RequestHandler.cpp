/*
 * Routes each request by path and method to a handler, which checks the fields, asks a store or
 * the content catalog, and turns the outcome into a Reply. handle tries the table of exact paths
 * first, then the paths that need the raw request, then read-only content, and last the asset
 * packs. The helpers at the top give back a value or an error text, and handlers send that text as
 * a 400. rating and leaderboardAdd also check the account's secret, through authenticate, before
 * they write.
 */
#include "server/api/RequestHandler.h"

#include "com/quorvinlabs/leaderboard.pb.h"
#include "com/quorvinlabs/log.pb.h"
#include "server/api/TableSearch.h"
#include "server/base/ServerLog.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <filesystem>
#include <limits>

namespace quorvin::server {
namespace {

namespace http = boost::beast::http;

// These limits count bytes after percent-decoding, not characters: a name made of two-byte UTF-8
// letters can have 32 of them.
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxIdBytes = 64;
constexpr size_t kMaxTokenBytes = 4096;
constexpr int64_t kOnlineWindowSeconds = 10 * 60;
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
// A device uploads a batch of the events since the last every 10 s, or on going to the
// background; many devices may share an address.
constexpr int kMaxEventsPerBatch = 1000;
// At one batch every 10 s a device sends 6 a minute, so an address has room for 20 steady devices
// and an account for 4 batches beyond the steady rate.
constexpr int kBatchesPerAddressPerMinute = 120;
constexpr int kBatchesPerAccountPerMinute = 10;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along because a string_view need not end in a zero byte.
void writeString(JsonWriter& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

std::string finish(const rapidjson::StringBuffer& buffer) {
  return std::string(buffer.GetString(), buffer.GetSize());
}

// An integer field that must be present and lie in [low, high].
struct IntegerCheck {
  // When value and error are both empty, an optional field was absent. Callers of optionalInteger
  // must therefore test error, not value.
  std::optional<int64_t> value;
  std::string error;
};

IntegerCheck requireInteger(const FormFields& form, std::string_view name, int64_t low, int64_t high) {
  auto field = form.integer(name);
  if (!field.ok()) return {std::nullopt, describeLookup(name, field.status, "an integer")};
  if (field.value < low || field.value > high) return {std::nullopt, "field " + std::string(name) + " out of range"};
  return {field.value, {}};
}

// The same for a field that may be absent.
IntegerCheck optionalInteger(const FormFields& form, std::string_view name, int64_t low, int64_t high) {
  // has only asks whether the name occurs, so an optional field given twice still reaches
  // requireInteger and fails there as a duplicate.
  if (!form.has(name)) return {};
  return requireInteger(form, name, low, high);
}

// Unlike IntegerCheck, value is set on every success, as optionalText turns an absent field into
// an empty string. Callers can test value alone.
struct TextCheck {
  std::optional<std::string> value;
  std::string error;
};

TextCheck requireText(const FormFields& form, std::string_view name, size_t maxBytes, bool allowEmpty) {
  auto field = form.text(name);
  if (!field.ok()) return {std::nullopt, describeLookup(name, field.status, "text")};
  if (field.value.size() > maxBytes) return {std::nullopt, "field " + std::string(name) + " too long"};
  if (!allowEmpty && field.value.empty()) return {std::nullopt, "field " + std::string(name) + " is empty"};
  return {field.value, {}};
}

TextCheck optionalText(const FormFields& form, std::string_view name, size_t maxBytes) {
  if (!form.has(name)) return {std::string(), {}};
  return requireText(form, name, maxBytes, true);
}

// The device fields every login carries: "v" and "app" must be there; the screen figures must be
// numbers when present.
std::string checkCommonFields(const FormFields& form) {
  if (auto v = requireInteger(form, "v", 0, kInt32Max); !v.value) return v.error;
  if (auto app = requireText(form, "app", kMaxNameBytes, false); !app.value) return app.error;
  for (std::string_view name : {"w", "h", "dpi"}) {
    if (!form.has(name)) continue;
    auto number = form.number(name);
    if (!number.ok()) return describeLookup(name, number.status, "a number");
  }
  // An empty text means that the fields are acceptable; anything else is the reason for the 400.
  return {};
}

struct PreviousCheck {
  PreviousAccount previous;
  std::string error;
};

// Collects the optional figures of an earlier account. An absent field leaves its target empty.
// The first bad field ends the loop with the earlier ones already filled in, so callers must look
// at error before they use previous.
PreviousCheck readPreviousAccount(const FormFields& form) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  PreviousCheck result;
  struct Field {
    std::string_view name;
    // Refers to a member of result.previous, so the assignment in the loop below fills the result
    // directly.
    std::optional<int64_t>& target;
    int64_t low;
    int64_t high;
  };
  PreviousAccount& p = result.previous;
  // The id starts at 1, and only old_cash may be negative. Tickets and diamonds must fit 32 bits
  // although their targets hold 64.
  std::array<Field, 6> fields = {{{"old_id", p.id, 1, kMax},
                                  {"old_coins", p.coins, 0, kMax},
                                  {"old_tickets", p.tickets, 0, kInt32Max},
                                  {"old_cash", p.cash, kMin, kMax},
                                  {"old_diamonds", p.diamonds, 0, kInt32Max},
                                  {"old_chips", p.legacyChips, 0, kMax}}};
  for (auto& field : fields) {
    auto check = optionalInteger(form, field.name, field.low, field.high);
    if (!check.error.empty()) {
      result.error = check.error;
      return result;
    }
    field.target = check.value;
  }
  return result;
}

// Both logins answer with this object. The amounts sit in the nested "money" object beside the
// txn_id they belong to, and the writer escapes the strings, so a quote inside a name does not end
// it early.
std::string loginJson(const Login& login) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("secret");
  writeString(writer, login.secret);
  writer.Key("userid");
  writer.Int64(login.userId);
  writer.Key("name");
  writeString(writer, login.name);
  writer.Key("avatar");
  writeString(writer, login.avatar);
  writer.Key("money");
  writer.StartObject();
  writer.Key("txn_id");
  writer.Int64(login.txnId);
  writer.Key("coins");
  writer.Int64(login.money.coins);
  writer.Key("diamonds");
  writer.Int64(login.money.diamonds);
  writer.Key("tickets");
  writer.Int64(login.money.tickets);
  writer.Key("cash");
  writer.Int64(login.money.cash);
  writer.EndObject();
  writer.EndObject();
  return finish(buffer);
}

// Puts a comma before a digit when the number of digits left, itself included, is a multiple of
// three: 1234567 gives "1,234,567". The test against first keeps a comma from leading: "-123456"
// has six digits left right after the sign, yet becomes "-123,456".
std::string withGroups(int64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  size_t first = digits[0] == '-' ? 1 : 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > first && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The pattern has no dot and no slash, so neither ".." nor a nested path can pass as a pack name.
bool isPackName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Accepts 1 to 9 digits. The text is used as it stands for a folder name, so "007" and "7" are
// different versions.
bool isDigits(std::string_view text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

RequestHandler::RequestHandler(const ServerConfig& config, Database& db, ContentCatalog content,
                               tables::TableService* tables)
    : clock_(config.clock),
      packsDir_(config.packsDir),
      socialTokens_(config.socialKey),
      content_(std::move(content)),
      accounts_(db, config.accounts),
      leaderboard_(db),
      devices_(db),
      analytics_(db),
      tables_(tables),
      batchesPerAddress_(kBatchesPerAddressPerMinute, 60),
      batchesPerAccount_(kBatchesPerAccountPerMinute, 60) {}

// Exact paths must be tried before assetPack, which takes whatever is left and answers 404 for a
// path that does not have its layout.
Reply RequestHandler::handle(const RequestInfo& request) {
  const bool post = request.method == http::verb::post;
  const bool get = request.method == http::verb::get;
  const std::string_view path = request.path;
  auto wrongMethod = [] { return Reply::text(http::status::method_not_allowed, "method not allowed"); };

  struct Route {
    std::string_view path;
    bool post;  // fields from the form body; otherwise from the query
    Reply (RequestHandler::*handler)(const FormFields&);
  };
  static const std::array<Route, 7> kRoutes = {{{"/users/guest2", true, &RequestHandler::guestLogin},
                                                {"/users/facebook2", true, &RequestHandler::socialLogin},
                                                {"/users/sync", true, &RequestHandler::sync},
                                                {"/users/rating", true, &RequestHandler::rating},
                                                {"/leaderboard/add", true, &RequestHandler::leaderboardAdd},
                                                {"/leaderboard/top", false, &RequestHandler::leaderboardTop},
                                                {"/push/subscribe", false, &RequestHandler::pushSubscribe}}};
  for (const auto& route : kRoutes) {
    if (path != route.path) continue;
    // A known path with the wrong method is a 405, decided before any field is parsed.
    if (route.post ? !post : !get) return wrongMethod();
    auto form = FormFields::parse(route.post ? request.body : request.query);
    if (!form) return Reply::badRequest(route.post ? "malformed form body" : "malformed query");
    return (this->*route.handler)(*form);
  }

  // This path and the next stay out of the table because their handlers need more than the parsed
  // fields: the raw body and peer address here, the whole request there.
  if (path == "/log") {
    if (!post) return wrongMethod();
    auto query = FormFields::parse(request.query);
    if (!query) return Reply::badRequest("malformed query");
    return analytics(*query, request.body, request.peerAddress);
  }
  if (path == "/master/findtable") {
    if (!get) return wrongMethod();
    auto query = FormFields::parse(request.query);
    if (!query) return Reply::badRequest("malformed query");
    return findTable(*query, request, accounts_, tables_);
  }

  // Everything else is read-only content.
  if (!get) return wrongMethod();
  if (path == "/master/players") return playersOnline();
  // 8 is the length of "/rounds/" and must follow any change to it. substr shortens itself at the
  // end of the text, so a shorter path simply fails to match.
  if (path.substr(0, 8) == "/rounds/") return revealRound(path.substr(8), tables_);
  if (path == "/chat/latest") return chat(false);
  if (path == "/chat/version") return chat(true);
  constexpr std::string_view kLobby = "/lobby4/";
  if (path.substr(0, kLobby.size()) == kLobby) {
    std::string_view rest = path.substr(kLobby.size());
    constexpr std::string_view kVersion = "/version";
    // For "/lobby4/slots/version" rest is "slots/version", and cutting the suffix leaves "slots".
    // rest must be longer than the suffix, so "/lobby4/version" asks for a lobby called "version".
    if (rest.size() > kVersion.size() && rest.substr(rest.size() - kVersion.size()) == kVersion) {
      return lobby(rest.substr(0, rest.size() - kVersion.size()), true);
    }
    return lobby(rest, false);
  }
  return assetPack(path);
}

Reply RequestHandler::guestLogin(const FormFields& form) {
  if (auto error = checkCommonFields(form); !error.empty()) return Reply::badRequest(error);
  auto previous = readPreviousAccount(form);
  if (!previous.error.empty()) return Reply::badRequest(previous.error);
  // Reached only when the fields have passed, so a refused request creates no account.
  auto login = accounts_.createGuest(previous.previous, now());
  if (!login) return Reply::text(http::status::internal_server_error, "cannot create the account");
  return Reply::json(loginJson(*login));
}

Reply RequestHandler::socialLogin(const FormFields& form) {
  if (auto error = checkCommonFields(form); !error.empty()) return Reply::badRequest(error);
  auto previous = readPreviousAccount(form);
  if (!previous.error.empty()) return Reply::badRequest(previous.error);
  auto token = requireText(form, "token", kMaxTokenBytes, false);
  auto socialId = requireText(form, "fbid", kMaxIdBytes, false);
  auto name = optionalText(form, "name", kMaxNameBytes);
  auto email = optionalText(form, "email", 256);
  // The values are dereferenced below, which is valid only once this loop has found all four set.
  // An absent name or email is set, but empty.
  for (const auto* check : {&token, &socialId, &name, &email}) {
    if (!check->value) return Reply::badRequest(check->error);
  }
  // The token must vouch for exactly the social id the device claims.
  auto vouched = socialTokens_.verify(*token.value, now());
  if (!vouched) return Reply::text(http::status::unauthorized, "invalid or expired social token");
  if (*vouched != *socialId.value) return Reply::text(http::status::unauthorized, "token is for another account");
  bool outOfRange = false;
  auto login = accounts_.loginSocial(*socialId.value, *name.value, previous.previous, now(), &outOfRange);
  // An empty login has two causes, and the flag tells them apart: amounts that the store refuses
  // are the request's fault and give a 400, anything else gives a 500.
  if (!login && outOfRange) return Reply::badRequest("amount out of range");
  if (!login) return Reply::text(http::status::internal_server_error, "cannot log in");
  return Reply::json(loginJson(*login));
}

Reply RequestHandler::sync(const FormFields& form) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The full 64-bit range is accepted for the numbers here. Which amounts are allowed is decided
  // by accounts_.sync, whose OutOfRange becomes a 400 below.
  auto userId = requireInteger(form, "userid", kMin, kMax);
  auto secret = requireText(form, "secret", 256, true);
  auto txn = requireInteger(form, "txn_id", kMin, kMax);
  auto coins = optionalInteger(form, "coins", kMin, kMax);
  auto diamonds = optionalInteger(form, "diamonds", kMin, kMax);
  auto tickets = optionalInteger(form, "tickets", kMin, kMax);
  // Tests error rather than value, because an amount that was left out has neither. The required
  // userId and txn have an error whenever they have no value, so they can be dereferenced
  // afterwards.
  for (const auto* check : {&userId, &txn, &coins, &diamonds, &tickets}) {
    if (!check->error.empty()) return Reply::badRequest(check->error);
  }
  if (!secret.value) return Reply::badRequest(secret.error);

  // The values go in by position, and an amount that the device left out counts as 0.
  SyncChanges changes{*userId.value,
                      *secret.value,
                      *txn.value,
                      coins.value.value_or(0),
                      diamonds.value.value_or(0),
                      tickets.value.value_or(0)};
  SyncAnswer answer = accounts_.sync(changes, now());
  // Only Ok leaves the switch; the other statuses return, so the JSON below is written just for
  // stored changes.
  switch (answer.status) {
    case SyncStatus::Ok:
      break;
    case SyncStatus::UnknownAccount:
      return Reply::notFound("unknown account");
    case SyncStatus::BadSecret:
      return Reply::text(http::status::unauthorized, "wrong secret");
    case SyncStatus::OutOfRange:
      return Reply::badRequest("amount out of range");
    case SyncStatus::Failed:
      return Reply::text(http::status::internal_server_error, "cannot store the changes");
  }
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("server_coins");
  writer.Int64(answer.server.coins);
  writer.Key("server_diamonds");
  writer.Int64(answer.server.diamonds);
  writer.Key("server_tickets");
  writer.Int64(answer.server.tickets);
  writer.Key("server_cash");
  writer.Int64(answer.server.cash);
  writer.Key("txn_id");
  writer.Int64(answer.txnId);
  writer.EndObject();
  return Reply::json(finish(buffer));
}

Reply RequestHandler::rating(const FormFields& form) {
  auto userId = requireInteger(form, "userid", 1, std::numeric_limits<int64_t>::max());
  auto response = requireInteger(form, "response", 0, 1);
  for (const auto* check : {&userId, &response}) {
    if (!check->value) return Reply::badRequest(check->error);
  }
  if (auto refused = authenticate(form, *userId.value)) return *refused;
  // Only a response of 1 is recorded. A 0 gets the same "ok" without a write, though the secret
  // has to be right for it too.
  if (*response.value == 1 && !accounts_.recordRating(*userId.value)) return Reply::notFound("unknown account");
  return Reply::text(http::status::ok, "ok");
}

// Returns nullopt when the secret is right, and otherwise the finished reply, which the caller
// must return without going on: 400 for a missing or empty secret, 404 for an unknown account, 401
// for a wrong secret.
std::optional<Reply> RequestHandler::authenticate(const FormFields& form, int64_t userId) {
  auto secret = requireText(form, "secret", 256, false);
  if (!secret.value) return Reply::badRequest(secret.error);
  switch (accounts_.authenticate(userId, *secret.value)) {
    case AccountStore::Authentication::Ok:
      return std::nullopt;
    case AccountStore::Authentication::UnknownAccount:
      return Reply::notFound("unknown account");
    case AccountStore::Authentication::BadSecret:
      break;
  }
  return Reply::text(http::status::unauthorized, "wrong secret");
}

Reply RequestHandler::leaderboardAdd(const FormFields& form) {
  auto board = requireText(form, "name", kMaxNameBytes, false);
  auto userId = requireInteger(form, "userid", 1, std::numeric_limits<int64_t>::max());
  auto score = requireInteger(form, "score", 0, kInt32Max);
  if (!board.value) return Reply::badRequest(board.error);
  for (const auto* check : {&userId, &score}) {
    if (!check->value) return Reply::badRequest(check->error);
  }
  // Tested before isPostedBoard, so that a post to this board gets its own reason whatever that
  // test says. Both board tests come before authenticate, so a wrong board name costs no account
  // lookup.
  if (*board.value == LeaderboardStore::kCoinsBoard) return Reply::badRequest("board slots_mc is kept by the server");
  if (!LeaderboardStore::isPostedBoard(*board.value)) return Reply::notFound("unknown board");
  if (auto refused = authenticate(form, *userId.value)) return *refused;
  switch (leaderboard_.add(*board.value, *userId.value, *score.value, now())) {
    case LeaderboardStore::AddStatus::Ok:
      return Reply::text(http::status::ok, "ok");
    case LeaderboardStore::AddStatus::UnknownAccount:
      return Reply::notFound("unknown account");
    case LeaderboardStore::AddStatus::OutOfRange:
      return Reply::badRequest("score out of range");
    // Leaves the switch for the shared 500 at the end.
    case LeaderboardStore::AddStatus::Failed:
      break;
  }
  return Reply::text(http::status::internal_server_error, "cannot store the score");
}

Reply RequestHandler::leaderboardTop(const FormFields& query) {
  auto board = requireText(query, "name", kMaxNameBytes, false);
  // Zero and negative ids are accepted here and passed to the store, whereas leaderboardAdd wants
  // 1 or more.
  auto userId =
      requireInteger(query, "userid", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  if (!board.value) return Reply::badRequest(board.error);
  if (!userId.value) return Reply::badRequest(userId.error);
  auto packet = leaderboard_.top(*board.value, *userId.value, now());
  if (!packet) return Reply::notFound("unknown board");
  return Reply::protobuf(packet->SerializeAsString());
}

// Serves both lobby paths from one lookup: the version as decimal text, or the bytes just as they
// were read at start-up, without encoding them again.
Reply RequestHandler::lobby(std::string_view name, bool version) {
  const ContentCatalog::Item* item = content_.lobby(std::string(name));
  if (!item) return Reply::notFound("unknown lobby");
  if (version) return Reply::text(http::status::ok, std::to_string(item->version));
  return Reply::protobuf(item->bytes);
}

Reply RequestHandler::playersOnline() {
  // The body is grouped text such as "12,345", not a plain integer.
  return Reply::text(http::status::ok, withGroups(accounts_.playersOnline(now(), kOnlineWindowSeconds)));
}

// Needs no null test, unlike lobby: ContentCatalog::load does not return a catalog without a
// phrase book.
Reply RequestHandler::chat(bool version) {
  if (version) return Reply::text(http::status::ok, std::to_string(content_.chat().version));
  return Reply::protobuf(content_.chat().bytes);
}

Reply RequestHandler::analytics(const FormFields& query, std::string_view body, const std::string& peerAddress) {
  auto clientTime = requireInteger(query, "t", 0, std::numeric_limits<int64_t>::max());
  if (!clientTime.value) return Reply::badRequest(clientTime.error);
  com::quorvinlabs::LogPacket packet;
  // Parsed partially and checked by hand, so that a malformed batch is only a 400, not a library log line.
  if (!packet.ParsePartialFromArray(body.data(), static_cast<int>(body.size())) || !packet.IsInitialized()) {
    return Reply::badRequest("malformed LogPacket");
  }
  // Exactly 1000 events still pass. A batch refused here or above has not yet been counted against
  // either limit.
  if (packet.event_size() > kMaxEventsPerBatch) return Reply::text(http::status::payload_too_large, "too many events");
  // Devices without an account all send the same id (every bit set): only their address counts.
  const bool namesAccount = packet.user_id() != ~uint64_t{0};
  // The address is counted first, and a refusal there skips the account's count. The reverse does
  // not hold: a batch refused for its account has already used one of the address's 120.
  if (!batchesPerAddress_.allow(peerAddress, now()) ||
      (namesAccount && !batchesPerAccount_.allow(std::to_string(packet.user_id()), now()))) {
    return Reply::text(http::status::too_many_requests, "too many batches");
  }
  if (!analytics_.store(packet, *clientTime.value, now())) {
    return Reply::text(http::status::internal_server_error, "cannot store the batch");
  }
  return Reply::text(http::status::ok, "ok");
}

Reply RequestHandler::pushSubscribe(const FormFields& query) {
  auto appId = requireText(query, "appId", kMaxNameBytes, false);
  auto device = optionalText(query, "device", kMaxIdBytes);
  auto token = requireText(query, "token", kMaxTokenBytes, false);
  for (const auto* check : {&appId, &device, &token}) {
    if (!check->value) return Reply::badRequest(check->error);
  }
  // Required, and only 0 or 1 will do: "true" fails as not an integer, 2 as out of range.
  auto debug = requireInteger(query, "debug", 0, 1);
  if (!debug.value) return Reply::badRequest(debug.error);
  // An absent device arrives here as an empty string. The id that the store returns, not the one
  // in the query, is what the client gets back.
  auto id = devices_.subscribe(*appId.value, *device.value, *token.value, *debug.value == 1, now());
  if (!id) return Reply::text(http::status::internal_server_error, "cannot store the subscription");
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("device");
  writeString(writer, *id);
  writer.EndObject();
  return Reply::json(finish(buffer));
}

// "/<version>/<pack>.zip" from the packs folder. Both parts are checked against a strict pattern
// before they become a path, so a request can only ever name a file of that layout.
Reply RequestHandler::assetPack(std::string_view path) {
  if (path.size() < 2 || path[0] != '/') return Reply::notFound("not found");
  std::string_view rest = path.substr(1);
  // "/12/slots.zip" splits into version "12" and file "slots.zip". Only this slash splits, so
  // "/12/a/b.zip" leaves the pack "a/b", which isPackName refuses.
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return Reply::notFound("not found");
  std::string_view version = rest.substr(0, slash);
  std::string_view file = rest.substr(slash + 1);
  constexpr std::string_view kZip = ".zip";
  // file must be longer than ".zip" itself; the size test also has to come before the substr,
  // whose start would otherwise wrap below zero for a short name.
  if (!isDigits(version) || file.size() <= kZip.size() || file.substr(file.size() - kZip.size()) != kZip) {
    return Reply::notFound("not found");
  }
  std::string_view pack = file.substr(0, file.size() - kZip.size());
  if (!isPackName(pack)) return Reply::notFound("not found");
  std::filesystem::path full = std::filesystem::path(packsDir_) / std::string(version) / std::string(file);
  std::error_code error;
  // With the error argument a failed file lookup does not throw: it yields false and so becomes a
  // 404.
  if (!std::filesystem::is_regular_file(full, error)) return Reply::notFound("no such pack");
  Reply reply;
  reply.contentType = "application/zip";
  // Only the path is set and body stays empty, so the pack is not loaded into memory here.
  reply.filePath = full.string();
  return reply;
}

}  // namespace quorvin::server
