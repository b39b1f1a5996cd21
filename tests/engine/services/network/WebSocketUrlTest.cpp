/*
 * Checks how a WebSocket address is split into the parts needed to connect and to write the
 * upgrade request, and which addresses are refused outright. Both tests are tables run through the
 * same parse(), whose result is empty on refusal.
 */
#include <gtest/gtest.h>

#include "engine/services/WebSocketUrl.h"

namespace {

using engine::WebSocketUrl;

TEST(WebSocketUrl, TakesApartTheAddressesTheTableServersUse) {
  struct Case {
    const char* url;
    bool secure;
    const char* host;
    unsigned short port;
    const char* target;
    const char* hostHeader;
  };
  // The scheme matches in any case while the host keeps its spelling. A missing port becomes 443
  // or 80, a missing path becomes "/", and the fragment is dropped. IPv6 brackets are removed from
  // host but return in the Host header, which names the port only when it is not the default.
  const Case cases[] = {
      {"ws://127.0.0.1:9000/teenpatti/42?name=A%20B&avatar=guy_1.jpg", false, "127.0.0.1", 9000,
       "/teenpatti/42?name=A%20B&avatar=guy_1.jpg", "127.0.0.1:9000"},
      {"WSS://Tables.example.com", true, "Tables.example.com", 443, "/", "Tables.example.com"},
      {"ws://host?x=1#frag", false, "host", 80, "/?x=1", "host"},
      {"wss://[::1]:8443/t", true, "::1", 8443, "/t", "[::1]:8443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto url = WebSocketUrl::parse(c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->secure, c.secure);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->target, c.target);
    EXPECT_EQ(url->hostHeader(), c.hostHeader);
  }
}

TEST(WebSocketUrl, RefusesWhatCouldNotGoIntoARequestAsItStands) {
  // The prefix adds seven characters, so this is kMaxLength + 7 long.
  const std::string tooLong = "ws://h/" + std::string(WebSocketUrl::kMaxLength, 'a');
  for (const std::string& url :
       {std::string("http://host/"), std::string("ws://"), std::string("ws://:80/"), std::string("ws://host:0/"),
        std::string("ws://host:65536/"), std::string("ws://host:8x/"), std::string("ws://user:pw@host/"),
        std::string("ws://host/a b"), std::string("ws://host/\r\nX-Evil: 1"), std::string("ws://[::1/"),
        std::string("ws://[::1]x/"), std::string("ws://ho st/"), std::string("ws://host/\x7f"), tooLong}) {
    EXPECT_FALSE(WebSocketUrl::parse(url)) << url;
  }
}

}  // namespace
