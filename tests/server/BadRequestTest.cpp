/*
 * Sends a running server requests that it must refuse, and checks both the status and that nothing
 * was stored. The first test runs a table of well-formed HTTP requests with wrong paths, methods,
 * fields or secrets against one guest account. The second goes below that level, with a body and a
 * header over the size limits and with text that is not HTTP. After the requests, each test asks
 * the server's account store directly whether it is unchanged.
 */
#include "ServerTestSupport.h"

#include "server/core/HttpSession.h"

namespace quorvin::server::test {
namespace {

class BadRequestTest : public ServerFixture {};

// Every malformed request gets a 4xx with a reason, and afterwards the account and the stores are
// exactly as they were.
TEST_F(BadRequestTest, BadRequestsGetA4xxWithAReasonAndChangeNothing) {
  Account account = guest();
  const std::string id = std::to_string(account.userId);
  const std::string auth = "userid=" + id + "&secret=" + account.secret;
  const std::string txn = "&txn_id=" + std::to_string(account.txnId);
  // One request and the status it must get. The target holds the path with any query, and the body
  // holds the form fields already percent-encoded.
  struct Case {
    const char* method;
    std::string target;
    std::string body;
    int status;
  };
  // Most sync rows use the account's real secret and transaction id, so that only the fault under
  // test can cause the refusal. %2B100 decodes to +100, and a leading plus is not accepted in a
  // number. 3000000000 diamonds are more than a signed 32-bit number holds (2147483647), and the
  // largest 64-bit number of coins fails only because 10000 are already there.
  const std::vector<Case> cases = {
      {"POST", "/users/sync", auth + "&coins=100", 400},                              // no txn_id
      {"POST", "/users/sync", "secret=" + account.secret + txn + "&coins=100", 400},  // no userid
      {"POST", "/users/sync", auth + txn + "&coins=ten", 400},
      {"POST", "/users/sync", auth + txn + "&coins=1.5", 400},
      {"POST", "/users/sync", auth + txn + "&coins=%2B100", 400},
      {"POST", "/users/sync", auth + txn + "&coins=99999999999999999999", 400},
      {"POST", "/users/sync", auth + txn + "&coins=100&coins=100", 400},
      {"POST", "/users/sync", auth + txn + "&diamonds=3000000000", 400},
      {"POST", "/users/sync", auth + txn + "&coins=9223372036854775807", 400},  // the balance would overflow
      {"POST", "/users/sync", auth + txn + "&coins=%ZZ", 400},
      {"POST", "/users/sync", auth + txn + "&coins=100%", 400},
      {"GET", "/users/sync?" + auth + txn + "&coins=100", "", 405},
      {"POST", "/users/guest2", "store=play&app=slots", 400},  // no v
      {"POST", "/users/guest2", std::string(kCommonFields) + "&old_coins=%2D5", 400},
      {"POST", "/users/guest2", std::string(kCommonFields) + "&w=wide", 400},
      {"POST", "/users/facebook2", std::string(kCommonFields) + "&fbid=1&name=x", 400},  // no token
      {"POST", "/users/rating", "userid=abc&response=1", 400},
      {"POST", "/leaderboard/add", "name=teenpatti_hands&userid=" + id, 400},  // no score
      {"POST", "/leaderboard/add", "name=teenpatti_hands&userid=" + id + "&score=%2D1", 400},
      {"POST", "/leaderboard/add", "name=slots_mc&userid=" + id + "&score=1", 400},
      {"POST", "/leaderboard/add", "name=no_such_board&userid=" + id + "&score=1", 404},
      {"POST", "/leaderboard/add", "name=teenpatti_hands&userid=424242&score=1&secret=" + account.secret, 404},
      {"POST", "/leaderboard/add", "name=teenpatti_hands&userid=" + id + "&score=1", 400},  // no secret
      {"POST", "/leaderboard/add", "name=teenpatti_hands&userid=" + id + "&score=1&secret=00", 401},
      {"GET", "/leaderboard/top?name=slots_mc", "", 400},
      {"GET", "/leaderboard/top?name=nothing&userid=1", "", 404},
      {"GET", "/lobby4/casino", "", 404},
      {"GET", "/lobby4/..%2Fslots", "", 404},
      {"POST", "/lobby4/slots", "x=1", 405},
      {"GET", "/master/findtable?game=slots&version=10&uid=1", "", 401},
      {"GET", "/master/findtable?game=teenpatti&uid=1", "", 400},
      {"GET", "/master/findtable?game=rummy&version=10&uid=1&boot=0", "", 400},
      {"POST", "/log?t=1767225600", "\x0a\x03not a log packet", 400},
      {"POST", "/log?t=1767225600", "", 400},
      {"POST", "/log", "", 400},
      {"GET", "/log?t=1", "", 405},
      {"GET", "/push/subscribe?appId=a&device=&debug=0", "", 400},  // no token
      {"GET", "/push/subscribe?appId=a&device=&token=t&debug=yes", "", 400},
      {"GET", "/nothing/here", "", 404},
      {"GET", "/", "", 404},
      {"DELETE", "/users/guest2", "", 405},
  };
  for (const auto& c : cases) {
    // Failures are recorded without stopping, so one run shows each row that went wrong, with its
    // request and answer.
    auto answer = httpRequest(server_->port(), c.method, c.target, c.body);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target << " " << c.body << " -> " << answer.body;
    EXPECT_FALSE(answer.body.empty()) << c.target;
  }
  EXPECT_EQ(coinsOf(account.userId), 10000);
  // The one player is the guest logged in at the start, so none of the refused logins left an
  // account that counts as online.
  EXPECT_EQ(server_->handler().accounts().playersOnline(now_, 3600), 1);
  EXPECT_EQ(sync(account, account.txnId, 0).status, 200);  // the transaction id was not used up
}

TEST_F(BadRequestTest, OversizedBodiesAndBrokenHttpAreRefused) {
  // One byte over the limit, the smallest body that must be refused. It is refused for its size,
  // with 413, before its content matters.
  std::string big(HttpSession::kMaxBodyBytes + 1, 'a');
  auto answer = httpRequest(server_->port(), "POST", "/users/guest2", big);
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.body, "body too large");

  // Raw bytes are sent because this text has no valid request line for the request helper to
  // build.
  std::string reply = rawExchange(server_->port(), "NOT HTTP AT ALL\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
  // The padding alone is as long as the whole limit, so the request line and the header's name
  // take the total over it.
  std::string hugeHeader = "GET / HTTP/1.1\r\nX-Pad: " + std::string(HttpSession::kMaxHeaderBytes, 'x') + "\r\n\r\n";
  reply = rawExchange(server_->port(), hugeHeader);
  EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 40);
  // This test logs in no guest, so a single player online would mean that a refused request had
  // created one.
  EXPECT_EQ(server_->handler().accounts().playersOnline(now_, 3600), 0);
}

}  // namespace
}  // namespace quorvin::server::test
