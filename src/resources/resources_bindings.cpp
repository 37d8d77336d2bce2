#include "resources/resources_bindings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/bundle.h"
#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/stack.h"
#include "resources/ab_down_loader.h"
#include "resources/ab_loader.h"
#include "resources/ab_manager.h"
#include "resources/abc_manager.h"
#include "resources/bib_manager.h"
#include "resources/config_manager.h"
#include "resources/obb_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "resources/res_priority.h"
#include "resources/www_loader.h"

namespace harbor {
namespace {

using script::bindClass;
using ScriptBundleCallback = std::function<void(std::string, BundlePtr)>;

BundleCallback bundleCallback(ScriptBundleCallback cb) {
  if (!cb) return nullptr;
  return [cb = std::move(cb)](const std::string& name, BundlePtr bundle) { cb(name, std::move(bundle)); };
}

ResPriority priorityOf(std::optional<int> priority) {
  return static_cast<ResPriority>(priority.value_or(static_cast<int>(ResPriority::Async)));
}

std::optional<std::string> textOf(const std::vector<std::uint8_t>* bytes) {
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void bindPathUtil(script::Domain& domain) {
  auto c = bindClass<PathUtil>(domain, "PathUtil");
  c.staticMethod("GetABPath", [](std::string res, std::optional<bool> www) { return PathUtil::GetABPath(res, www.value_or(false)); },
                 {"resName", "wwwPath"})
      .staticMethod("GetABBuildinPath", [](std::optional<std::string> res) { return PathUtil::GetABBuildinPath(res.value_or("")); },
                    {"resName"})
      .staticMethod("GetWWWABBuildInPath",
                    [](std::optional<std::string> res) { return PathUtil::GetWWWABBuildInPath(res.value_or("")); }, {"resName"})
      .staticMethod("GetServerPath", [](std::string url, std::string res) { return PathUtil::GetServerPath(url, res); },
                    {"url", "resName"})
      .staticMethod("GetBackABPath", [](std::optional<std::string> res) { return PathUtil::GetBackABPath(res.value_or("")); },
                    {"resName"})
      .staticMethod("GetForceABPath", [](std::optional<std::string> res) { return PathUtil::GetForceABPath(res.value_or("")); },
                    {"resName"})
      .staticMethod("GetConfigPath", [] { return PathUtil::GetConfigPath(); })
      .staticMethod("IsInStreamFolder", [](std::string res) { return PathUtil::IsInStreamFolder(res); }, {"resName"})
      .staticMethod("InitPath", &PathUtil::InitPath)
      .staticMethod("ClearForce", &PathUtil::ClearForce)
      .staticMethod("ClearBack", &PathUtil::ClearBack)
      .staticMethod("ClearConfigAndForceAndBack", &PathUtil::ClearConfigAndForceAndBack)
      .staticMethod("LoadBytes", [](std::string name) { return PathUtil::LoadBytes(name); }, {"name"})
      .staticMethod("Unzip", [](std::optional<std::string> data) { return PathUtil::Unzip(data); }, {"orgData"})
      // Lua strings are values: the decoded bytes come back as the result.
      .staticMethod("Decode",
                    [](std::string data) {
                      PathUtil::Decode(&data);
                      return data;
                    },
                    {"data"});
  auto constant = [&](const char* name, const char* value) {
    c.staticProperty(name, [value] { return std::string(value); });
  };
  constant("abSuffix", PathUtil::abSuffix);
  constant("bytesSuffix", PathUtil::bytesSuffix);
  constant("BuildInVersionConfigName", PathUtil::BuildInVersionConfigName);
  constant("DllScriptBundleName", PathUtil::DllScriptBundleName);
  constant("LuaScriptsBundleName", PathUtil::LuaScriptsBundleName);
  constant("ConfigBundleName", PathUtil::ConfigBundleName);
  constant("BuildinDepConfName", PathUtil::BuildinDepConfName);
  constant("LanguageConfName", PathUtil::LanguageConfName);
  constant("BuildInFileListName", PathUtil::BuildInFileListName);
  constant("NameRefName", PathUtil::NameRefName);
  constant("UpdateLuaSuffix", PathUtil::UpdateLuaSuffix);
  constant("UpdateBeanSuffix", PathUtil::UpdateBeanSuffix);
  constant("UpdateDepSuffix", PathUtil::UpdateDepSuffix);
  constant("UpdateLanguageSuffix", PathUtil::UpdateLanguageSuffix);
  c.staticProperty("resLanguage", [] { return PathUtil::resLanguage; },
                   [](std::string language) { PathUtil::resLanguage = std::move(language); })
      .staticProperty("ForceFileListOutPath", [] { return PathUtil::ForceFileListOutPath; })
      .staticProperty("ForceFileTmpLoadedPath", [] { return PathUtil::ForceFileTmpLoadedPath; })
      .staticProperty("UpdatedConfPath", [] { return PathUtil::UpdatedConfPath; })
      .staticProperty("BackLocalConfigPath", [] { return PathUtil::BackLocalConfigPath; })
      .staticProperty("BackServerConfigPath", [] { return PathUtil::BackServerConfigPath; })
      .staticProperty("codeOffset", [] { return PathUtil::codeOffset; })
      .staticProperty("codeKey", [] { return PathUtil::codeKey; })
      .staticProperty("ByteCode", [] { return PathUtil::ByteCode; });
}

void bindTables(script::Domain& domain) {
  bindClass<ConfigManager>(domain, "ConfigManager")
      .staticProperty("Singleton", [] { return &ConfigManager::Singleton(); })
      .method("GetData", &ConfigManager::GetData, {"name"});
  bindClass<ResDepManager>(domain, "ResDepManager")
      .staticProperty("Singleton", [] { return &ResDepManager::Singleton(); })
      .method("LoadDeps", &ResDepManager::LoadDeps, {"forceReload"})
      .method("IsDefLanguage",
              [](const ResDepManager& m, std::string res, std::optional<std::string> path) {
                return m.IsDefLanguage(res, path.value_or(""));
              },
              {"resName", "path"})
      .method("HasLanguage", [](const ResDepManager& m, std::string language) { return m.HasLanguage(language); },
              {"language"})
      .method("GetDependence",
              [](const ResDepManager& m, std::string res, std::optional<bool> includeMark) {
                const std::vector<std::string>* deps = m.GetDependence(res, includeMark.value_or(false));
                return deps ? std::optional<std::vector<std::string>>(*deps) : std::nullopt;
              },
              {"resName", "includeMark"});
}

// The single instance and the two loads that the plain-file and container loaders share.
template <class Loader>
script::ClassBinder<Loader> bindLoader(script::ClassBinder<Loader> binder) {
  binder.staticProperty("Singleton", [] { return &Loader::Singleton(); })
      .method("LoadAssetBundle",
              [](Loader& l, std::string res, ScriptBundleCallback cb) {
                return cb ? l.LoadAssetBundle(res, bundleCallback(std::move(cb))) : l.LoadAssetBundle(res);
              },
              {"resName", "onCmp"})
      .method("LoadAssetBundleAsync",
              [](Loader& l, std::string res, ScriptBundleCallback cb, std::optional<int> priority) {
                l.LoadAssetBundleAsync(res, BundleCallbacks(bundleCallback(std::move(cb))), priorityOf(priority));
              },
              {"resName", "onCmp", "priority"});
  return binder;
}

void bindBundles(script::Domain& domain) {
  bindClass<ABManager>(domain, "ABManager")
      .staticProperty("Singleton", [] { return &ABManager::Singleton(); })
      .method("UpdateForceFile", &ABManager::UpdateForceFile)
      .method("GetForceFileMD5", &ABManager::GetForceFileMD5, {"withFolderResName"})
      .method("SetServerVersion", &ABManager::SetServerVersion, {"resName", "folder", "version", "md5"})
      .method("GetLocalVersion",
              [](ABManager& m, std::string res, std::string folder, std::optional<bool> obb) {
                return m.GetLocalVersion(res, folder, obb.value_or(true));
              },
              {"resName", "folder", "includeObb"})
      .method("GetLocalMD5",
              [](const ABManager& m, std::string res, std::string folder, std::optional<bool> obb) {
                return m.GetLocalMD5(res, folder, obb.value_or(true));
              },
              {"resName", "folder", "includeObb"})
      .method("RemoveServerToLocal", &ABManager::RemoveServerToLocal, {"withFolderName"})
      .method("SaveVersionToDisk", &ABManager::SaveVersionToDisk)
      .method("LoadAB",
              [](ABManager& m, std::string res, ScriptBundleCallback cb, std::optional<int> priority) {
                m.LoadAB(res, bundleCallback(std::move(cb)), priorityOf(priority));
              },
              {"resName", "callback", "priority"});

  bindLoader(bindClass<ABLoader>(domain, "ABLoader"));
  bindLoader(bindClass<BibManager>(domain, "BibManager"))
      .method("Init", &BibManager::Init, {"path", "bibMap"})
      .method("Contains", &BibManager::Contains, {"withFolderResName"});

  bindClass<AbcManager, BibManager>(domain, "AbcManager")
      .staticProperty("Singleton", [] { return &AbcManager::Singleton(); })
      .method("GetDll", [](const AbcManager& m) { return m.GetDll(); })
      .method("GetBean",
              [](const AbcManager& m, std::string name) {
                const std::string* bean = m.GetBean(name);
                return bean ? std::optional<std::string>(*bean) : std::nullopt;
              },
              {"beanName"})
      .method("GetDependence",
              [](const AbcManager& m, std::string res) {
                const std::vector<std::string>* deps = m.GetDependence(res);
                return deps ? std::optional<std::vector<std::string>>(*deps) : std::nullopt;
              },
              {"resName"})
      .method("SetConfigName", &AbcManager::SetConfigName, {"confName"})
      .method("Init", &AbcManager::Init, {"useThis"});

  bindClass<ObbManager>(domain, "ObbManager")
      .staticProperty("Singleton", [] { return &ObbManager::Singleton(); })
      .method("GetVersion", &ObbManager::GetVersion, {"withFolderResName"})
      .method("LoadAssetBundle",
              [](ObbManager& l, std::string res, int version, ScriptBundleCallback cb) {
                return cb ? l.LoadAssetBundle(res, version, bundleCallback(std::move(cb)))
                          : l.LoadAssetBundle(res, version);
              },
              {"resName", "version", "onCmp"})
      .method("LoadAssetBundleAsync",
              [](ObbManager& l, std::string res, int version, ScriptBundleCallback cb, std::optional<int> priority) {
                l.LoadAssetBundleAsync(res, version, BundleCallbacks(bundleCallback(std::move(cb))),
                                       priorityOf(priority));
              },
              {"resName", "version", "onCmp", "priority"});
}

void bindDownloads(script::Domain& domain) {
  using CompleteScript = std::function<void(std::string, bool, std::optional<std::string>)>;
  using UpdateScript = std::function<void(std::string, float, std::uint64_t)>;
  bindClass<WWWLoader>(domain, "WWWLoader")
      .staticProperty("Singleton", [] { return &WWWLoader::Singleton(); })
      .property("UseCache", [](const WWWLoader& w) { return w.UseCache(); },
                [](WWWLoader& w, bool value) { w.UseCache(value); })
      .method("ClearCache", &WWWLoader::ClearCache)
      .method("Download",
              [](WWWLoader& w, std::string path, CompleteScript cb, UpdateScript onUpdate, std::optional<std::string> version,
                 std::optional<bool> fromCache, std::optional<int> priority) {
                WWWLoader::CompleteCallback complete;
                if (cb)
                  complete = [cb](const std::string& p, bool ok, const WWWLoader::Bytes* bytes) { cb(p, ok, textOf(bytes)); };
                WWWLoader::UpdateCallback update;
                if (onUpdate)
                  update = [onUpdate](const std::string& p, float progress, std::uint64_t size) { onUpdate(p, progress, size); };
                w.Download(path, std::move(complete), std::move(update), version.value_or(""), fromCache.value_or(false),
                           priority.value_or(0));
              },
              {"path", "callback", "onUpdate", "version", "fromCache", "priority"})
      .method("DownLoad",
              [](WWWLoader& w, std::string path, std::function<void(std::optional<std::string>)> cb) {
                w.DownLoad(path, [cb](const WWWLoader::Bytes* bytes) {
                  if (cb) cb(textOf(bytes));
                });
              },
              {"path", "callback"})
      .field("MaxCacheFileSize", &WWWLoader::MaxCacheFileSize)
      .field("MaxCacheDiskSize", &WWWLoader::MaxCacheDiskSize)
      .field("MaxCorNum", &WWWLoader::MaxCorNum)
      .field("TimeOut", &WWWLoader::TimeOut);

  using SuccessScript = std::function<void(std::string, std::string)>;
  using FailedScript = std::function<void(std::string, std::string, BundlePtr)>;
  bindClass<ABDownLoader>(domain, "ABDownLoader")
      .staticProperty("Singleton", [] { return &ABDownLoader::Singleton(); })
      .method("SetDownLoadServers", &ABDownLoader::SetDownLoadServers, {"list"})
      .method("IsFree", &ABDownLoader::IsFree)
      .method("Load",
              [](ABDownLoader& d, std::string res, std::string folder, SuccessScript ok, FailedScript failed, int version,
                 std::optional<bool> important) {
                ABDownLoader::SuccessCallback onSuccess;
                if (ok) onSuccess = [ok](const std::string& r, const std::string& f) { ok(r, f); };
                ABDownLoader::FailedCallback onFailed;
                if (failed) onFailed = [failed](const std::string& r, const std::string& f, BundlePtr b) { failed(r, f, b); };
                d.Load(res, folder, std::move(onSuccess), std::move(onFailed), version, important.value_or(false));
              },
              {"resName", "folder", "onSuccess", "onFailed", "version", "important"})
      .property("downloadEnable", [](const ABDownLoader& d) { return d.downloadEnable(); })
      .method("SetDownloadEnable", &ABDownLoader::SetDownloadEnable, {"value"})
      .method("ClearAll", &ABDownLoader::ClearAll)
      .property("OnWriteComplete", [](const ABDownLoader& d) { return d.OnWriteComplete; },
                [](ABDownLoader& d, std::function<void(std::string)> cb) {
                  d.OnWriteComplete = nullptr;
                  if (cb) d.OnWriteComplete = [cb](const std::string& key) { cb(key); };
                })
      .staticProperty("MaxCoroutineNum", [] { return ABDownLoader::MaxCoroutineNum; },
                      [](int value) { ABDownLoader::MaxCoroutineNum = value; })
      .field("WriteFileInBackThread", &ABDownLoader::WriteFileInBackThread);
}

}  // namespace

void bindResources(script::Domain& domain) {
  bindPathUtil(domain);
  bindTables(domain);
  bindBundles(domain);
  bindDownloads(domain);
}

}  // namespace harbor
