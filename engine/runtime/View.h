#pragma once

#include <map>
#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/runtime/Touch.h"

namespace engine {

// How design units map onto the window's pixels.
enum class ResolutionPolicy {
  // The design height fills the window's height; the design width follows the window's aspect.
  FixedHeight,
  // The design width fills the window's width; the design height follows the aspect.
  FixedWidth,
  // The design size is stretched onto the window.
  ExactFit,
};

// The bits the drawing surface is asked for.
struct SurfaceAttributes {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
  int depthBits = 24, stencilBits = 8;
};

// The window as the engine sees it: its frame size in pixels, the design resolution and the scale
// between them, and the entry points for touches. The platform layer (or a test) feeds touches in
// design units, or in pixels from the window's top-left corner.
class View : public Ref {
 public:
  static View* create(const std::string& name);
  static View* createWithFrameSize(const std::string& name, const Size& frameSizeInPixels);

  explicit View(std::string name) : name_(std::move(name)) {}

  const std::string& getViewName() const { return name_; }
  void setFrameSize(const Size& pixels);
  const Size& getFrameSize() const { return frameSize_; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  // The design size after the policy: with FixedHeight, (height x aspect, height).
  const Size& getDesignResolutionSize() const { return designSize_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  Size getVisibleSize() const { return designSize_; }
  Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // The drawn area in pixels, from the window's lower-left corner.
  Rect getViewportRect() const;

  static void setSurfaceAttributes(const SurfaceAttributes& attributes);
  static const SurfaceAttributes& getSurfaceAttributes();

  Vec2 pixelToDesign(const Vec2& pixelFromTopLeft) const;
  // A design point in window pixels from the lower-left corner (what shaders get as positions).
  Vec2 designToPixel(const Vec2& designPoint) const;

  void handleTouchBegan(int id, const Vec2& designPoint);
  void handleTouchMoved(int id, const Vec2& designPoint);
  void handleTouchEnded(int id, const Vec2& designPoint);
  void handleTouchCancelled(int id, const Vec2& designPoint);
  // Ends every touch still down as cancelled (the app went to the background).
  void cancelAllTouches();
  size_t activeTouchCount() const { return touches_.size(); }

  // The window asked to close (the desktop program's loop ends).
  void setShouldClose(bool close) { shouldClose_ = close; }
  bool shouldClose() const { return shouldClose_; }

 private:
  void updateDesignResolution();
  void finishTouch(int id, const Vec2& designPoint, bool cancelled);

  std::string name_;
  Size frameSize_;
  Size requestedDesignSize_;
  Size designSize_;
  ResolutionPolicy policy_ = ResolutionPolicy::FixedHeight;
  float scaleX_ = 1;
  float scaleY_ = 1;
  std::map<int, RefPtr<Touch>> touches_;
  bool shouldClose_ = false;
};

}  // namespace engine
