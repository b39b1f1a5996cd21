/*
 * Tests the app's life cycle: launch, background and foreground, the app-wide events for the
 * cashier and for logging out, push registration, and the crash reporter's companion file. Tests
 * that dispatch events call launch first and then step the headless loop, since scenes and the
 * cashier change on a later frame. The recorded requests, log lines and flushed settings show the
 * results. The crash reporter test needs none of these services and works in a temporary directory
 * of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Analytics.h"
#include "core/AppDelegate.h"
#include "core/CrashReporter.h"
#include "core/User.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/View.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpRequest.h"

namespace core_test {
namespace {

// Supplies factories that count their calls, set before launch because launch already asks for the
// welcome scene. As a member of the derived class, app_ is destroyed before the base destructor
// uninstalls the services.
class AppDelegateTest : public CoreFixture {
 protected:
  AppDelegateTest() {
    app_.makeWelcomeScene = [this] {
      ++welcomes_;
      return engine::Scene::create();
    };
    app_.makeCashier = [this] {
      ++cashiers_;
      return engine::Layer::create();
    };
  }
  engine::Director* director() { return director_.director(); }

  AppDelegate app_;
  int welcomes_ = 0;
  int cashiers_ = 0;
};

TEST_F(AppDelegateTest, LaunchPreparesTheEngineAndShowsTheWelcomeScene) {
  // Turned on first, so that finding it off afterwards proves launch did it.
  director()->setDisplayStats(true);
  engine::View* view = director()->getView();
  ASSERT_TRUE(app_.launch());
  EXPECT_TRUE(logged("APPLICATION LAUNCH"));
  EXPECT_EQ(director()->getView(), view) << "an existing view is kept";
  EXPECT_TRUE(device_.keepScreenOn);
  EXPECT_FALSE(director()->isDisplayStats());
  EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(engine::View::getSurfaceAttributes().stencilBits, 8);
  EXPECT_EQ(engine::View::getSurfaceAttributes().depthBits, 24);
  EXPECT_EQ(welcomes_, 1);
  EXPECT_TRUE(director()->getRunningScene());
  EXPECT_EQ(AppDelegate::getInstance(), &app_);

  const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
  const std::string root = engine::FileUtils::getInstance()->getDefaultResourceRootPath();
  const auto external = std::find(paths.begin(), paths.end(), root + "external/");
  const auto remote = std::find(paths.begin(), paths.end(), writable_.pathWithSlash() + "Remote/");
  ASSERT_NE(external, paths.end());
  ASSERT_NE(remote, paths.end());
  // Iterators into one vector compare as positions. A root missing from the list would give end(),
  // which lies after external, so this check also proves that root is present.
  EXPECT_LT(std::find(paths.begin(), paths.end(), root), external) << "the package wins over downloads";
  EXPECT_LT(external, remote);
}

// Without a view (a first launch on a device), launch makes the "Casino" view, and asks for an
// RGBA8888 surface with a 24-bit depth and an 8-bit stencil buffer whatever was asked before.
TEST_F(AppDelegateTest, LaunchWithoutAViewCreatesTheCasinoViewOnTheSurfaceItAsksFor) {
  // Holds a reference to the fixture's view while the Director has none; it is put back at the end
  // of the test.
  engine::RefPtr<engine::View> headless(director()->getView());
  director()->setView(nullptr);
  engine::View::setSurfaceAttributes({0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(app_.launch());
  engine::View* view = director()->getView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->getViewName(), "Casino");
  const engine::SurfaceAttributes& bits = engine::View::getSurfaceAttributes();
  EXPECT_EQ(
      (std::vector<int>{bits.redBits, bits.greenBits, bits.blueBits, bits.alphaBits, bits.depthBits, bits.stencilBits}),
      (std::vector<int>{8, 8, 8, 8, 24, 8}));
  EXPECT_EQ(welcomes_, 1);
  director()->setView(headless.get());
}

// Follows total_time through one cycle: 100 stored plus 60 seconds in front gives 160, which is
// flushed on entering the background. The 3600 seconds behind add nothing, and 30 more in front
// give 190.
TEST_F(AppDelegateTest, BackgroundAddsThePeriodUploadsAndSyncsForegroundRestarts) {
  store_.setDoubleForKey("total_time", 100);
  store_.setIntegerForKey("quorvin_userid", 5);
  store_.setStringForKey("quorvin_secret", "s");
  app_.launch();
  bool animatingWhenRaised = false;
  // The state is read inside the listener because the loop has already stopped by the time
  // enterBackground returns.
  director()->getEventDispatcher()->addCustomEventListener(
      "qv_background", [&](engine::EventCustom*) { animatingWhenRaised = director()->isAnimating(); });
  // An empty batch is not sent, so one event is needed for the analytics request to appear.
  quorvin::Analytics::getInstance()->custom("x");

  setWallClock(director()->now() + 60);
  EXPECT_DOUBLE_EQ(AppDelegate::getTotalLaunchTime(), 160);
  app_.enterBackground();
  EXPECT_TRUE(logged("ENTER BACKGROUND"));
  EXPECT_EQ(raised("qv_background"), 1);
  EXPECT_TRUE(animatingWhenRaised) << "listeners run before the loop stops";
  EXPECT_FALSE(director()->isAnimating());
  // Reads the flushed copy, which proves that the total was written out and not merely set.
  EXPECT_EQ(std::get<double>(store_.flushed().at("total_time")), 160);
  ASSERT_TRUE(http_.pendingWithTag("analytics"));
  ASSERT_TRUE(http_.pendingWithTag("user_sync"));

  setWallClock(director()->now() + 3600);  // time in the background does not count
  app_.enterForeground();
  EXPECT_TRUE(logged("ENTER FOREGROUND"));
  EXPECT_TRUE(director()->isAnimating());
  EXPECT_EQ(raised("qv_foreground"), 0) << "delivered at the start of the next loop turn";
  director_.step();
  EXPECT_EQ(raised("qv_foreground"), 1);
  setWallClock(director()->now() + 30);
  // The tolerance leaves room for clock time added by the loop step above.
  EXPECT_NEAR(AppDelegate::getTotalLaunchTime(), 190, 0.1);
}

TEST_F(AppDelegateTest, BuyChipsOpensOneCashierOnTheNextFrame) {
  app_.launch();
  director_.step();
  engine::Scene* scene = director()->getRunningScene();
  // Two requests in the same frame must end in one cashier. Stepping twice afterwards gives a
  // second one the chance to appear if the requests were not merged.
  director()->getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
  director()->getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
  EXPECT_EQ(cashiers_, 0);
  director_.step();
  director_.step();
  EXPECT_EQ(cashiers_, 1);
  ASSERT_TRUE(scene->getChildByTag(AppDelegate::kCashierTag));
  director()->getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
  director_.step();
  EXPECT_EQ(cashiers_, 1) << "already open";
}

TEST_F(AppDelegateTest, LoggedOutReturnsToANewWelcomeScene) {
  app_.launch();
  // Kept for comparing addresses alone and not dereferenced later, since the scene may be gone
  // once it is replaced.
  engine::Scene* first = director()->getRunningScene();
  director()->getEventDispatcher()->dispatchCustomEvent("qv_logged_out");
  director_.step();
  EXPECT_EQ(welcomes_, 2);
  EXPECT_NE(director()->getRunningScene(), first);
}

TEST_F(AppDelegateTest, PushTokenIsRegisteredEncodedAndNeverLogged) {
  store_.setStringForKey("device_id", "dev 1");
  // The token holds characters with a meaning of their own in a query. Percent-encoding turns +
  // into %2B, / into %2F and = into %3D; unencoded, a + could be read as a space.
  const std::string token = "tok+en/secret==";
  app_.registeredForPushNotification(token);
  engine::HttpRequest* request = onlyPending();
  ASSERT_TRUE(request);
  EXPECT_TRUE(http_.sent().back().immediate);
  EXPECT_EQ(request->getRequestType(), engine::HttpRequest::Type::Get);
  EXPECT_EQ(request->getUrl(),
            "http://127.0.0.1:8080/push/subscribe?appId=com%2Equorvinlabs%2Eslots&device=dev%201"
            "&token=tok%2Ben%2Fsecret%3D%3D&debug=0");
  // Both spellings are searched, because a logged address would carry the encoded one. The third
  // check shows that the address is still logged, up to its first parameter.
  EXPECT_FALSE(anyLogLineContains("tok+en"));
  EXPECT_FALSE(anyLogLineContains("tok%2Ben"));
  EXPECT_TRUE(anyLogLineContains("Posting http://127.0.0.1:8080/push/subscribe?appId="));

  // The device id in the answer replaces the local "dev 1" and is flushed at once.
  http_.respond(request, 200, R"({"device":"abc"})");
  EXPECT_EQ(std::get<std::string>(store_.flushed().at("device_id")), "abc");

  // Neither body holds a "device" value: the first is not JSON and the second lacks the key. The
  // id from the earlier answer must survive both.
  for (const auto& [status, body] : {std::pair<long, const char*>{200, "nonsense"}, {200, R"({"id":"x"})"}}) {
    app_.registeredForPushNotification(token);
    http_.respond(http_.pending().front(), status, body);
    EXPECT_EQ(store_.getStringForKey("device_id"), "abc");
  }
  // The next registration identifies the device by the id the server gave, not by the one stored
  // at the start.
  app_.registeredForPushNotification(token);
  EXPECT_NE(http_.pending().front()->getUrl().find("&device=abc&"), std::string::npos);
  http_.respond(http_.pending().front(), 503, "");
  EXPECT_TRUE(logged("Some error while posting push token"));
  EXPECT_EQ(store_.getStringForKey("device_id"), "abc");
}

TEST(CrashReporterTest, DumpCallbackWritesTheCompanionFileAndKeepsTheFlag) {
  engine::testing::TemporaryDirectory dir;
  ASSERT_TRUE(CrashReporter::install(dir.path().string()));
  EXPECT_TRUE(CrashReporter::isInstalled());
  const std::string dump = (dir.path() / "crash.dmp").string();
  // The callback hands back the flag it was given, whether the dump succeeded or failed.
  for (bool succeeded : {true, false}) {
    EXPECT_EQ(CrashReporter::dumpWritten(dump.c_str(), nullptr, succeeded), succeeded);
  }
  std::ifstream extra(dump + ".extra");
  std::stringstream text;
  text << extra.rdbuf();
  const std::string contents = text.str();
  const long long now = static_cast<long long>(std::time(nullptr));
  // uptime starts at -1, so a value that was not read cannot pass the lower bound below.
  long long at = 0, uptime = -1;
  ASSERT_EQ(std::sscanf(contents.c_str(), "extra=%lld\nuptime=%lld\n", &at, &uptime), 2) << contents;
  // Two seconds of slack cover the clock moving on between writing the file and reading the time
  // here.
  EXPECT_NEAR(static_cast<double>(at), static_cast<double>(now), 2);
  EXPECT_GE(uptime, 0);
  EXPECT_LE(uptime, 2);
  EXPECT_EQ(contents.back(), '\n');

  // The directory "missing" is not created, so the companion file cannot be opened; that must not
  // change the dump's own result.
  const std::string nowhere = (dir.path() / "missing" / "crash.dmp").string();
  EXPECT_TRUE(CrashReporter::dumpWritten(nowhere.c_str(), nullptr, true)) << "no companion file, same flag";
  CrashReporter::uninstall();
  EXPECT_FALSE(CrashReporter::isInstalled());
}

}  // namespace
}  // namespace core_test
