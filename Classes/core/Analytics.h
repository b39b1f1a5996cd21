#pragma once

#include <string>

#include "com/quorvinlabs/log.pb.h"
#include "engine/base/Ref.h"

namespace quorvin {

// Usage events collected in memory as one LogPacket and posted to the API host every 10 seconds
// (and when the application goes to the background). Fire-and-forget: a batch that fails to
// arrive is dropped, and at most one upload is under way at a time.
class Analytics : public engine::Ref {
 public:
  using Event = com::quorvinlabs::LogPacket_Event;

  static Analytics* getInstance();
  // Drops the instance and its timer, so that the next getInstance() starts afresh (tests).
  static void destroyInstance();

  void event(const Event& type);
  void event(const Event& type, const std::string& name, const std::string& value);
  void custom(const std::string& name);
  void custom(const std::string& name, const std::string& argName, const std::string& argValue);
  void upload(float dt);

  const com::quorvinlabs::LogPacket& packet() const { return packet_; }
  bool isUploading() const { return uploading_; }

 private:
  Analytics() = default;
  ~Analytics() override = default;

  void startBatch();
  com::quorvinlabs::LogPacket_EventPacket& append(const Event& type);

  com::quorvinlabs::LogPacket packet_;
  std::string serialised_;
  bool uploading_ = false;
};

}  // namespace quorvin
