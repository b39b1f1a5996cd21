// The server's handling of outside input: a request line's path and query and a body go through the
// router, the form parser and every endpoint against a real (in-memory) database. Input layout:
// byte 0 picks the method, then "<target>\n<body>". Nothing may crash, and every refusal must be a
// 4xx with a reason.
#include "server/db/Database.h"
#include "server/api/FormFields.h"
#include "server/api/RequestHandler.h"
#include "server/db/Schema.h"
#include "server/base/ServerLog.h"
#include "server/stores/SocialTokenVerifier.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace quorvin::server;

struct Fixture {
  std::unique_ptr<Database> db;
  std::unique_ptr<RequestHandler> handler;

  Fixture() {
    setServerLogSink([](std::string_view) {});
    db = Database::open(":memory:");
    if (!db || !db->exec(kSchema)) std::abort();
    auto content = ContentCatalog::load(QUORVIN_FUZZ_SERVER_ASSETS);
    if (!content) std::abort();
    ServerConfig config;
    config.clock = [] { return int64_t{1767225600}; };
    handler = std::make_unique<RequestHandler>(config, *db, std::move(*content));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  if (size == 0 || size > 70 * 1024) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t newline = input.find('\n');
  std::string_view target = input.substr(0, newline);
  std::string_view body = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  size_t question = target.find('?');

  RequestInfo request;
  request.method = data[0] % 2 == 0 ? boost::beast::http::verb::get : boost::beast::http::verb::post;
  request.path = target.substr(0, question);
  request.query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  request.body = body;
  request.localHost = "127.0.0.1";
  request.localPort = 8765;
  Reply reply = fixture.handler->handle(request);
  unsigned status = static_cast<unsigned>(reply.status);
  if (status >= 400 && status < 500 && reply.body.empty()) std::abort();
  if (status >= 500) std::abort();  // nothing an outside request does may break the server

  if (auto form = FormFields::parse(body)) {
    for (const auto& [name, value] : form->all()) {
      (void)form->integer(name);
      (void)form->number(name);
      (void)value;
    }
  }
  (void)SocialTokenVerifier("quorvin-sandbox-social-key").verify(body, 0);
  return 0;
}
