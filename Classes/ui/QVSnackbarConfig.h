#pragma once

#include "engine/base/Color3B.h"

// The style of one snackbar: colours, the screen edge it hangs on, the label size, the height of its
// centre and how long it stays. Screens take a fresh one, change what they need and pass it to
// QVEffects::snackbar.
class QVSnackbarConfig {
 public:
  virtual ~QVSnackbarConfig() = default;

  virtual engine::Color3B getBgColor() const;
  virtual void setBgColor(const engine::Color3B& color);
  virtual engine::Color3B getTextColor() const;
  virtual void setTextColor(const engine::Color3B& color);
  // True: the strip hangs on the left edge and slides in from the left; false: the right edge.
  virtual bool getLeft() const;
  virtual void setLeft(bool left);
  // True: the small label (din 40); false: the large one (din 80).
  virtual bool getSmall() const;
  virtual void setSmall(bool small);
  // Height of the strip's centre, in percent of the screen height.
  virtual float getYPercent() const;
  virtual void setYPercent(float percent);
  // Seconds on screen; 0 or less keeps the strip until it is hidden.
  virtual float getDuration() const;
  virtual void setDuration(float seconds);

 private:
  engine::Color3B bgColor_{255, 255, 0};
  engine::Color3B textColor_{0, 0, 0};
  bool left_ = false;
  bool small_ = true;
  float yPercent_ = 20;
  float duration_ = 4;
};
