/*
 * Opens the desktop window on a gallery screen and halts the frame loop and music while the
 * program is in the background. The two background handlers share inBackground_, so a repeated
 * notice of the same kind does nothing, and a return to the foreground counts only after a
 * departure.
 */
#include "platform/desktop/DesktopApplication.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "platform/desktop/Gallery.h"

bool DesktopApplication::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  engine::View* view = director->getView();
  // A view that was already set on the director is kept; only its design resolution changes.
  if (!view) {
    view = engine::View::create("Casino");
    director->setView(view);
  }
  view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FixedHeight);
  // Resources are loaded before the scene is created; if either fails, launching reports false and
  // no scene runs.
  if (!Gallery::loadResources()) return false;
  engine::Scene* scene = Gallery::createScene(firstScreen_.empty() ? Gallery::kIndex : firstScreen_);
  if (!scene) return false;
  director->runWithScene(scene);
  return true;
}

void DesktopApplication::applicationDidEnterBackground() {
  if (inBackground_) return;
  inBackground_ = true;
  engine::log(engine::LogLevel::Info, "Desktop: entering the background");
  engine::Director* director = engine::Director::getInstance();
  // Touches in progress are cancelled before the loop stops, so none stays held while the program
  // is away.
  if (director->getView()) director->getView()->cancelAllTouches();
  director->stopAnimation();
  if (audio_) audio_->pauseBackgroundMusic();
}

void DesktopApplication::applicationWillEnterForeground() {
  if (!inBackground_) return;
  inBackground_ = false;
  engine::log(engine::LogLevel::Info, "Desktop: returning to the foreground");
  engine::Director::getInstance()->startAnimation();
  if (audio_) audio_->resumeBackgroundMusic();
}
