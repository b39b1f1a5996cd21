#pragma once

#include <jni.h>

// The natives of com.quorvinlabs.slots.QuorvinNative, as the platform layer's activity calls them.
extern "C" {

// The activity passes the folder for crash dumps once it is created.
JNIEXPORT void JNICALL Java_com_quorvinlabs_slots_QuorvinNative_setupCrashHandler(JNIEnv* env, jclass type,
                                                                                  jstring dumpDirectory);
// The push service handed the activity this device's token.
JNIEXPORT void JNICALL Java_com_quorvinlabs_slots_QuorvinNative_registeredForPushNotification(JNIEnv* env, jclass type,
                                                                                              jstring token);
}
