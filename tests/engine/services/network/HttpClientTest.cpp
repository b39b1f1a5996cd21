/*
 * Tests the curl HTTP client against a local TestHttpServer, and the recording client without any
 * server. In the curl tests a request leaves through send or sendImmediate, and its answer is
 * posted to a MainThreadQueue. No callback runs until the test runs that queue, so each wait on a
 * callback goes through runQueueUntil. Callbacks write into locals captured by reference, which
 * must therefore outlive the delivery. Broken exchanges still arrive as answers, with kNoStatus
 * and an error text. The last curl tests count destroyed requests to show that undelivered answers
 * keep nothing alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "RunQueue.h"
#include "tests/support/TestHttpServer.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/RecordingHttpClient.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using Reply = TestHttpServer::Reply;
using namespace std::chrono_literals;

// What a callback saw, captured on the thread that ran it.
struct Answer {
  int calls = 0;
  long code = 0;
  std::string body;
  std::string error;
  std::string tag;
  std::thread::id thread;
  HttpClient* client = nullptr;
};

// Builds a request whose callback fills the caller's Answer. The Answer is held by reference, so
// it has to live until the callback has run or can no longer run. calls is incremented rather than
// set, so a second delivery would show up.
engine::RefPtr<HttpRequest> makeRequest(const std::string& url, Answer& answer,
                                        HttpRequest::Type type = HttpRequest::Type::Get) {
  auto* request = new HttpRequest;
  engine::RefPtr<HttpRequest> owned(request);
  // The new object starts with one reference and RefPtr adds its own, so this gives up the first.
  // Releasing before the RefPtr took hold would destroy the request.
  request->release();
  request->setUrl(url);
  request->setRequestType(type);
  request->setResponseCallback([&answer](HttpClient* client, HttpResponse* response) {
    ++answer.calls;
    answer.code = response->getResponseCode();
    answer.body = response->getResponseData();
    answer.error = response->getErrorBuffer();
    answer.tag = response->getTag();
    answer.thread = std::this_thread::get_id();
    answer.client = client;
  });
  return owned;
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  // Small limits keep the failure cases quick: a server that never replies costs 400 ms, and 1001
  // bytes are enough to pass the body cap.
  static CurlHttpClient::Options shortTimeouts() {
    CurlHttpClient::Options options;
    options.connectTimeout = 1000ms;
    options.timeout = 400ms;
    options.maxResponseBytes = 1000;
    return options;
  }

  // Declared before client_, which takes it at construction. Members are destroyed in reverse
  // order, so the queue also outlasts the client that posts to it.
  engine::MainThreadQueue queue_;
  CurlHttpClient client_{queue_, shortTimeouts()};
};

TEST_F(CurlHttpClientTest, APostCarriesItsBodyAndHeadersAndTheAnswerComesOnTheMainThreadWithItsTag) {
  TestHttpServer server([](const TestHttpServer::Request& request) {
    return request.target == "/users/sync" ? Reply::respond(200, "{\"txn_id\":7}") : Reply::respond(404, "nope");
  });
  Answer posted, missing;
  auto post = makeRequest(server.url("/users/sync"), posted, HttpRequest::Type::Post);
  // The explicit length of 11 counts nine text characters, the zero byte and 0xff. Without it the
  // string would end at the zero byte, and the test could not show that bodies are binary.
  const std::string binary("userid=1&\0\xff", 11);
  post->setRequestData(binary);
  post->setHeaders({"Content-Type: application/x-protobuf", "X-Trace: 42"});
  post->setTag("sync");
  auto get = makeRequest(server.url("/missing"), missing);

  // The two requests travel independently, one through the queue and one past it, so either may
  // reach the server first. That is why the check below looks up the POST by its target instead of
  // by position.
  client_.send(post);
  client_.sendImmediate(get);
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return posted.calls && missing.calls; }));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& sync = requests[0].target == "/users/sync" ? requests[0] : requests[1];
  EXPECT_EQ(sync.method, "POST");
  EXPECT_EQ(sync.body, binary);
  EXPECT_EQ(sync.header("Content-Type"), "application/x-protobuf");
  EXPECT_EQ(sync.header("X-Trace"), "42");
  EXPECT_EQ(posted.code, 200);
  EXPECT_EQ(posted.body, "{\"txn_id\":7}");
  EXPECT_EQ(posted.tag, "sync");
  EXPECT_EQ(posted.error, "");
  // The test body is what runs the queue, so equal thread ids show that the callback ran there and
  // not on a thread of the client.
  EXPECT_EQ(posted.thread, std::this_thread::get_id());
  EXPECT_EQ(posted.client, &client_);
  // A non-200 status is an answer like any other, with its body.
  EXPECT_EQ(missing.code, 404);
  EXPECT_EQ(missing.body, "nope");
  EXPECT_EQ(missing.error, "");
  // Runs the queue until it has been quiet for 100 ms, so that a second delivery of either answer
  // would raise its count above 1.
  drainQueue(queue_);
  EXPECT_EQ(posted.calls, 1);
  EXPECT_EQ(missing.calls, 1);
}

TEST_F(CurlHttpClientTest, EveryBrokenExchangeIsOneAnswerWithoutStatusAndWithTheReason) {
  struct Case {
    const char* name;
    Reply reply;
    const char* errorContains;
  };
  const std::string tooLong(1001, 'x');
  const Case cases[] = {
      {"silent server", Reply::silent(), "imed out"},
      {"closed mid-body", Reply::rawThenClose("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"), ""},
      {"malformed status line", Reply::rawThenClose("HTTP/1.1 two hundred\r\n\r\n"), ""},
      {"not HTTP at all", Reply::rawThenClose("hello there\r\n\r\n"), ""},
      {"declared body over the cap", Reply::respond(200, tooLong), "larger than 1000 bytes"},
      {"chunked body over the cap",
       Reply::rawThenClose("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n" + tooLong + "\r\n0\r\n\r\n"),
       "larger than 1000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own server but shares client_, so a broken exchange must also leave the
    // client fit for the next case.
    TestHttpServer server([&](const TestHttpServer::Request&) { return c.reply; });
    Answer answer;
    // The temporary RefPtr is gone once this statement ends. From then on the request lives by the
    // reference the client holds.
    client_.sendImmediate(makeRequest(server.url("/"), answer));
    ASSERT_TRUE(runQueueUntil(queue_, [&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.code, HttpResponse::kNoStatus);
    EXPECT_NE(answer.error, "");
    // An empty errorContains is found in every string, so for those cases only the check above
    // counts: there must be some reason, whatever its wording.
    EXPECT_NE(answer.error.find(c.errorContains), std::string::npos) << answer.error;
  }
}

TEST_F(CurlHttpClientTest, UnreachableAndNonHttpAddressesFailWithoutStatus) {
  // Three different failures: a port where nothing listens, a scheme that is not HTTP, and text
  // that is no address at all. The file address matters because curl itself can read local files,
  // and the empty body below shows that none was handed over.
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/",
      "file:///etc/passwd",
      "not a url",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    Answer answer;
    client_.send(makeRequest(url, answer));
    ASSERT_TRUE(runQueueUntil(queue_, [&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.code, HttpResponse::kNoStatus);
    EXPECT_EQ(answer.body, "");
    EXPECT_NE(answer.error, "");
  }
}

TEST_F(CurlHttpClientTest, EachMethodGoesOutAsItselfWithItsBody) {
  TestHttpServer server([](const TestHttpServer::Request& request) {
    // The reply echoes method and body, for example "POST:a=1", so the answer proves what the
    // server received. A HEAD response carries no body, so it gets an empty one.
    return Reply::respond(200, request.method == "HEAD" ? "" : request.method + ":" + request.body);
  });
  struct Case {
    HttpRequest::Type type;
    const char* method;
    const char* body;
  };
  const Case cases[] = {{HttpRequest::Type::Get, "GET", ""},
                        {HttpRequest::Type::Post, "POST", "a=1"},
                        {HttpRequest::Type::Put, "PUT", "b=2"},
                        {HttpRequest::Type::Delete, "DELETE", ""},
                        {HttpRequest::Type::Head, "HEAD", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Answer answer;
    auto request = makeRequest(server.url("/m"), answer, c.type);
    request->setRequestData(c.body);
    client_.sendImmediate(request);
    ASSERT_TRUE(runQueueUntil(queue_, [&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.code, 200) << answer.error;
    // The cases run strictly one after another, so the newest recorded request belongs to this
    // case.
    EXPECT_EQ(server.requests().back().method, c.method);
    EXPECT_EQ(server.requests().back().body, c.body);
    const std::string expectedBody = c.type == HttpRequest::Type::Head ? "" : std::string(c.method) + ":" + c.body;
    EXPECT_EQ(answer.body, expectedBody);
  }
}

TEST_F(CurlHttpClientTest, RedirectsAreFollowedOnlyToHttpAddresses) {
  TestHttpServer server([](const TestHttpServer::Request& request) {
    // The relative Location is resolved against this server, so the client comes back for
    // /cdn/a.png and falls through to the "png" reply below.
    if (request.target == "/picture")
      return Reply::rawThenClose("HTTP/1.1 302 Found\r\nLocation: /cdn/a.png\r\nContent-Length: 0\r\n\r\n");
    if (request.target == "/sneaky")
      return Reply::rawThenClose("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
    return Reply::respond(200, "png");
  });
  Answer followed, refused;
  client_.sendImmediate(makeRequest(server.url("/picture"), followed));
  client_.sendImmediate(makeRequest(server.url("/sneaky"), refused));
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return followed.calls && refused.calls; }));
  EXPECT_EQ(followed.code, 200);
  EXPECT_EQ(followed.body, "png");
  // The refused redirect is reported as a failure without status. The 302 itself is not passed on
  // as the answer.
  EXPECT_EQ(refused.code, HttpResponse::kNoStatus);
  EXPECT_NE(refused.error, "");
}

TEST_F(CurlHttpClientTest, ARequestCanRaiseItsOwnBodyCap) {
  TestHttpServer server([](const TestHttpServer::Request&) { return Reply::respond(200, std::string(5000, 'p')); });
  Answer answer;
  auto request = makeRequest(server.url("/avatar.png"), answer);
  // The fixture's cap of 1000 would reject this body. The reply is exactly 5000 bytes long, so the
  // test also shows that a body equal to the cap is accepted.
  request->setMaxResponseBytes(5000);
  client_.sendImmediate(request);
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return answer.calls > 0; }));
  EXPECT_EQ(answer.code, 200);
  EXPECT_EQ(answer.body.size(), 5000u);
}

TEST_F(CurlHttpClientTest, QueuedRequestsGoOneAtATimeInOrderWhileImmediateOnesPassThem) {
  // Replies stay held until releaseHeld, which lets the test see who is in flight at each step.
  // The body repeats the target, so each answer tells which request it belongs to.
  TestHttpServer server([](const TestHttpServer::Request& request) { return Reply::hold(200, request.target); });
  std::vector<std::string> order;
  Answer answers[4];
  const char* targets[] = {"/q1", "/q2", "/q3", "/now"};
  std::vector<engine::RefPtr<HttpRequest>> requests;
  for (int i = 0; i < 4; ++i) {
    requests.push_back(makeRequest(server.url(targets[i]), answers[i]));
    // Replaces the callback set by makeRequest, so the answers array stays untouched and order
    // records the sequence. The callbacks run on this thread, inside runQueueUntil, so the vector
    // needs no lock.
    requests.back()->setResponseCallback(
        [&order](HttpClient*, HttpResponse* r) { order.push_back(r->getResponseData()); });
  }
  client_.send(requests[0]);
  client_.send(requests[1]);
  client_.send(requests[2]);
  client_.sendImmediate(requests[3]);

  // The first queued request and the immediate one are in flight together; the rest wait.
  ASSERT_TRUE(server.waitForRequests(2));
  auto seen = server.requests();
  std::vector<std::string> targetsSeen{seen[0].target, seen[1].target};
  // /q1 and /now race to the server, so their arrival order is not fixed and only the pair is
  // compared.
  std::sort(targetsSeen.begin(), targetsSeen.end());
  EXPECT_EQ(targetsSeen, (std::vector<std::string>{"/now", "/q1"}));
  // The first release finishes /q1 and /now, and the end of /q1 lets /q2 out as the third request.
  // The second release finishes /q2 and brings /q3 as the fourth. Waiting for each arrival keeps a
  // release from running ahead of the request it is meant for.
  for (size_t expected = 3; expected <= 4; ++expected) {
    server.releaseHeld();
    ASSERT_TRUE(server.waitForRequests(expected));
  }
  server.releaseHeld();
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return order.size() == 4; }));
  seen = server.requests();
  EXPECT_EQ(seen[2].target, "/q2");
  EXPECT_EQ(seen[3].target, "/q3");
  // One queued request plus the immediate one. A higher peak would mean that two queued requests
  // had overlapped.
  EXPECT_EQ(server.maxInFlight(), 2u);
  // Compares positions in order: an earlier iterator means an earlier callback. The place of /now
  // is left open, since it is independent of the queue.
  EXPECT_LT(std::find(order.begin(), order.end(), "/q1"), std::find(order.begin(), order.end(), "/q2"));
  EXPECT_LT(std::find(order.begin(), order.end(), "/q2"), std::find(order.begin(), order.end(), "/q3"));
}

TEST_F(CurlHttpClientTest, AFailedQueuedRequestDoesNotStallTheQueue) {
  TestHttpServer server([](const TestHttpServer::Request& request) {
    return request.target == "/broken" ? Reply::rawThenClose("garbage") : Reply::respond(200, "ok");
  });
  Answer broken, after;
  client_.send(makeRequest(server.url("/broken"), broken));
  client_.send(makeRequest(server.url("/after"), after));
  // Waiting for the second request is enough. Queued requests go one at a time, so /broken has
  // already been answered when /after is.
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return after.calls > 0; }));
  EXPECT_EQ(broken.code, HttpResponse::kNoStatus);
  EXPECT_EQ(after.code, 200);
}

// A request that counts its own destruction, to show that the client lets go of it.
class CountedRequest : public HttpRequest {
 public:
  explicit CountedRequest(int& destroyed) : destroyed_(destroyed) {}
  // The base destructor is virtual, so a release through an HttpRequest pointer ends up here as
  // well.
  ~CountedRequest() override { ++destroyed_; }

 private:
  // Refers to the test's own counter, which must outlive every request that counts into it.
  int& destroyed_;
};

TEST(CurlHttpClient, AClientDestroyedMidRequestDropsTheAnswerAndReleasesTheRequests) {
  TestHttpServer server([](const TestHttpServer::Request&) { return Reply::silent(); });
  engine::MainThreadQueue queue;
  int destroyed = 0;
  int calls = 0;
  {
    // The inner scope destroys the client while the server is still silent. The queue and both
    // counters sit outside it, so they can be checked afterwards.
    CurlHttpClient client(queue);
    for (int i = 0; i < 3; ++i) {
      auto* request = new CountedRequest(destroyed);
      request->setUrl(server.url("/slow"));
      request->setResponseCallback([&calls](HttpClient*, HttpResponse*) { ++calls; });
      // The loop covers three states: request 0 is queued and in flight, request 1 waits behind
      // it, and request 2 is immediate and in flight.
      if (i == 2) {
        client.sendImmediate(request);
      } else {
        client.send(request);
      }
      // Leaves the client as the only holder, so destroyed reaches 3 only if the client gives up
      // all three requests.
      request->release();
    }
    // Two arrivals, not three, since request 1 cannot leave before request 0 ends.
    ASSERT_TRUE(server.waitForRequests(2));
  }
  // Gives any answer that was posted in spite of the destruction a chance to run and be counted.
  drainQueue(queue);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(destroyed, 3);
}

TEST(CurlHttpClient, AnAnswerDroppedFromTheQueueReleasesItsRequest) {
  // The program's end resets the Director, which drops the answers still queued.
  TestHttpServer server([](const TestHttpServer::Request&) { return Reply::respond(200, "7"); });
  engine::MainThreadQueue queue;
  CurlHttpClient client(queue);
  int destroyed = 0;
  int calls = 0;
  auto* request = new CountedRequest(destroyed);
  request->setUrl(server.url("/master/players"));
  request->setResponseCallback([&calls](HttpClient*, HttpResponse*) { ++calls; });
  client.sendImmediate(request);
  request->release();
  ASSERT_TRUE(server.waitForRequests(1));
  // Polls pendingCount without running the queue, because running it would deliver the answer that
  // this test wants to drop.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (queue.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  // The return value is the number of answers dropped. The request must go with its answer,
  // although the client itself is still alive.
  ASSERT_EQ(queue.discardPending(), 1u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(destroyed, 1);
}

// No server runs and no queue is pumped here: respond and fail call the callback before they
// return, so the results can be checked straight away.
TEST(RecordingHttpClient, RecordsRequestsAndAnswersThemWhenTheTestSays) {
  engine::RecordingHttpClient client;
  Answer sync, avatar;
  auto first = makeRequest("http://api/users/sync", sync, HttpRequest::Type::Post);
  first->setTag("sync");
  auto second = makeRequest("http://cdn/a.png", avatar);
  second->setTag("avatar");
  client.send(first);
  client.sendImmediate(second);

  // sent() keeps the order of the calls and notes which way each request went.
  ASSERT_EQ(client.sent().size(), 2u);
  EXPECT_FALSE(client.sent()[0].immediate);
  EXPECT_TRUE(client.sent()[1].immediate);
  EXPECT_EQ(client.pendingWithTag("avatar"), second.get());
  // Answers are given by request and not by order, so the second can be answered while the first
  // is still pending.
  EXPECT_TRUE(client.respond(second, 404, "gone"));
  EXPECT_FALSE(client.respond(second, 200));  // answered already
  EXPECT_TRUE(client.fail(first, "Connection refused"));
  EXPECT_EQ(avatar.code, 404);
  EXPECT_EQ(avatar.body, "gone");
  EXPECT_EQ(sync.code, HttpResponse::kNoStatus);
  EXPECT_EQ(sync.error, "Connection refused");
  EXPECT_EQ(sync.client, &client);
  EXPECT_TRUE(client.pending().empty());
}

}  // namespace
