#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace google::protobuf {
class MessageLite;
}

// Fetches one protobuf message into a file cache (<writable>/protodata/<name>.pbuf) with an expiry
// and an optional version check, retries failures, and hands the parsed message to its owner. It
// works while it is in the scene graph: adding it starts the work, and it removes itself after
// calling exactly one of its two callbacks.
class QVDownloader : public engine::Node {
 public:
  // Null when the name cannot be a file name below protodata/.
  static QVDownloader* create(const std::string& name, const std::string& dataAddress,
                              google::protobuf::MessageLite* message);

  // Settings the owner fills in before adding the downloader to the scene.
  int expiry = 30;  // minutes
  std::string versionAddress;
  int maximumRetries = 3;
  size_t maxDataBytes = 4 * 1024 * 1024;
  std::function<void()> readyCallback;
  std::function<void()> failureCallback;

  const std::string& cachePath() const { return cachePath_; }
  int failures() const { return failures_; }

  void onEnter() override;
  void onEnterTransitionDidFinish() override;

  bool init(const std::string& name, const std::string& dataAddress, google::protobuf::MessageLite* message);

 private:
  using Node::init;

  std::string timeKey() const { return "data_" + name_ + "_ts"; }
  std::string versionKey() const { return "data_" + name_ + "_version"; }
  bool cacheExists() const;
  void versionStep();
  void versionAnswered(long status, const std::string& body);
  void versionFailed();
  void fetchStep();
  void dataAnswered(long status, const std::string& body);
  void dataReady();
  void failureStep();
  bool countFailureAndGiveUp();
  void touchCache();
  // Leaves the parent; while the node is being entered, once the entering is over.
  void finish();

  std::string name_;
  std::string dataAddress_;
  std::string cachePath_;
  google::protobuf::MessageLite* message_ = nullptr;
  int failures_ = 0;
  // A version the server announced, stored only once its data is in the cache.
  bool hasNewVersion_ = false;
  int newVersion_ = 0;
  bool entering_ = false;
  bool finishPending_ = false;
};
