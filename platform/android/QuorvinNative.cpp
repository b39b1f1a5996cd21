/*
 * Carries two calls from the Java activity into the native game. Both copy their Java string
 * first, and log an error and return when it is null or empty. The crash handler is installed
 * directly on the calling thread, while the push token is posted to the main loop's queue.
 */
#include "platform/android/QuorvinNative.h"

#include <optional>
#include <string>

#include "core/AppDelegate.h"
#include "core/CrashReporter.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

namespace {

// The Java string as UTF-8 (modified UTF-8, as JNI gives it); nothing for a null reference.
std::optional<std::string> toString(JNIEnv* env, jstring text) {
  if (!env || !text) return std::nullopt;
  const char* chars = env->GetStringUTFChars(text, nullptr);
  // GetStringUTFChars returns null when it fails, and then there is nothing to release.
  if (!chars) return std::nullopt;
  // The copy must come before the release, after which chars may no longer be read.
  std::string copy(chars);
  env->ReleaseStringUTFChars(text, chars);
  return copy;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvinlabs_slots_QuorvinNative_setupCrashHandler(JNIEnv* env, jclass,
                                                                                  jstring dumpDirectory) {
  auto directory = toString(env, dumpDirectory);
  if (!directory || directory->empty()) {
    engine::log(engine::LogLevel::Error, "setupCrashHandler: no dump directory");
    return;
  }
  if (!CrashReporter::install(*directory)) {
    engine::log(engine::LogLevel::Error, "setupCrashHandler: the crash handler could not be installed");
  }
}

JNIEXPORT void JNICALL Java_com_quorvinlabs_slots_QuorvinNative_registeredForPushNotification(JNIEnv* env, jclass,
                                                                                              jstring token) {
  auto text = toString(env, token);
  if (!text || text->empty()) {
    engine::log(engine::LogLevel::Error, "registeredForPushNotification: no token");
    return;
  }
  // The activity calls from its own thread; the game runs on the main loop.
  engine::Director::getInstance()->getMainThreadQueue().post([token = std::move(*text)] {
    // The delegate is looked up when the task runs, not when it is posted, and the token is
    // dropped if there is none. The lambda owns the text, since the JNI call may have returned by
    // then.
    if (AppDelegate* app = AppDelegate::getInstance()) app->registeredForPushNotification(token);
  });
}
}
