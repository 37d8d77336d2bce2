#pragma once
// Where the resource store lies on the device and how a bundle name becomes a file path;
// also packaged byte packs, password-protected packs and the small byte scrambler.
// Main thread only (worker threads use paths computed earlier on the main thread).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"

namespace harbor {

class PathUtil {
 public:
  // Fixed names.
  static constexpr const char* BuildInVersionConfigName = "LocalConfig.json";
  static constexpr const char* DllScriptBundleName = "ds_pkg_711_.bytes";
  static constexpr const char* LuaScriptsBundleName = "ls_pkg_711_.bytes";
  static constexpr const char* ConfigBundleName = "cb_pkg_711_.bytes";
  static constexpr const char* BuildinDepConfName = "dc_pkg_711_.bytes";
  static constexpr const char* LanguageConfName = "lg_pkg_711_.bytes";
  static constexpr const char* BuildInFileListName = "_buildin_res_list.bytes";
  static constexpr const char* NameRefName = "_res_name_ref_map.bytes";
  static constexpr const char* UpdateLuaSuffix = ".lbytes";
  static constexpr const char* UpdateBeanSuffix = ".bbytes";
  static constexpr const char* UpdateDepSuffix = ".dbytes";
  static constexpr const char* UpdateLanguageSuffix = ".lgbytes";
  static constexpr const char* abSuffix = ".9";
  static constexpr const char* bytesSuffix = ".bytes";

  // Folders and state files, computed on first use (or by Setup); the scripts may replace
  // the five file paths.
  static inline std::string abBuildinPath;          // data path + "!assets/"
  static inline std::string abBackPath;             // persistent + "/ab/"
  static inline std::string abforcepath;            // persistent + "/abForce/"
  static inline std::string ForceFileListOutPath;   // config + "force.conf"
  static inline std::string ForceFileTmpLoadedPath; // config + "tmpLoaded.conf"
  static inline std::string UpdatedConfPath;        // config + "_important.json"
  static inline std::string BackLocalConfigPath;    // config + "local.conf"
  static inline std::string BackServerConfigPath;   // config + "server.conf"

  // Settings. The pack password and the scrambler key are secrets: never log them.
  static inline std::string resLanguage;
  static inline std::string ByteCode = "5381";
  static inline std::string codeKey = "hb7Qx2";
  static inline int32_t codeOffset = 16;

  // Computes every folder and file path from the two base folders of the application:
  // its data path (the package) and its persistent data folder.
  static void Setup(std::string dataPath, std::string persistentDataPath);
  // Recomputes from the application's folders (what first use does).
  static void EnsureSetup();

  static std::string GetForceABPath(std::string_view resName = {});
  static std::string GetBackABPath(std::string_view resName = {});
  static std::string GetABBuildinPath(std::string_view resName = {});
  static std::string GetWWWABBuildInPath(std::string_view resName = {});
  static std::string GetABPath(std::string_view resName, bool wwwPath);
  static bool IsInStreamFolder(std::string_view resName);
  static std::string GetServerPath(std::string_view url, std::string_view resName);
  static std::string GetConfigPath();

  // ".9" when the name has no dot anywhere, else "".
  static std::string_view SuffixFor(std::string_view resName);

  // Folder operations. A failing deletion throws std::filesystem::filesystem_error to the
  // caller; the recursive clears never follow a symbolic link.
  static void InitPath();
  static void ClearForce();
  static void ClearBack();
  static void ClearConfigAndForceAndBack();

  // Bytes of a byte pack: the forced-update file, else the text asset of that name in the
  // built-in container's bundle of that name. The container bundle stays loaded; a second
  // call returns the same bytes.
  static std::optional<std::string> LoadBytes(std::string_view name);
  // The first entry of a pack protected with ByteCode; nullopt for no input. Throws
  // std::runtime_error for a damaged pack, a wrong password or an oversized entry.
  static std::optional<std::string> Unzip(const std::optional<std::string>& orgData);

  // The byte scrambler, in place: data[codeOffset + i] -= key[i] (mod 256) inside the data.
  static void Decode(std::string* data);
  // The same pass as a routine: the whole pass on its first step, one yield, then it ends.
  static std::shared_ptr<engine::RoutineBody> realDecode(std::string* data);

 private:
  friend struct PathUtilTestAccess;
  // Forgets computed paths and cached packs.
  static void resetState();
  static std::string withFolder(const std::string& folder, std::string_view resName);
};

}  // namespace harbor
