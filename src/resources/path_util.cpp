/*
 * Maps bundle names to file paths, clears the store's folders, and reads, unpacks and unscrambles
 * byte packs. Path getters call EnsureSetup first, so the folders are computed on first use unless
 * Setup ran earlier, and then share withFolder, which adds the language folder and suffix.
 * GetABPath looks in abforcepath, then abBackPath, and falls back to the package. LoadBytes
 * prefers the forced file and otherwise takes a text asset from a container bundle, which it keeps
 * in containerPacks for later calls. The state is static and unlocked.
 */
#include "resources/path_util.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "core/debuger.h"
#include "platform/engine/bundle.h"
#include "platform/engine/console_log.h"
#include "platform/engine/zip.h"
#include "resources/bib_manager.h"
#include "resources/build_in_name_map.h"
#include "resources/res_dep_manager.h"
#include "resources/store_folders.h"

namespace harbor {

namespace fs = std::filesystem;

namespace {

bool g_setup = false;
std::string g_dataPath;

// Packs taken from the built-in container, by name: the container bundle stays loaded
// (the engine refuses to load it twice), so a second LoadBytes answers from here.
struct ContainerPack {
  // This reference keeps the bundle alive between calls.
  std::shared_ptr<engine::Bundle> bundle;
  // Empty when the bundle had no text asset of that name; that miss is remembered too.
  std::optional<std::string> bytes;
};
// The transparent comparator lets LoadBytes search with a string_view without building a string.
std::map<std::string, ContainerPack, std::less<>>& containerPacks() {
  static std::map<std::string, ContainerPack, std::less<>> m;
  return m;
}

// Errors such as a denied folder count as "no file" instead of throwing, so path searches move on
// to the next place.
bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void removeFileIfPresent(const std::string& path) {
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present and is removed; the target is never touched.
  if (fs::exists(fs::symlink_status(path))) fs::remove(path);
}

}  // namespace

// Both arguments come without a trailing slash: "/data/base.apk" gives "/data/base.apk!assets/".
// Running it again overwrites file paths the scripts have replaced.
void PathUtil::Setup(std::string dataPath, std::string persistentDataPath) {
  g_setup = true;
  g_dataPath = dataPath;
  abBuildinPath = dataPath + "!assets/";
  abBackPath = persistentDataPath + "/ab/";
  abforcepath = persistentDataPath + "/abForce/";
  std::string config = persistentDataPath + "/config/";
  StoreFolders::configPath = config;
  ForceFileListOutPath = config + "force.conf";
  ForceFileTmpLoadedPath = config + "tmpLoaded.conf";
  UpdatedConfPath = config + "_important.json";
  BackLocalConfigPath = config + "local.conf";
  BackServerConfigPath = config + "server.conf";
}

void PathUtil::EnsureSetup() {
  // Once Setup has run this does nothing, so replaced paths survive later getter calls.
  if (g_setup) return;
  auto folders = StoreFolders::FromApplication();
  Setup(folders.first, folders.second);
}

std::string_view PathUtil::SuffixFor(std::string_view resName) {
  return resName.find('.') == std::string_view::npos ? std::string_view(abSuffix) : std::string_view();
}

// The folder must already end with a slash. With resLanguage "en" and a variant listed, "/p/ab/"
// and "ui/main" give "/p/ab/en/ui/main.9"; an empty name gives the bare folder.
std::string PathUtil::withFolder(const std::string& folder, std::string_view resName) {
  if (resName.empty()) return folder;
  std::string out = folder;
  if (!resLanguage.empty() && ResDepManager::Singleton().IsDefLanguage(resName)) {
    out += resLanguage;
    out += '/';
  }
  out += resName;
  out += SuffixFor(resName);
  return out;
}

std::string PathUtil::GetForceABPath(std::string_view resName) {
  EnsureSetup();
  return withFolder(abforcepath, resName);
}

std::string PathUtil::GetBackABPath(std::string_view resName) {
  EnsureSetup();
  return withFolder(abBackPath, resName);
}

std::string PathUtil::GetABBuildinPath(std::string_view resName) {
  EnsureSetup();
  return withFolder(abBuildinPath, resName);
}

std::string PathUtil::GetWWWABBuildInPath(std::string_view resName) {
  EnsureSetup();
  return withFolder("jar:file://" + g_dataPath + "!/assets/ab/", resName);
}

// The forced copy wins over the one in abBackPath. The package path is returned without checking
// that a file is there, so a result does not prove the bundle exists.
std::string PathUtil::GetABPath(std::string_view resName, bool wwwPath) {
  std::string path = GetForceABPath(resName);
  if (isFile(path)) return path;
  path = GetBackABPath(resName);
  if (isFile(path)) return path;
  std::string mapped = ResDepManager::Singleton().IsDefLanguage(resName)
                           ? resLanguage + "/" + std::string(resName)
                           : std::string(resName);
  // The language folder is added before this lookup, so the name map is asked for "en/ui/main",
  // not "ui/main".
  mapped = BuildInNameMap::GetOrgName(mapped);
  return wwwPath ? GetWWWABBuildInPath(mapped) : GetABBuildinPath(mapped);
}

bool PathUtil::IsInStreamFolder(std::string_view resName) {
  return isFile(GetForceABPath(resName)) || isFile(GetBackABPath(resName)) || isFile(GetABBuildinPath(resName));
}

// Puts no slash between the parts, so url must bring its own, and adds no language folder.
std::string PathUtil::GetServerPath(std::string_view url, std::string_view resName) {
  std::string out(url);
  out += resName;
  out += SuffixFor(resName);
  return out;
}

std::string PathUtil::GetConfigPath() {
  EnsureSetup();
  return StoreFolders::configPath;
}

void PathUtil::InitPath() {
  EnsureSetup();
  for (const std::string& folder : {StoreFolders::configPath, abBackPath, abforcepath}) {
    if (!fs::exists(folder)) fs::create_directories(folder);
  }
}

// A deletion that throws leaves the later steps undone; the folder is emptied last.
void PathUtil::ClearForce() {
  EnsureSetup();
  removeFileIfPresent(UpdatedConfPath);
  removeFileIfPresent(ForceFileListOutPath);
  removeFileIfPresent(ForceFileTmpLoadedPath);
  StoreFolders::Empty(abforcepath);
}

void PathUtil::ClearBack() {
  EnsureSetup();
  removeFileIfPresent(BackLocalConfigPath);
  removeFileIfPresent(BackServerConfigPath);
  StoreFolders::Empty(abBackPath);
}

// Empties whole folders and does not look at the five file paths, so a path the scripts moved
// outside these folders is not covered.
void PathUtil::ClearConfigAndForceAndBack() {
  EnsureSetup();
  StoreFolders::Empty(StoreFolders::configPath);
  StoreFolders::Empty(abforcepath);
  StoreFolders::Empty(abBackPath);
}

std::optional<std::string> PathUtil::LoadBytes(std::string_view name) {
  const bool isDll = name == DllScriptBundleName;
  std::string forcePath = GetForceABPath(name);
  if (isFile(forcePath)) {
    if (isDll) engine::ConsoleLog::info("dll LoadBytes dll exists in forcePath,forcePath=" + forcePath);
    // Read from disk on each call and never cached, so a newly written forced file takes effect at
    // once.
    return readFile(forcePath);
  }
  if (isDll) engine::ConsoleLog::info("dll LoadBytes dll not exists in forcePath,forcePath=" + forcePath + ",LoadAssetBundle");
  auto& packs = containerPacks();
  // A cached pack counts only while its bundle is still loaded; otherwise the bundle is loaded
  // again and the entry replaced.
  if (auto it = packs.find(name); it != packs.end() && it->second.bundle && it->second.bundle->loaded()) {
    return it->second.bytes;
  }
  auto bundle = BibManager::Singleton().LoadAssetBundle(std::string(name));
  // A failed load is not cached, so the next call tries again.
  if (!bundle) return std::nullopt;
  ContainerPack pack{bundle, std::nullopt};
  if (auto asset = bundle->LoadAsset(name, engine::AssetType::Text)) pack.bytes = asset->bytes();
  // Copied before the pack is moved into the map, as the move would empty it.
  auto bytes = pack.bytes;
  packs[std::string(name)] = std::move(pack);
  return bytes;
}

std::optional<std::string> PathUtil::Unzip(const std::optional<std::string>& orgData) {
  // No input passes through as no output, so a missing pack stays distinct from a damaged one,
  // which throws.
  if (!orgData) return std::nullopt;
  std::string error;
  auto entry = engine::Zip::firstEntry(*orgData, ByteCode, &error);
  if (!entry) throw std::runtime_error("Failed to unzip pack: " + error + ".");
  return entry;
}

void PathUtil::Decode(std::string* data) {
  if (!data) return;
  const std::string& key = codeKey;
  for (int i = static_cast<int>(key.size()) - 1; i >= 0; --i) {
    // With codeOffset 16 and a six-character key, bytes 16 to 21 change; 18 bytes of data have
    // only 16 and 17 changed. The 64-bit sum cannot overflow for a large offset.
    int64_t p = static_cast<int64_t>(codeOffset) + i;
    if (p >= 0 && p < static_cast<int64_t>(data->size())) {
      auto& b = (*data)[static_cast<size_t>(p)];
      // Unsigned arithmetic wraps: 5 minus 16 is stored as 245.
      b = static_cast<char>(static_cast<uint8_t>(b) - static_cast<uint8_t>(key[static_cast<size_t>(i)]));
    }
  }
}

namespace {

// The scrambler as a task: the whole pass on the first step, which yields once; then it ends.
class DecodeTask final : public engine::RoutineBody {
 public:
  explicit DecodeTask(std::string* data) : m_data(data) {}
  bool step() override {
    // Without this guard a second step would subtract the key again and spoil the data.
    if (m_stepped) return false;
    m_stepped = true;
    PathUtil::Decode(m_data);
    return true;
  }
  const engine::Wait& current() const override { return m_wait; }
  bool canContinue() const override { return !m_stepped; }

 private:
  // Borrowed: the string must stay alive and in place until the first step has run.
  std::string* m_data;
  bool m_stepped = false;
  engine::Wait m_wait;
};

}  // namespace

// Nothing is decoded here; the data changes only when the routine takes its first step.
std::shared_ptr<engine::RoutineBody> PathUtil::realDecode(std::string* data) {
  return std::make_shared<DecodeTask>(data);
}

void PathUtil::resetState() {
  // The path strings keep their old values until the next EnsureSetup or Setup rewrites them.
  g_setup = false;
  containerPacks().clear();
  resLanguage.clear();
}

}  // namespace harbor
