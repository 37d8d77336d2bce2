#pragma once
// The device as the engine reports it: its language and identifier, network reachability,
// battery level, the clipboard, free storage, and the system's URL opener. The executable and
// tests set these; the opener records what it is asked to open (the executable prints it) and
// starts nothing. Language and identifier reads are safe from any thread once set; the rest is
// main thread only.

#include <string>
#include <vector>

#include "platform/engine/system_language.h"

namespace harbor::engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Device {
 public:
  // English until set.
  static SystemLanguage systemLanguage();
  static void setSystemLanguage(SystemLanguage language);
  // The device's unique identifier ("" until set).
  static std::string uniqueIdentifier();
  static void setUniqueIdentifier(std::string id);
  static NetworkReachability reachability();
  static void setReachability(NetworkReachability value);
  // 0..1, negative when unknown.
  static float batteryLevel();
  static void setBatteryLevel(float level);
  static std::string clipboard();
  static void setClipboard(std::string text);
  // Whether the storage is nearly full (false unless set).
  static bool diskLow();
  static void setDiskLow(bool low);

  // Opens an http or https address, or a file inside the persistent data folder or the packaged
  // streaming-assets folder; anything else is refused with an error line. Accepted requests are recorded in order; no program is run.
  static bool openURL(const std::string& url);
  static const std::vector<std::string>& openedURLs();

  // Everything back to the defaults (tests).
  static void reset();
};

// Delivers `value` to the method `method` of the components of the scene object named
// `objectName` (the platform's message to a scene object). False, with an error line, when no
// such object or no component takes the method.
bool SendMessageToObject(const std::string& objectName, const std::string& method, const std::string& value);

// The application was paused (sent to the background) or resumed: every live component of the
// current world hears it (the executable sends it; tests stand in for the player).
void SendApplicationPause(bool paused);

// The application is quitting: every live component of the current world hears it once (the
// executable sends it before its loop ends; tests stand in for the player).
void SendApplicationQuit();

}  // namespace harbor::engine
