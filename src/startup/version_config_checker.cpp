#include "startup/version_config_checker.h"

#include "core/debuger.h"
#include "startup/json_read.h"
#include "startup/local_config.h"
#include "startup/single_instance.h"
#include "startup/version_config.h"

namespace harbor {

VersionConfigChecker::VersionConfigChecker() : BaseDownloader("VersionConfigChecker") {}

VersionConfigChecker& VersionConfigChecker::Singleton() {
  return SingleInstance<VersionConfigChecker>::get();
}

void VersionConfigChecker::reset() { SingleInstance<VersionConfigChecker>::drop(); }

void VersionConfigChecker::Download() {
  WWWLoader::Singleton().Download(getDownloadUrl(), completeHandler(), updateHandler(),
                                  std::to_string(LocalTicks()), loadCache);
}

void VersionConfigChecker::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  using namespace json_read;
  Success = false;
  BaseDownloader::onLoadCmp(path, success, bytes);
  if (!bytes || !Loaded || !success) return;
  Content.assign(bytes->begin(), bytes->end());
  Debuger::Log(VersionConfig::RedactedForLog(Content));
  engine::JsonNode doc = Parse(Content);
  if (!doc.isObject() || !doc.contains("app")) return;
  Success = true;
  AppVersion = Int(doc, "app");
  IsForceUpdateApp = Bool(doc, "forceApp");
  AppStoreUpdateApp = FlagOrWebPage(doc, "appStore");
  ForceResVersion = Int(doc, "forceRes");
  TipForceResInGame = Bool(doc, "tipForceRes");
  IsForceUpdateResInGame = Bool(doc, "forceForceRes");
  const LocalConfig& local = LocalConfig::Singleton();
  bool needed = local.LocalAppVersion < AppVersion ||
                (local.LocalForceResVersion < ForceResVersion && TipForceResInGame);
  if (needed && mCallback) mCallback();
}

}  // namespace harbor
