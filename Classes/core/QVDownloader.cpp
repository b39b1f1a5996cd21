/*
 * Fetches a protobuf message over HTTP while attached to a scene, with a cache file in the
 * writable folder. Entering the scene starts the work: a fresh cache is used directly, otherwise
 * the version address, if there is one, decides whether the data must be fetched. Both paths end
 * in dataReady(), which fills the caller's message from the file, calls readyCallback and removes
 * the node. Failures share one counter, and failureCallback follows once the retries are used up.
 * The message is held by pointer and must stay valid until then.
 */
#include "core/QVDownloader.h"

#include <google/protobuf/message_lite.h>

#include <charconv>

#include "core/GameServices.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/UserDefault.h"

namespace {

constexpr size_t kMaxVersionBytes = 64;
constexpr const char* kTryAgainKey = "try-again";

bool isSafeName(const std::string& name) {
  // The name becomes a file name in the cache folder, so it has to be a single path component:
  // "a/b" and ".." are refused.
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
         engine::FileUtils::isSafeRelativePath(name);
}

// The whole body as a decimal integer, surrounding white space allowed.
bool parseVersion(const std::string& body, int& version) {
  size_t begin = body.find_first_not_of(" \t\r\n");
  size_t end = body.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  const char* first = body.data() + begin;
  const char* last = body.data() + end + 1;
  auto [ptr, error] = std::from_chars(first, last, version);
  // The number must use up all the remaining text: "12" followed by a newline gives 12, while
  // "12a" and values too large for int fail.
  return error == std::errc() && ptr == last;
}

double now() {
  return engine::Director::getInstance()->now();
}

engine::RefPtr<engine::HttpRequest> makeGet(const std::string& url, size_t maxBytes) {
  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  request->release();
  request->setRequestType(engine::HttpRequest::Type::Get);
  request->setUrl(url);
  request->setMaxResponseBytes(maxBytes);
  return request;
}

}  // namespace

QVDownloader* QVDownloader::create(const std::string& name, const std::string& dataAddress,
                                   google::protobuf::MessageLite* message) {
  return engine::create<QVDownloader>(name, dataAddress, message);
}

bool QVDownloader::init(const std::string& name, const std::string& dataAddress,
                        google::protobuf::MessageLite* message) {
  if (!Node::init() || !message || !isSafeName(name)) return false;
  name_ = name;
  dataAddress_ = dataAddress;
  message_ = message;
  cachePath_ = engine::FileUtils::getInstance()->getWritablePath() + "protodata/" + name + ".pbuf";
  return true;
}

void QVDownloader::onEnter() {
  Node::onEnter();
  entering_ = true;
  // With no stored time the age is counted from zero on the clock, which makes the cache stale.
  const double age = now() - GameServices::userDefault().getDoubleForKey(timeKey(), 0);
  // expiry is in minutes: 5 allows an age of just under 300 seconds. A missing file leads to the
  // version step whatever the age.
  if (age < expiry * 60.0 && cacheExists()) {
    dataReady();
  } else {
    versionStep();
  }
  entering_ = false;
}

void QVDownloader::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  // Carries out the removal that finish() put off during onEnter().
  if (!finishPending_) return;
  finishPending_ = false;
  removeFromParent();
}

void QVDownloader::finish() {
  // A fresh cache completes the work inside onEnter(). Removing the node there would change the
  // tree while it is still being entered, so removal waits for the end of the transition.
  if (entering_) {
    finishPending_ = true;
  } else {
    removeFromParent();
  }
}

bool QVDownloader::cacheExists() const {
  return engine::FileUtils::getInstance()->isFileExist(cachePath_);
}

void QVDownloader::touchCache() {
  engine::UserDefault& store = GameServices::userDefault();
  store.setDoubleForKey(timeKey(), now());
  // The version is stored only here, after the file has been replaced, so a failed download never
  // records a version whose data is not held.
  if (hasNewVersion_) store.setIntegerForKey(versionKey(), newVersion_);
  hasNewVersion_ = false;
  store.flush();
}

void QVDownloader::versionStep() {
  if (versionAddress.empty()) {
    fetchStep();
    return;
  }
  auto request = makeGet(versionAddress, kMaxVersionBytes);
  // The reference keeps the node alive until the answer; isRunning() then discards answers that
  // come after it has left the scene.
  engine::RefPtr<QVDownloader> self(this);
  request->setResponseCallback([self](engine::HttpClient*, engine::HttpResponse* response) {
    if (self->isRunning()) self->versionAnswered(response->getResponseCode(), response->getResponseData());
  });
  GameServices::http().sendImmediate(request);
}

void QVDownloader::versionAnswered(long status, const std::string& body) {
  int version = 0;
  if (status != 200 || !parseVersion(body, version)) {
    engine::log(engine::LogLevel::Warning, "QVDownloader %s: version check failed (%ld)", name_.c_str(), status);
    // Waits a second before trying again. The failure is counted when the timer fires, not here.
    scheduleOnce([this](float) { versionFailed(); }, 1, kTryAgainKey);
    return;
  }
  if (version == GameServices::userDefault().getIntegerForKey(versionKey(), 0)) {
    // The server's version matches the stored one, so the file is still good and only its age is
    // renewed. If the file is gone the data is fetched, and the stored version stays as it is.
    if (cacheExists()) {
      touchCache();
      dataReady();
    } else {
      fetchStep();
    }
    return;
  }
  hasNewVersion_ = true;
  newVersion_ = version;
  fetchStep();
}

void QVDownloader::versionFailed() {
  if (countFailureAndGiveUp()) return;
  // Only the version query is repeated; a failed data request goes back to fetchStep() instead.
  versionStep();
}

void QVDownloader::fetchStep() {
  auto request = makeGet(dataAddress_, maxDataBytes);
  engine::RefPtr<QVDownloader> self(this);
  request->setResponseCallback([self](engine::HttpClient*, engine::HttpResponse* response) {
    if (self->isRunning()) self->dataAnswered(response->getResponseCode(), response->getResponseData());
  });
  GameServices::http().sendImmediate(request);
}

void QVDownloader::dataAnswered(long status, const std::string& body) {
  if (status != 200) {
    engine::log(engine::LogLevel::Warning, "QVDownloader %s: data request failed (%ld)", name_.c_str(), status);
    failureStep();
    return;
  }
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // The folder is normally made at start-up; a missing one is no reason to fail.
  files->createDirectory(files->getWritablePath() + "protodata");
  // The file must be replaced before touchCache(), or old data would pass for fresh.
  if (!files->replaceFileContents(body, cachePath_)) {
    failureStep();
    return;
  }
  touchCache();
  // Downloaded data is read back from the file, so it passes the same size limit and parsing as
  // cached data.
  dataReady();
}

void QVDownloader::dataReady() {
  std::string bytes;
  // Cleared before each attempt, so nothing from an earlier parse remains. After a failure the
  // content may be partial: rely on the message only from readyCallback on.
  message_->Clear();
  // Parsed partially and checked by hand, so that missing fields are a failure rather than a library log line.
  const bool parsed = engine::FileUtils::getInstance()->readFile(cachePath_, bytes, maxDataBytes) &&
                      message_->ParsePartialFromString(bytes) && message_->IsInitialized();
  if (!parsed) {
    engine::log(engine::LogLevel::Warning, "QVDownloader %s: cached data unusable", name_.c_str());
    // Fetching again overwrites the unusable file, so a damaged cache is replaced even while its
    // age is within the limit.
    failureStep();
    return;
  }
  engine::RefPtr<QVDownloader> self(this);  // the callback may drop the owner's reference
  if (readyCallback) readyCallback();
  finish();
}

void QVDownloader::failureStep() {
  if (countFailureAndGiveUp()) return;
  fetchStep();
}

bool QVDownloader::countFailureAndGiveUp() {
  // With maximumRetries at 3, the first three failures allow another try and the fourth gives up.
  // The count is not reset when the work moves from the version check to the data.
  if (++failures_ <= maximumRetries) return false;
  engine::RefPtr<QVDownloader> self(this);
  if (failureCallback) failureCallback();
  finish();
  return true;
}
