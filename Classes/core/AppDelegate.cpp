/*
 * Drives the application from launch through its background and foreground changes. Launch
 * prepares the view, the search paths, the resources and the purchases, runs the first scene and
 * then registers listeners for the custom events with which screens ask for the cashier or the
 * welcome screen. Going to the background saves play time, analytics and user state; coming back
 * restarts animation, music, the play period and product loading. GameServices must be installed
 * before launch, because a missing device or settings store aborts.
 */
#include "core/AppDelegate.h"

#include <rapidjson/document.h>

#include <clocale>

#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/PlayTime.h"
#include "core/User.h"
#include "core/Utils.h"
#include "core/resource_manager.h"
#include "engine/actions/CallFunc.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Device.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/UserDefault.h"
#include "lobby/CashierLayer.h"
#include "lobby/QuorvinPurchases.h"
#include "lobby/WelcomeLayer.h"

namespace {

constexpr const char* kDeviceIdKey = "device_id";
constexpr size_t kMaxPushAnswerBytes = 4096;

engine::Director* director() {
  return engine::Director::getInstance();
}

void raise(const char* event) {
  director()->getEventDispatcher()->dispatchCustomEvent(event);
}

}  // namespace

AppDelegate::AppDelegate() : makeWelcomeScene(&WelcomeLayer::createScene), makeCashier(&CashierLayer::create) {}

AppDelegate* AppDelegate::getInstance() {
  // Null when the running application is not an AppDelegate.
  return dynamic_cast<AppDelegate*>(engine::Application::getInstance());
}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::log(engine::LogLevel::Info, "APPLICATION LAUNCH");
  engine::View::setSurfaceAttributes({8, 8, 8, 8, 24, 8});
  // A view that was set beforehand is kept.
  if (!director()->getView()) director()->setView(engine::View::create("Casino"));
  std::setlocale(LC_NUMERIC, "");
  PlayTime::startPeriod();
  GameServices::device().setKeepScreenOn(true);
  director()->setDisplayStats(false);
  director()->setAnimationInterval(1.0 / 60);

  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->addSearchPath("external/");
  files->addSearchPath(files->getWritablePath() + "Remote/");
  resource_manager::setupInitial();
  QuorvinPurchases::getInstance()->loadIAPPlugin();

  if (makeWelcomeScene) {
    // With no factory, or a factory that returns null, no scene is run, yet launch goes on and
    // reports success.
    if (engine::Scene* scene = makeWelcomeScene()) director()->runWithScene(scene);
  }
  registerListeners();
  return true;
}

void AppDelegate::registerListeners() {
  // The listeners capture a bare this and are not removed here, so the delegate must outlive their
  // use.
  engine::EventDispatcher* events = director()->getEventDispatcher();
  events->addCustomEventListener("qv_profile", [](engine::EventCustom*) {});
  events->addCustomEventListener("qv_buy_chips", [this](engine::EventCustom*) { openCashier(); });
  events->addCustomEventListener("qv_logged_out", [this](engine::EventCustom*) { showWelcome(); });
}

void AppDelegate::openCashier() {
  engine::Scene* scene = director()->getRunningScene();
  // The tag marks an open cashier, so a further request over the same scene is ignored.
  if (!scene || scene->getChildByTag(kCashierTag)) return;
  // Deferred a frame, so that the screen that asked finishes its own handler first.
  engine::RefPtr<engine::Scene> target(scene);
  scene->runAction(engine::CallFunc::create([this, target] {
    // Checked again because two requests can both pass the first test before either action has
    // run; the second action then finds the cashier the first one added. The cashier goes onto the
    // scene that was running at the request, which the captured reference keeps alive.
    if (target->getChildByTag(kCashierTag) || !makeCashier) return;
    if (engine::Node* cashier = makeCashier()) target->addChild(cashier, 0, kCashierTag);
  }));
}

void AppDelegate::showWelcome() {
  if (!makeWelcomeScene) return;
  if (engine::Scene* scene = makeWelcomeScene()) director()->replaceScene(scene);
}

void AppDelegate::applicationDidEnterBackground() {
  engine::log(engine::LogLevel::Info, "ENTER BACKGROUND");
  // Raised before the steps below, so events that listeners log during the dispatch can still go
  // into this upload.
  raise("qv_background");
  director()->stopAnimation();
  if (engine::AudioEngine* audio = GameServices::audio()) audio->pauseBackgroundMusic();
  PlayTime::addPeriodToTotal();
  // Sends now instead of waiting for the timer. The argument is ignored, and the call does nothing
  // if the packet is empty or an upload is pending.
  quorvin::Analytics::getInstance()->upload(0);
  User::getInstance()->sync();
}

void AppDelegate::applicationWillEnterForeground() {
  engine::log(engine::LogLevel::Info, "ENTER FOREGROUND");
  director()->startAnimation();
  if (engine::AudioEngine* audio = GameServices::audio()) audio->resumeBackgroundMusic();
  // Moves the start mark to now, so the time spent in the background is left out of the next
  // addition.
  PlayTime::startPeriod();
  // Queued rather than raised here, so the listeners run from the main thread's queue and not
  // inside this call.
  director()->getMainThreadQueue().post([] { raise("qv_foreground"); });
  QuorvinPurchases* purchases = QuorvinPurchases::getInstance();
  purchases->resetRetries();
  purchases->reloadProducts();
}

double AppDelegate::getTotalLaunchTime() {
  return PlayTime::total();
}

void AppDelegate::registeredForPushNotification(const std::string& token) {
  // The token identifies the device to the push service: it is never logged.
  engine::log(engine::LogLevel::Info, "Registed a push token of %zu bytes", token.size());
  const GameSettings& settings = GameServices::settings();
  const std::string deviceId = GameServices::userDefault().getStringForKey(kDeviceIdKey, "");
  // The address is built in two parts around the token, so that the log line below can print the
  // same address with a placeholder. Each value is encoded on its own, which keeps reserved
  // characters in it from splitting the query.
  const std::string base = settings.pushUrl("/push/subscribe?appId=") + Utils::UriEncode(settings.pushAppId) +
                           "&device=" + Utils::UriEncode(deviceId) + "&token=";
  const std::string rest = "&debug=0";

  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  request->release();
  request->setRequestType(engine::HttpRequest::Type::Get);
  request->setUrl(base + Utils::UriEncode(token) + rest);
  request->setTag("push_subscribe");
  request->setMaxResponseBytes(kMaxPushAnswerBytes);
  request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse* response) {
    if (response->getResponseCode() != 200) {
      engine::log(engine::LogLevel::Warning, "Some error while posting push token");
      return;
    }
    const std::string& body = response->getResponseData();
    rapidjson::Document answer;
    answer.Parse(body.data(), body.size());
    // An answer that is not a JSON object with a string "device" is ignored, and the stored
    // identifier stays as it was.
    if (answer.HasParseError() || !answer.IsObject()) return;
    if (!answer.HasMember("device") || !answer["device"].IsString()) return;
    const rapidjson::Value& device = answer["device"];
    engine::UserDefault& store = GameServices::userDefault();
    // The length is passed explicitly, so a zero byte inside the string does not cut it short. The
    // next registration sends this value back as "device".
    store.setStringForKey(kDeviceIdKey, std::string(device.GetString(), device.GetStringLength()));
    store.flush();
  });
  engine::log(engine::LogLevel::Info, "Posting %s", (base + "<token>" + rest).c_str());
  GameServices::http().sendImmediate(request);
}
