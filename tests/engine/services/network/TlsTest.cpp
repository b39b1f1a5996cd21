#include <gtest/gtest.h>

#include "RunQueue.h"
#include "TempDirectory.h"
#include "TestTlsServer.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"

namespace {

using namespace std::chrono_literals;

// Who the certificate names, whether the client trusts it, and whether the exchange may go on.
struct TrustCase {
  const char* name;
  const char* subjectAltNames;
  bool trusted;
  bool accepted;
};

// Each refusal breaks a single condition: the second case has the right address but no trust, the
// third is trusted but names another host. So neither check can stand in for the other.
const TrustCase kTrustCases[] = {
    {"trusted certificate for the address", "IP:127.0.0.1", true, true},
    {"certificate nobody vouches for", "IP:127.0.0.1", false, false},
    {"trusted certificate for another name", "DNS:tables.example.com", true, false},
};

TEST(Tls, HttpsAnswersOnlyWithACertificateThatIsTrustedAndNamesTheHost) {
  for (const TrustCase& c : kTrustCases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string caFile = dir.file("ca.pem");
    TestTlsServer server(TestTlsServer::Protocol::Https, c.subjectAltNames, caFile);
    engine::MainThreadQueue queue;
    engine::CurlHttpClient::Options options;
    options.timeout = 5000ms;
    // The server wrote this file in its constructor, so it exists by now. Without it nothing
    // vouches for the self-signed certificate.
    if (c.trusted) options.caFile = caFile;
    engine::CurlHttpClient client(queue, options);

    auto* request = new engine::HttpRequest;
    request->setUrl("https://127.0.0.1:" + std::to_string(server.port()) + "/users/guest2");
    long code = 0;
    std::string body, error;
    bool answered = false;
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
      answered = true;
      code = response->getResponseCode();
      body = response->getResponseData();
      error = response->getErrorBuffer();
    });
    client.sendImmediate(request);
    // The client holds its own reference until the answer has been delivered.
    request->release();
    ASSERT_TRUE(runQueueUntil(queue, [&] { return answered; }));
    if (c.accepted) {
      EXPECT_EQ(code, 200) << error;
      EXPECT_EQ(body, "secure");
    } else {
      // The handshake fails before any HTTP is exchanged, so there is a reason but no status.
      EXPECT_EQ(code, engine::HttpResponse::kNoStatus);
      EXPECT_NE(error, "");
    }
  }
}

// Logs the callbacks by name in the order they come, so a test can compare the whole sequence.
struct Delegate : engine::WebSocket::Delegate {
  void onOpen(engine::WebSocket*) override { events.push_back("open"); }
  void onMessage(engine::WebSocket*, const engine::WebSocket::Data&) override { events.push_back("message"); }
  void onClose(engine::WebSocket*) override { events.push_back("close"); }
  void onError(engine::WebSocket*, engine::WebSocket::ErrorCode) override { events.push_back("error"); }
  std::vector<std::string> events;
};

TEST(Tls, WssOpensOnlyWithACertificateThatIsTrustedAndNamesTheHost) {
  for (const TrustCase& c : kTrustCases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string caFile = dir.file("ca.pem");
    TestTlsServer server(TestTlsServer::Protocol::Wss, c.subjectAltNames, caFile);
    engine::MainThreadQueue queue;
    engine::BeastWebSocketFactory::Options options;
    options.connectTimeout = 5000ms;
    if (c.trusted) options.caFile = caFile;
    engine::BeastWebSocketFactory factory(queue, options);
    // Declared before the socket, so it is destroyed after the socket that calls it.
    Delegate delegate;
    auto socket = factory.create();
    socket->init(delegate, "wss://127.0.0.1:" + std::to_string(server.port()) + "/roulette/1");
    ASSERT_TRUE(runQueueUntil(queue, [&] { return !delegate.events.empty(); }));
    // Comparing the full list also catches an extra event, such as a close delivered along with
    // the error.
    EXPECT_EQ(delegate.events, std::vector<std::string>{c.accepted ? "open" : "error"});
    socket->close();
  }
}

}  // namespace
