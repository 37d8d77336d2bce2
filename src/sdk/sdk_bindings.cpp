/*
 * Registers the device services, the Android activity access and the AppsFlyer calls with a script
 * domain. Each binding pairs a name that scripts use with a C++ function and, where it takes
 * arguments, their names. GameSDK and AndroidBrigde are reached through a Singleton property,
 * whereas AppsFlyer offers static methods.
 */
#include "sdk/sdk_bindings.h"

#include <string>

#include "platform/native/android_bridge.h"
#include "platform/native/apps_flyer.h"
#include "platform/script/binding.h"
#include "sdk/android_brigde.h"
#include "sdk/game_sdk.h"

namespace harbor {

void bindSdk(script::Domain& domain) {
  using script::bindClass;
  // The property hands out the singleton's address, so scripts work on the same object as the C++
  // code. The quoted names are what scripts call: renaming a C++ method leaves them valid,
  // changing a string breaks its callers.
  bindClass<GameSDK>(domain, "GameSDK")
      .staticProperty("Singleton", [] { return &GameSDK::Singleton(); })
      .method("DownloadAndSaveApp", &GameSDK::DownloadAndSaveApp, {"url", "savePath", "gameObjName", "func"})
      .method("QuitGame", &GameSDK::QuitGame)
      .method("GetURLFileSize", &GameSDK::GetURLFileSize, {"url"})
      .method("InstallApp", &GameSDK::InstallApp, {"path"})
      .method("JoinQQGroup", &GameSDK::JoinQQGroup, {"key"})
      .method("SetClipBoard", &GameSDK::SetClipBoard, {"text"})
      .method("GetMetaValue", &GameSDK::GetMetaValue, {"key", "type"})
      .method("GetStringValue", &GameSDK::GetStringValue, {"key", "type"})
      .method("JumpToAppStore", &GameSDK::JumpToAppStore)
      .method("InitLocalNotify", &GameSDK::InitLocalNotify, {"content"})
      .method("IsDiskLowMemory", &GameSDK::IsDiskLowMemory)
      .method("GetNetworkType", &GameSDK::GetNetworkType)
      .method("GetBattery", &GameSDK::GetBattery)
      .method("IsWifi", &GameSDK::IsWifi);
  // Registered without methods, so that scripts can hold and pass on the object GetCurrentActivity
  // returns.
  bindClass<native::AndroidJavaObject>(domain, "engine.AndroidJavaObject");
  // The lambda makes fromCache optional for scripts: leaving it out counts as true.
  bindClass<AndroidBrigde>(domain, "AndroidBrigde")
      .staticProperty("Singleton", [] { return &AndroidBrigde::Singleton(); })
      .method("GetCurrentActivity",
              [](AndroidBrigde& b, std::optional<bool> fromCache) { return b.GetCurrentActivity(fromCache.value_or(true)); },
              {"fromCache"})
      .method("RefreshCurrentActivity", &AndroidBrigde::RefreshCurrentActivity);
  using native::AppsFlyer;
  // Names engine::Component as the base class; the calls listed here need no instance.
  bindClass<AppsFlyer, engine::Component>(domain, "AppsFlyer")
      .staticMethod("init", &AppsFlyer::init, {"devKey", "callbackObject"})
      .staticMethod("setAppsFlyerKey", &AppsFlyer::setAppsFlyerKey, {"devKey"})
      .staticMethod("setAppID", &AppsFlyer::setAppID, {"appId"})
      .staticMethod("trackAppLaunch", &AppsFlyer::trackAppLaunch)
      .staticMethod("trackRichEvent", &AppsFlyer::trackRichEvent, {"eventName", "values"})
      .staticMethod("getConversionData", &AppsFlyer::getConversionData, {"callbackObject"});
}

}  // namespace harbor
