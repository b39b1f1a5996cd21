/*
 * Sets up the recording services before each test and takes them down afterwards. The log sink
 * comes first so that lines from the rest of the setup are kept, and the services are installed
 * before a test body can reach a singleton. Teardown runs the other way round, removing the
 * singletons while the services are still installed.
 */
#include "CoreFixture.h"

#include <algorithm>

#include "core/Analytics.h"
#include "core/PlayTime.h"
#include "core/User.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/EventCustom.h"

namespace core_test {

namespace {

// Only these names are counted. raised() gives 0 for any other event even if it fired, so a new
// one has to be listed here.
const char* const kEvents[] = {"qv_money_changed", "qv_xp_changed", "qv_logged_in",  "qv_login_failed",
                               "qv_logged_out",    "qv_background", "qv_foreground", "qv_buy_chips"};

}  // namespace

CoreFixture::CoreFixture() {
  // The lock guards log_ against lines from other threads, and the view is copied because its text
  // need not outlive the call.
  engine::setLogSink([this](engine::LogLevel, std::string_view line) {
    std::lock_guard lock(logMutex_);
    log_.emplace_back(line);
  });
  engine::FileUtils::getInstance()->setWritablePath(writable_.pathWithSlash());
  PlayTime::reset();
  plugins_.registerSocialPlugin(engine::PluginManager::kSocialPluginName, [this] {
    auto plugin = std::make_unique<engine::RecordingSocialPlugin>();
    social_ = plugin.get();
    return plugin;
  });
  GameServices::install(serviceSet());
  for (const char* event : kEvents) {
    director_.director()->getEventDispatcher()->addCustomEventListener(
        event, [this](engine::EventCustom* e) { ++raised_[e->getEventName()]; });
  }
}

// The set holds bare pointers to the fixture's members, so it must be uninstalled before they die.
GameServices::Set CoreFixture::serviceSet() {
  GameServices::Set services;
  services.userDefault = &store_;
  services.http = &http_;
  services.dialogs = &dialogs_;
  services.device = &device_;
  services.plugins = &plugins_;
  services.makeDownloader = [this] {
    auto downloader = std::make_unique<engine::RecordingDownloader>();
    // Borrowed pointer: ownership goes to the caller, and the entry is good only as long as the
    // caller keeps the downloader.
    downloaders_.push_back(downloader.get());
    return downloader;
  };
  services.settings.apiHost = kApiHost;
  services.settings.assetHost = kAssetHost;
  return services;
}

CoreFixture::~CoreFixture() {
  quorvin::Analytics::destroyInstance();
  User::destroyInstance();
  GameServices::uninstall();
  // The sink captures this, so it is removed before log_ and its mutex are destroyed.
  engine::setLogSink({});
}

int CoreFixture::raised(const std::string& event) const {
  auto it = raised_.find(event);
  return it == raised_.end() ? 0 : it->second;
}

std::vector<std::string> CoreFixture::logLines() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

bool CoreFixture::logged(const std::string& line) const {
  auto lines = logLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool CoreFixture::anyLogLineContains(const std::string& text) const {
  auto lines = logLines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// EXPECT is used because ASSERT cannot return a value from here. Callers check for null
// themselves.
engine::HttpRequest* CoreFixture::onlyPending() const {
  auto pending = http_.pending();
  EXPECT_EQ(pending.size(), 1u);
  return pending.empty() ? nullptr : pending.front();
}

}  // namespace core_test
