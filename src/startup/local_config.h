#pragma once
// LocalConfig: which local configuration profile is in force, whether this package is newer or
// older than the one that last ran, the update-server and login-server address prefixes of the
// channel, and the local application and forced-resource versions. Keeps a copy of the
// configuration in the store ("LocalConfig.json" in the config folder, stored tree format).
// Main thread only.
//
// Field and member names (including `onFakeTriggerd`) are the scripts' API and are kept as
// they are spelled.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/json_tree.h"

namespace harbor {

template <class T>
class SingleInstance;

class LocalConfig {
 public:
  static constexpr const char* FORMAL_KEY = "formal";
  // Player preference holding the chosen profile name.
  static constexpr const char* LOCAL_CONF_KEY = "LC_URL_ADREE_Key";

  enum class SaveResult : std::uint8_t {
    Saved,
    Skipped,      // no configuration was loaded, or the chosen profile is not in it
    WriteFailed,  // the write-error dialog was opened
  };

  // Created on first use.
  static LocalConfig& Singleton();

  // Decides the profile and the versions from the stored and the packaged copies, expands the
  // addresses of the version configuration, registers the profiles' debug-console gestures and
  // installs FullPackage as the bundle manager's full-package source. Once per start.
  void Init();

  // Empties `list`, then adds prefix + urlSuffix for each prefix of channelUrlList
  // (loginUrlList): a suffix beginning with "http" is added alone, once, but only when there is
  // at least one prefix (callers rely on "no prefixes, no address"). Suffix and prefixes are
  // taken as they stand (never encoded).
  void MakeUrlList(const std::string& urlSuffix, std::vector<std::string>& list) const;
  void MakeLoginUrlList(const std::string& urlSuffix, std::vector<std::string>& list) const;
  // channelUrlList[idx] when idx is in range, else the first prefix; "" without prefixes.
  std::string GetChannelUrl(int idx) const;

  // Stores forceResVer in the profile in force and writes the configuration to cachePath.
  // A failed write logs and opens the write-error dialog (its second button quits).
  SaveResult SaveToLocal(std::int32_t forceResVer);

  // A debug-console gesture: chooses the first profile whose "cmd" equals it, for the next start.
  void onFakeTriggerd(const std::string& gesture);

  engine::JsonNode json;       // the configuration tree in force; null when none was loaded
  engine::JsonNode usingJson;  // the profile in force within json; null when none
  bool localFake = false;
  std::string cachePath;
  std::vector<std::string> ConfigUrlList;
  std::vector<std::string> channelUrlList;
  std::vector<std::string> loginUrlList;
  bool FullPackage = true;
  std::int32_t LocalAppVersion = 0;
  std::string ConfigTag;
  std::int32_t LocalForceResVersion = 0;
  bool IsNewApp = false;
  bool IsOldApp = false;
  std::string BuildID;

 private:
  friend struct LocalConfigTestAccess;
  friend class SingleInstance<LocalConfig>;
  static void reset();
  std::string m_profileName;
};

}  // namespace harbor
