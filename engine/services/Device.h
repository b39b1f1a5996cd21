#pragma once

#include <string>

namespace engine {

struct FrameSize {
  float width = 0;
  float height = 0;
};

// What the game asks of the device: opening addresses (store page, mail), keeping the screen on,
// and the description it reports to the account server.
class Device {
 public:
  virtual ~Device() = default;
  // False when the address is refused or cannot be opened.
  virtual bool openUrl(const std::string& url) = 0;
  virtual void setKeepScreenOn(bool on) = 0;
  virtual std::string systemInfo() const = 0;    // "Linux 6.1.0 x86_64"
  virtual std::string languageCode() const = 0;  // "en"
  virtual FrameSize frameSize() const = 0;       // pixels
  virtual float dpi() const = 0;

  // An address with a scheme ("market:", "mailto:", "https:") and no control characters; anything
  // else could reach an opener as a file name or an option.
  static bool isOpenableUrl(const std::string& url);
};

}  // namespace engine
