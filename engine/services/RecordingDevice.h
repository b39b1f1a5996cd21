#pragma once

#include <vector>

#include "engine/services/Device.h"

namespace engine {

// Test double of the device: records opened addresses and the keep-screen-on switch, answers with
// the description the test sets.
class RecordingDevice : public Device {
 public:
  bool openUrl(const std::string& url) override {
    openedUrls.push_back(url);
    return isOpenableUrl(url);
  }
  void setKeepScreenOn(bool on) override { keepScreenOn = on; }
  std::string systemInfo() const override { return system; }
  std::string languageCode() const override { return language; }
  FrameSize frameSize() const override { return frame; }
  float dpi() const override { return dotsPerInch; }

  std::vector<std::string> openedUrls;
  bool keepScreenOn = false;
  std::string system = "Linux 6.1.0 x86_64";
  std::string language = "en";
  FrameSize frame{1024, 768};
  float dotsPerInch = 96;
};

}  // namespace engine
