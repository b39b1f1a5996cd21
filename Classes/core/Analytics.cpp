/*
 * Gathers usage events into one protobuf packet and posts it from a repeating scheduler timer. The
 * event methods all go through append(), which stamps each entry relative to the packet's start;
 * upload() serialises the packet, begins a new one and sends the bytes. getInstance() starts the
 * first batch and the timer on first use, so the Director and User must be usable by then.
 */
#include "core/Analytics.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"

namespace quorvin {

namespace {

constexpr const char* kUploadTimerKey = "upload-analytics";
constexpr float kUploadInterval = 10;

Analytics* instance = nullptr;

double now() {
  return engine::Director::getInstance()->now();
}

}  // namespace

Analytics* Analytics::getInstance() {
  if (!instance) {
    instance = new Analytics();
    instance->startBatch();
    // The lambda goes through the global pointer, so the timer must be unscheduled before that
    // pointer is cleared, as destroyInstance() does.
    engine::Director::getInstance()->getScheduler()->schedule([](float dt) { instance->upload(dt); }, instance,
                                                              kUploadInterval, engine::Scheduler::kRepeatForever, 0,
                                                              false, kUploadTimerKey);
  }
  return instance;
}

void Analytics::destroyInstance() {
  if (!instance) return;
  engine::Director::getInstance()->getScheduler()->unschedule(kUploadTimerKey, instance);
  Analytics* old = instance;
  instance = nullptr;
  old->release();
}

void Analytics::startBatch() {
  packet_.Clear();
  packet_.set_start_time(static_cast<uint64_t>(now()));
  // A player without an account (-1) is sent with every bit set.
  packet_.set_user_id(static_cast<uint64_t>(static_cast<int64_t>(User::getInstance()->getUserId())));
}

com::quorvinlabs::LogPacket_EventPacket& Analytics::append(const Event& type) {
  auto* entry = packet_.add_event();
  entry->set_event(type);
  // Whole seconds since the batch began: with a start of 1000, an event at 1012.7 gets a delta of
  // 12.
  entry->set_delta(static_cast<int32_t>(std::trunc(now() - static_cast<double>(packet_.start_time()))));
  return *entry;
}

void Analytics::event(const Event& type) {
  append(type);
}

void Analytics::event(const Event& type, const std::string& name, const std::string& value) {
  auto* arg = append(type).add_arg();
  arg->set_name(name);
  arg->set_value(value);
}

void Analytics::custom(const std::string& name) {
  append(com::quorvinlabs::LogPacket::CUSTOM).set_custom_event(name);
}

void Analytics::custom(const std::string& name, const std::string& argName, const std::string& argValue) {
  auto& entry = append(com::quorvinlabs::LogPacket::CUSTOM);
  entry.set_custom_event(name);
  auto* arg = entry.add_arg();
  arg->set_name(argName);
  arg->set_value(argValue);
}

void Analytics::upload(float) {
  // While an upload is pending, new events go on collecting in the packet and leave with a later
  // call. An empty packet keeps its old start time.
  if (packet_.event_size() == 0 || uploading_) return;
  char path[48];
  std::snprintf(path, sizeof path, "/log?t=%" PRId64, static_cast<int64_t>(now()));
  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  // RefPtr holds its own reference, so the one from new is given up here.
  request->release();
  request->setRequestType(engine::HttpRequest::Type::Post);
  request->setUrl(GameServices::settings().apiUrl(path));
  request->setTag("analytics");
  request->setHeaders({"Content-Type: application/x-protobuf"});
  serialised_.clear();
  packet_.SerializeToString(&serialised_);
  request->setRequestData(serialised_);
  // Begun only after serialising, so events raised from now on belong to the next packet and none
  // is sent twice.
  startBatch();
  // Keeps this object alive until the answer arrives, even if destroyInstance() is called
  // meanwhile.
  engine::RefPtr<Analytics> self(this);
  request->setResponseCallback([self](engine::HttpClient*, engine::HttpResponse* response) {
    engine::log(engine::LogLevel::Info, "Analytics:uploadComplete %d", static_cast<int>(response->getResponseCode()));
    self->uploading_ = false;
  });
  // Set before sending: a callback that ran inside sendImmediate() would otherwise have its reset
  // overwritten, and uploads would stop.
  uploading_ = true;
  GameServices::http().sendImmediate(request);
}

}  // namespace quorvin
