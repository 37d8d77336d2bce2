#include "resources/ab_manager.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/packaged_resources.h"
#include "platform/engine/stored_tree.h"
#include "platform/engine/traced_error.h"
#include "platform/engine/world.h"
#include "resources/ab_down_loader.h"
#include "resources/ab_loader.h"
#include "resources/abc_manager.h"
#include "resources/bib_manager.h"
#include "resources/build_in_list.h"
#include "resources/obb_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using engine::JsonNode;

// The save throttle's clock in 100 ns ticks: the current world's real-time clock (virtual in
// tests), counted from an origin far enough back that the first save (lastSaveTime 0) is never
// inside the window.
std::int64_t nowTicks() {
  constexpr std::int64_t kOriginTicks = 621355968000000000;
  static const engine::RealClock fallback;
  const engine::World* world = engine::World::current();
  const engine::Clock& clock = world ? world->clock() : static_cast<const engine::Clock&>(fallback);
  return kOriginTicks + static_cast<std::int64_t>(std::llround(clock.now() * 1e7));
}

// A failure and its trace, the trace left out when there is none.
void logError(const std::string& message, const std::string& trace) {
  if (trace.empty()) Debuger::Err(message);
  else Debuger::Err(message, trace);
}

std::string localDateTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// A record file's tree; nothing when it is missing, and nothing (logged as message and trace)
// when it cannot be read.
std::optional<JsonNode> readTree(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  try {
    std::string error;
    auto tree = engine::StoredTree::Load(path, &error);
    if (!tree) Debuger::Err(error);
    return tree;
  } catch (const std::exception& e) {
    logError(e.what(), engine::traceOf(e));
    return std::nullopt;
  }
}

bool hasDot(const std::string& s) { return s.find('.') != std::string::npos; }

JsonNode record(const std::string& key, RecordChange type, const JsonNode& ver, const JsonNode& md5) {
  JsonNode r = JsonNode::object();
  r.set("name", JsonNode(key));
  r.set("type", JsonNode(static_cast<int>(type)));
  r.set("ver", ver);
  r.set("md5", md5);
  return r;
}

// "ver" of the record under key, if the record and its version are present.
std::optional<int> versionIn(const JsonNode& records, const std::string& key) {
  const JsonNode* r = records.find(key);
  if (!r) return std::nullopt;
  const JsonNode* v = r->find("ver");
  if (!v || v->isNull()) return std::nullopt;
  return v->asInt();
}

}  // namespace

std::unique_ptr<ABManager>& ABManager::instance() {
  static std::unique_ptr<ABManager> p;
  return p;
}

ABManager& ABManager::Singleton() {
  auto& p = instance();
  if (!p) {
    p.reset(new ABManager());
    p->LoadVersionConf();
  }
  return *p;
}

ABManager::ABManager() = default;

ABManager::~ABManager() {
  m_alive.revoke();
  thHandler->Stop();
}

void ABManager::LoadVersionConf() {
  PathUtil::EnsureSetup();
  localPath = PathUtil::BackLocalConfigPath;
  serverPath = PathUtil::BackServerConfigPath;

  ABDownLoader& downloader = ABDownLoader::Singleton();
  downloader.OnWriteComplete = m_alive.bind([](ABManager& self, const std::string& key) {
    self.RemoveServerToLocal(key);
  });
  // A bundle whose server record names its MD5 must arrive with exactly those bytes.
  downloader.ExpectedMD5 = m_alive.bind([](ABManager& self, const std::string& key) {
    std::string stored = key;
    const JsonNode* r = self.serverRecordOf(stored);
    return r ? r->get("md5").asString() : std::string();
  });

  readRecords(localPath, jsonLocal, jsonLocalSave);
  readRecords(serverPath, jsonServer, jsonServerSave);
  UpdateForceFile();
  readBuildInList();
}

void ABManager::ReloadVersionConf() {
  jsonChange = JsonNode::array();
  readRecords(localPath, jsonLocal, jsonLocalSave);
  readRecords(serverPath, jsonServer, jsonServerSave);
  UpdateForceFile();
}

void ABManager::readRecords(const std::string& path, JsonNode& live, JsonNode& save) {
  live = JsonNode::object();
  if (auto tree = readTree(path); tree && tree->isObject()) live = std::move(*tree);
  std::lock_guard lock(wirteLock);
  save = live;
}

void ABManager::UpdateForceFile() {
  jsonForce = JsonNode::object();
  PathUtil::EnsureSetup();
  if (auto tree = readTree(PathUtil::ForceFileListOutPath); tree && tree->isObject()) jsonForce = std::move(*tree);
}

std::optional<std::string> ABManager::GetForceFileMD5(const std::string& withFolderResName) const {
  std::string key = withFolderResName + std::string(PathUtil::SuffixFor(withFolderResName));
  if (const JsonNode* rec = jsonForce.find(key)) {
    if (const JsonNode* md5 = rec->find("md5")) return md5->asString();
  }
  if (auto it = buildInMD5Map.find(key); it != buildInMD5Map.end()) return it->second;
  return std::nullopt;
}

void ABManager::readBuildInList() {
  std::string resource(PathUtil::BuildInFileListName);
  resource.resize(resource.size() - std::string_view(PathUtil::bytesSuffix).size());
  auto bytes = engine::PackagedResources::LoadText(resource);
  if (!bytes) return;
  try {
    BuildInList list = BuildInList::Parse(*bytes);
    std::map<std::string, int32_t> offsets;
    for (const auto& p : list.md5List) buildInMD5Map[p.name] = p.md5;
    for (const auto& p : list.offsetList) {
      buildInMD5Map[p.name] = p.md5;
      offsets[p.name] = p.offset;
    }
    BibManager::Singleton().Init(PathUtil::GetABBuildinPath(list.containerFile), std::move(offsets));
    AbcManager::Singleton().SetConfigName(list.reviewConfigName);
  } catch (const std::exception& e) {
    logError(e.what(), engine::traceOf(e));
  }
}

std::string ABManager::keyOf(const std::string& resName, const std::string& folder) const {
  return ABDownLoader::KeyOf(resName, folder);
}

std::string ABManager::languageKey(const std::string& resName) const {
  return ResDepManager::Singleton().IsDefLanguage(resName) ? PathUtil::resLanguage + "/" + resName : resName;
}

std::string ABManager::languageFolder(const std::string& resName) const {
  return ResDepManager::Singleton().IsDefLanguage(resName) ? PathUtil::resLanguage : std::string();
}

void ABManager::SetServerVersion(const std::string& resName, const std::string& folder, int version,
                                 const std::string& md5) {
  // The key keeps its case here and in RemoveServerToLocal, so a downloaded bundle finds its
  // own record again.
  std::string key = keyOf(resName, folder);
  JsonNode r = record(key, RecordChange::ServerVersion, JsonNode(version), JsonNode(md5));
  jsonServer.set(key, r);
  jsonChange.add(std::move(r));
}

int ABManager::GetLocalVersion(const std::string& resName, const std::string& folder, bool includeObb) {
  std::string key = keyOf(resName, folder);
  int ver = versionIn(jsonLocal, key).value_or(-1);
  if (includeObb) ver = std::max(ver, ObbManager::Singleton().GetVersion(key));
  return ver;
}

std::string ABManager::GetLocalMD5(const std::string& resName, const std::string& folder, bool) const {
  const JsonNode* r = jsonLocal.find(keyOf(resName, folder));
  return r ? r->get("md5").asString() : std::string();
}

int ABManager::GetServerVersion(const std::string& resName, const std::string& folder) const {
  return versionIn(jsonServer, keyOf(resName, folder)).value_or(-1);
}

const JsonNode* ABManager::serverRecordOf(std::string& key) const {
  const JsonNode* found = jsonServer.find(key);
  if (!found && !hasDot(key)) {
    found = jsonServer.find(key + PathUtil::abSuffix);
    if (found) key += PathUtil::abSuffix;
  }
  return found;
}

void ABManager::RemoveServerToLocal(const std::string& withFolderName) {
  std::string key = withFolderName;
  if (const JsonNode* found = serverRecordOf(key)) {
    JsonNode r = *found;
    JsonNode change = record(key, RecordChange::Downloaded, r.get("ver"), r.get("md5"));
    jsonLocal.set(key, std::move(r));
    jsonServer.remove(key);
    jsonChange.add(std::move(change));
  }
  _SaveToLocalJson();
}

void ABManager::SaveVersionToDisk() {
  saveJson(std::exchange(jsonChange, JsonNode::array()));
}

void ABManager::_SaveToLocalJson() {
  std::int64_t now = nowTicks();
  if (!ABDownLoader::Singleton().IsFree() && now - lastSaveTime <= saveCoolTime) {
    armFlush(now);
    return;
  }
  lastSaveTime = now;
  saveJson(std::exchange(jsonChange, JsonNode::array()));
}

void ABManager::armFlush(std::int64_t now) {
  // Changes held back by the throttle are written when its window ends, busy or not.
  if (m_flushArmed || !CoroutineManager::Singleton) return;
  double seconds = double(saveCoolTime - (now - lastSaveTime)) / 1e7 + 0.01;
  int64_t id = CoroutineManager::Singleton->realTimeDelayCall(static_cast<float>(std::max(seconds, 0.0)),
                                                              m_alive.bind([](ABManager& m) {
    m.m_flushArmed = false;
    if (m.jsonChange.size() == 0) return;
    m.lastSaveTime = nowTicks();
    m.saveJson(std::exchange(m.jsonChange, JsonNode::array()));
  }));
  m_flushArmed = id != -1;
}

void ABManager::saveJson(JsonNode arr) {
  auto job = std::make_shared<JsonNode>(std::move(arr));
  thHandler->Post([this, job] { threadSave(*job); });
}

void ABManager::threadSave(const JsonNode& arr) {
  std::lock_guard lock(wirteLock);
  for (const JsonNode& change : arr.children()) {
    std::string key = change.get("name").asString();
    auto type = static_cast<RecordChange>(change.get("type").asInt());
    if (type == RecordChange::ServerVersion) {
      jsonServerSave.set(key, change);
    } else if (type == RecordChange::Downloaded) {
      jsonServerSave.remove(key);
      jsonLocalSave.set(key, change);
    }
  }
  // Each file is written beside itself and renamed into place, so a kill leaves the old or the
  // new file; a failure drops both, as the pair may no longer agree.
  std::string error;
  if (engine::StoredTree::Save(jsonLocalSave, localPath, &error) &&
      engine::StoredTree::Save(jsonServerSave, serverPath, &error)) {
    return;
  }
  std::error_code ec;
  fs::remove(localPath, ec);
  fs::remove(serverPath, ec);
  logSaveFailure(error);
}

void ABManager::logSaveFailure(const std::string& error) const {
  // The log's texts are the ones support staff search for; kept word for word.
  const std::string errLog = localPath + "_errLog";
  std::ofstream log(errLog, std::ios::binary | std::ios::app);
  if (log) {
    // No exception is behind a failed save: the trace is the step that failed.
    log << "时间:" << localDateTime() << "\nab列表写入失败，已删除重新下载\nMessage:" << error
        << "\nStackTrace:  at ABManager::threadSave (" << localPath << ", " << serverPath << ")\n\n";
    log.flush();
  }
  // Without the log nothing else would say the records are gone.
  if (!log) {
    Debuger::Err("Failed to save the version records '" + localPath + "': " + error + "; '" + errLog +
                 "' could not be written either.");
  }
}

void ABManager::LoadAB(const std::string& resName, BundleCallback callback, ResPriority priority) {
  const std::string langKey = languageKey(resName);
  std::optional<int> serverVer = versionIn(jsonServer, resName);
  std::optional<int> localVer = versionIn(jsonLocal, resName);
  if (!serverVer && !localVer) {
    std::string k = langKey + std::string(PathUtil::SuffixFor(langKey));
    serverVer = versionIn(jsonServer, k);
    localVer = versionIn(jsonLocal, k);
  }

  if (AbcManager::Singleton().Contains(resName) && !PathUtil::IsInStreamFolder(langKey)) {
    AbcManager::Singleton().LoadAssetBundleAsync(resName, BundleCallbacks(std::move(callback)), priority);
    return;
  }

  std::optional<std::string> forced = GetForceFileMD5(resName);
  bool fullPackage = FullPackage ? FullPackage() : true;
  bool needServer = (!forced || forced->empty()) && serverVer && (!localVer || *localVer < *serverVer) && !fullPackage;

  if (callback) callbackMap[resName].add(std::move(callback));

  if (needServer) {
    if (ObbManager::Singleton().GetVersion(langKey) < *serverVer) {
      if (priority == ResPriority::Sync) {
        Debuger::Err("服务器资源无法同步加载, 先从本地读取替代", resName);
        if (callbackMap.count(resName)) {
          BundlePtr bundle = PathUtil::IsInStreamFolder(resName) ? ABLoader::Singleton().LoadAssetBundle(resName)
                                                                 : BibManager::Singleton().LoadAssetBundle(resName);
          if (!bundle) bundle = ObbManager::Singleton().LoadAssetBundle(resName, 0);
          if (bundle) onLocalABLoaded(resName, bundle, priority);
          else onServerFailed(resName, languageFolder(resName), nullptr);
        }
      }
      priMap[resName] = priority;
      startDownload(resName);
    } else {
      ObbManager::Singleton().LoadAssetBundleAsync(
          resName, *serverVer,
          BundleCallback(m_alive.bind([priority](ABManager& self, const std::string& name, BundlePtr bundle) {
            self.onLocalABLoaded(name, std::move(bundle), priority);
          })),
          priority);
    }
    return;
  }

  int abVersion = localVer.value_or(0);
  BundleCallback check = m_alive.bind([abVersion, priority](ABManager& self, const std::string& name, BundlePtr bundle) {
    self.checkLocalABLoaded(name, abVersion, std::move(bundle), priority);
  });
  if (PathUtil::IsInStreamFolder(langKey)) {
    ABLoader::Singleton().LoadAssetBundleAsync(resName, BundleCallbacks(std::move(check)), priority);
  } else {
    BibManager::Singleton().LoadAssetBundleAsync(resName, BundleCallbacks(std::move(check)), priority);
  }
}

void ABManager::startDownload(const std::string& resName) {
  std::string folder = languageFolder(resName);
  ABDownLoader::Singleton().Load(
      resName, folder,
      m_alive.bind([](ABManager& self, const std::string& name, const std::string& f) { self.onServerSuccess(name, f); }),
      m_alive.bind([](ABManager& self, const std::string& name, const std::string& f, BundlePtr bundle) {
        self.onServerFailed(name, f, std::move(bundle));
      }),
      GetServerVersion(resName, folder), true);
}

void ABManager::checkLocalABLoaded(const std::string& resName, int abVersion, BundlePtr bundle, ResPriority priority) {
  if (bundle) {
    onLocalABLoaded(resName, std::move(bundle), priority);
    return;
  }
  ObbManager::Singleton().LoadAssetBundleAsync(
      resName, abVersion,
      BundleCallback(m_alive.bind([priority](ABManager& self, const std::string& name, BundlePtr b) {
        self.onLocalABLoaded(name, std::move(b), priority);
      })),
      priority);
}

void ABManager::onLocalABLoaded(const std::string& resName, BundlePtr bundle, ResPriority priority) {
  auto it = callbackMap.find(resName);
  if (it == callbackMap.end()) return;
  if (bundle || priority == ResPriority::Sync) {
    BundleCallbacks callbacks = std::move(it->second);
    callbackMap.erase(it);
    callbacks(resName, bundle);
    return;
  }
  // No local source has it: fetch it; the follow-up load runs at Async.
  startDownload(resName);
}

void ABManager::onServerSuccess(const std::string& resName, const std::string&) {
  ResPriority priority = ResPriority::Async;
  if (auto p = priMap.find(resName); p != priMap.end()) {
    priority = p->second;
    priMap.erase(p);
  }
  auto it = callbackMap.find(resName);
  if (it == callbackMap.end()) return;
  BundleCallbacks callbacks = std::move(it->second);
  callbackMap.erase(it);
  ABLoader::Singleton().LoadAssetBundleAsync(resName, std::move(callbacks), priority);
}

void ABManager::onServerFailed(const std::string& resName, const std::string&, BundlePtr bundle) {
  priMap.erase(resName);
  auto it = callbackMap.find(resName);
  if (it == callbackMap.end()) return;
  BundleCallbacks callbacks = std::move(it->second);
  callbackMap.erase(it);
  callbacks(resName, bundle);
}

}  // namespace harbor
