/*
 * Calls the Android JNI entry points directly, with a hand-made JNIEnv in place of a Java virtual
 * machine. The push token test installs recording services, passes a token in and steps the
 * director to see the resulting request; the crash handler test looks at the reporter's installed
 * state before and after a usable folder is given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppDelegate.h"
#include "core/CrashReporter.h"
#include "core/GameServices.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "platform/android/QuorvinNative.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// A JNIEnv whose strings are C strings: a jstring here points at the UTF-8 text itself.
class FakeJni {
 public:
  FakeJni() {
    // Entries not filled in below stay null, so an entry point that used another JNI function
    // would call a null pointer instead of passing unnoticed.
    std::memset(&table_, 0, sizeof table_);
    table_.GetStringUTFChars = [](JNIEnv*, jstring text, jboolean* isCopy) -> const char* {
      // JNI lets the caller pass null here. The answer is false because the text itself is handed
      // out, not a copy.
      if (isCopy) *isCopy = JNI_FALSE;
      ++acquired;
      return reinterpret_cast<const char*>(text);
    };
    table_.ReleaseStringUTFChars = [](JNIEnv*, jstring, const char*) { ++released; };
    // The C++ methods of JNIEnv forward through this table. env_ points into its own object, so a
    // copied FakeJni would still refer to the first one's table.
    env_.functions = &table_;
  }
  JNIEnv* env() { return &env_; }
  // Nothing is copied, so the text must outlive every use of the jstring.
  static jstring string(const char* text) { return reinterpret_cast<jstring>(const_cast<char*>(text)); }

  // Static because the table holds plain function pointers, whose lambdas cannot capture an
  // instance. The counts carry over between tests, so compare them with each other and not with
  // fixed numbers.
  static inline int acquired = 0;
  static inline int released = 0;

 private:
  JNINativeInterface_ table_;
  JNIEnv env_;
};

class DeskApp : public AppDelegate {};

TEST(QuorvinNativeTest, PushTokenReachesTheDelegateOnTheMainLoop) {
  engine::testing::HeadlessDirector director;
  engine::MemoryUserDefault store;
  engine::RecordingHttpClient http;
  engine::RecordingDialogs dialogs;
  engine::RecordingDevice device;
  GameServices::Set services;
  services.userDefault = &store;
  services.http = &http;
  services.dialogs = &dialogs;
  services.device = &device;
  GameServices::install(std::move(services));
  DeskApp app;
  FakeJni jni;

  Java_com_quorvinlabs_slots_QuorvinNative_registeredForPushNotification(jni.env(), nullptr, FakeJni::string("abc+1"));
  EXPECT_EQ(FakeJni::acquired, FakeJni::released);
  EXPECT_TRUE(http.sent().empty()) << "not on the calling thread";
  director.step();
  ASSERT_EQ(http.sent().size(), 1u);
  // The plus must be escaped as %2B, since a bare one in a query is commonly read as a space.
  EXPECT_NE(http.sent()[0].request->getUrl().find("&token=abc%2B1&debug=0"), std::string::npos);

  // A null and an empty token must both be dropped: the count stays at one even after the loop has
  // stepped.
  Java_com_quorvinlabs_slots_QuorvinNative_registeredForPushNotification(jni.env(), nullptr, nullptr);
  Java_com_quorvinlabs_slots_QuorvinNative_registeredForPushNotification(jni.env(), nullptr, FakeJni::string(""));
  director.step();
  EXPECT_EQ(http.sent().size(), 1u);
  // The installed set points at locals of this test, so it is removed while they are still alive.
  GameServices::uninstall();
}

TEST(QuorvinNativeTest, CrashHandlerIsInstalledIntoTheGivenFolder) {
  engine::testing::TemporaryDirectory dir;
  FakeJni jni;
  // A null folder must leave the reporter uninstalled.
  Java_com_quorvinlabs_slots_QuorvinNative_setupCrashHandler(jni.env(), nullptr, nullptr);
  EXPECT_FALSE(CrashReporter::isInstalled());
  // Kept in a named string because the fake jstring is just its c_str() pointer.
  const std::string path = dir.path().string();
  Java_com_quorvinlabs_slots_QuorvinNative_setupCrashHandler(jni.env(), nullptr, FakeJni::string(path.c_str()));
  EXPECT_TRUE(CrashReporter::isInstalled());
  // The installed state belongs to the whole process and would otherwise outlast this test.
  CrashReporter::uninstall();
}

}  // namespace
