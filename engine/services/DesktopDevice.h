#pragma once

#include <vector>

#include "engine/services/Device.h"

namespace engine {

// The desktop as the device. Addresses are logged and recorded, and handed to xdg-open only when
// launching is switched on (a flag of the program); the frame size and DPI are those of the
// window, which the program sets.
class DesktopDevice : public Device {
 public:
  struct Options {
    bool launchUrls = false;
    FrameSize frameSize{1024, 768};
    float dpi = 96;
  };

  DesktopDevice() : DesktopDevice(Options{}) {}
  explicit DesktopDevice(Options options) : options_(options) {}

  bool openUrl(const std::string& url) override;
  void setKeepScreenOn(bool on) override;
  std::string systemInfo() const override;
  std::string languageCode() const override;
  FrameSize frameSize() const override { return options_.frameSize; }
  float dpi() const override { return options_.dpi; }

  void setFrameSize(FrameSize size) { options_.frameSize = size; }
  void setDpi(float dpi) { options_.dpi = dpi; }
  bool keepsScreenOn() const { return keepScreenOn_; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  // The language part of a POSIX locale name ("pt_BR.UTF-8" gives "pt"); "en" for C, POSIX or
  // anything that is not a language code.
  static std::string languageOfLocale(const std::string& locale);

 private:
  bool launch(const std::string& url) const;

  Options options_;
  bool keepScreenOn_ = false;
  std::vector<std::string> openedUrls_;
};

}  // namespace engine
