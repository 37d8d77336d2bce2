#include "platform/native/android_bridge.h"

#include <gtest/gtest.h>

namespace harbor::native {
namespace {

TEST(AndroidBridge, AnswersFromTheDeviceStateAndFailsLikeTheBridge) {
  AndroidDevice::reset();
  AndroidDevice::current().packageName = "com.example.game";
  AndroidDevice::current().versionCode = 7;
  AndroidJavaClass env("android.os.Environment");
  EXPECT_EQ(env.CallStaticString("getExternalStorageState"), "mounted");
  EXPECT_EQ(env.CallStaticString("getExternalStorageDirectory.getPath"), "/sdcard");
  EXPECT_THROW(env.CallStaticString("getRootDirectory"), AndroidBridgeError);
  EXPECT_THROW(AndroidJavaClass("java.lang.System").CallStaticString("getExternalStorageState"), AndroidBridgeError);
  AndroidActivity activity;
  EXPECT_EQ(activity.getPackageName(), "com.example.game");
  EXPECT_EQ(activity.getVersionCode("com.example.game", 0), 7);
  EXPECT_THROW(activity.getVersionCode("com.other", 0), AndroidBridgeError);
  AndroidDevice::current().failActivityCalls = true;
  EXPECT_THROW(activity.getPackageName(), AndroidBridgeError);
  AndroidDevice::reset();
}

}  // namespace
}  // namespace harbor::native
