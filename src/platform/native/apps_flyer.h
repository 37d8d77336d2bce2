#pragma once
// The attribution SDK's component. This build carries no attribution service, so its operations
// accept what the game hands them and do nothing: no event leaves the device, the developer key
// is neither kept nor shown, and no conversion data ever arrives at the named callback object.
// The surface is fixed so that game scripts calling it run unchanged. Main thread only.
//
//   AppsFlyer::setAppID("id1234");
//   AppsFlyer::trackRichEvent("af_level_achieved", {{"af_level", "3"}});

#include <map>
#include <optional>
#include <string>

#include "platform/engine/component.h"

namespace harbor::native {

class AppsFlyer : public engine::Component {
 public:
  // The developer key and, optionally, the scene object that would receive the SDK's callbacks.
  static void init(const std::string& devKey, const std::optional<std::string>& callbackObject = std::nullopt);
  static void setAppsFlyerKey(const std::string& devKey);
  static void setAppID(const std::string& appId);
  static void trackAppLaunch();
  // An in-app event with its values (name -> value).
  static void trackRichEvent(const std::string& eventName, const std::map<std::string, std::string>& values);
  // Asks for the install's conversion data, to be sent to the scene object named `callbackObject`.
  static void getConversionData(const std::string& callbackObject);
};

}  // namespace harbor::native
