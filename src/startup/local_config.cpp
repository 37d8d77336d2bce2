/*
 * Chooses between the configuration stored on the device and the one in the package, and derives
 * versions, flags and server addresses from the winner. Init loads both copies, picks the profile
 * named in the player preferences and compares application versions; the stored copy wins only
 * when they are equal. SaveToLocal later writes the tree back with a new forced-resource version,
 * which the next Init reads. A debug gesture only changes the preference, so another profile takes
 * effect at the next Init.
 */
#include "startup/local_config.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/packaged_resources.h"
#include "platform/engine/prefs.h"
#include "platform/engine/stored_tree.h"
#include "resources/ab_manager.h"
#include "resources/path_util.h"
#include "startup/channel_manager.h"
#include "startup/json_read.h"
#include "startup/single_instance.h"
#include "startup/startup_tip.h"
#include "startup/version_compare.h"

namespace harbor {
namespace {

// The system's texts; the logs and the views rely on them word for word.
constexpr const char* kFakeInUse = "你发现了一个惊天大秘密,当前fake配置";
constexpr const char* kBackToFormal = "你已经切回Formal配置，重启生效";
constexpr const char* kSwitchedToFake = "你发现了一个秘密，已切换至fake配置，重启生效";
constexpr const char* kWriteFailed = "写入磁盘出错 LocalConfig";
constexpr const char* kClassName = "LocalConfig";

// Gives null both for a missing key and for a member that is no object, so callers need a single
// check.
const engine::JsonNode* objectMember(const engine::JsonNode& tree, const std::string& key) {
  const engine::JsonNode* m = tree.find(key);
  return m && m->isObject() ? m : nullptr;
}

// A profile or a whole tree as it may be logged: the debug-console gestures left out (they
// unlock hidden profiles). The stored file keeps them.
engine::JsonNode withoutGestures(engine::JsonNode node, bool isProfile) {
  if (!node.isObject()) return node;
  if (isProfile) {
    node.remove("cmd");
    return node;
  }
  // Each direct child of the tree is taken as a profile; its "cmd" is removed from this by-value
  // copy, and deeper levels are left alone.
  for (size_t i = 0; i < node.size(); ++i) node.children()[i] = withoutGestures(node.children()[i], true);
  return node;
}

// The prefixes come from the formal profile even while another profile is in force, and from the
// entry of the current channel. Anything but an array there adds nothing.
void appendTexts(const engine::JsonNode& tree, const char* key, std::vector<std::string>& out) {
  const engine::JsonNode& list =
      tree.get(LocalConfig::FORMAL_KEY).get(key).get(ChannelManager::ChannelName());
  if (!list.isArray()) return;
  for (const auto& item : list.children()) out.push_back(item.asString());
}

void makeList(const std::vector<std::string>& prefixes, const std::string& urlSuffix,
              std::vector<std::string>& list) {
  list.clear();
  for (const auto& prefix : prefixes) {
    // An absolute suffix is taken once, and only when there is a prefix at all.
    if (urlSuffix.rfind("http", 0) == 0) {
      list.push_back(urlSuffix);
      return;
    }
    // Prefixes "a/" and "b/" with suffix "v.json" give "a/v.json" and "b/v.json", in prefix order.
    list.push_back(prefix + urlSuffix);
  }
}

}  // namespace

LocalConfig& LocalConfig::Singleton() { return SingleInstance<LocalConfig>::get(); }

void LocalConfig::reset() {
  SingleInstance<LocalConfig>::drop();
  // The installed callback calls Singleton(), which would create a new instance after the drop, so
  // it is removed as well.
  ABManager::FullPackage = nullptr;
}

void LocalConfig::Init() {
  json = engine::JsonNode();
  usingJson = engine::JsonNode();
  IsNewApp = false;
  FullPackage = true;
  // The member is read at each call, so the bundle manager also sees the value taken from the
  // profile further down.
  ABManager::FullPackage = [] { return LocalConfig::Singleton().FullPackage; };

  cachePath = PathUtil::GetConfigPath() + "LocalConfig.json";
  std::error_code ec;
  std::filesystem::create_directories(PathUtil::GetConfigPath(), ec);
  engine::ConsoleLog::info("cachePath=" + cachePath);

  // Stays null when the file is missing, cannot be loaded or holds no object; Init then goes on
  // with the packaged copy.
  engine::JsonNode stored;
  if (std::filesystem::exists(cachePath, ec)) {
    std::string error;
    auto tree = engine::StoredTree::Load(cachePath, &error);
    if (!tree) {
      Debuger::Err("Failed to load '" + cachePath + "': " + error + ".", "");
    } else if (tree->isObject()) {
      stored = std::move(*tree);
    }
  }

  engine::JsonNode packaged;
  std::string name = std::filesystem::path(PathUtil::BuildInVersionConfigName).stem().string();
  if (auto text = engine::PackagedResources::LoadText(name)) {
    engine::JsonNode tree = json_read::Parse(*text);
    if (tree.isObject()) {
      packaged = std::move(tree);
      engine::ConsoleLog::info("内部 LocalConfig=" + withoutGestures(packaged, false).dump());
    } else {
      engine::ConsoleLog::info("内部 LocalConfig=<" + std::to_string(text->size()) +
                               " bytes, not an object>");
    }
  }

  // Without a stored preference the formal profile is used, and localFake becomes false.
  m_profileName = engine::Prefs::getString(LOCAL_CONF_KEY, FORMAL_KEY);
  engine::ConsoleLog::info("fakeName=" + m_profileName);
  localFake = m_profileName != FORMAL_KEY;

  // These point into the two local trees, so they may be used only as long as those trees are
  // neither moved nor changed.
  const engine::JsonNode* storedProfile = objectMember(stored, m_profileName);
  const engine::JsonNode* packagedProfile = objectMember(packaged, m_profileName);
  // Both profiles present and the package brings newer forced resources.
  const bool newerForced = storedProfile && packagedProfile &&
                           VersionCompare::CompareVersion(packagedProfile->get("forceResVer").asString(),
                                                          storedProfile->get("forceResVer").asString()) > 0;
  auto usePackaged = [&] {
    usingJson = packagedProfile ? *packagedProfile : engine::JsonNode();
    json = packaged;
  };
  // With no usable stored profile, as on a first start, the package is taken and this branch marks
  // the application as neither new nor old.
  if (!storedProfile || !storedProfile->contains("appVer")) {
    usePackaged();
  } else {
    const std::string packagedVer =
        packagedProfile ? packagedProfile->get("appVer").asString() : std::string();
    int order = VersionCompare::CompareVersion(packagedVer, storedProfile->get("appVer").asString());
    // Any difference in application version makes the package win, even when it is the lower one.
    // Packaged 12 against stored 10 sets IsNewApp; packaged 9 against stored 10 sets IsOldApp.
    if (order != 0) {
      usePackaged();
      (order < 0 ? IsOldApp : IsNewApp) = true;
    } else {
      // Copied before the move below, since storedProfile points into the stored tree. Keeping the
      // stored copy also keeps the forced-resource version written by SaveToLocal.
      usingJson = *storedProfile;
      json = std::move(stored);
    }
  }
  // With equal application versions the stored configuration stays in force, yet newer forced
  // resources in the package still mark the application as new.
  if (newerForced) IsNewApp = true;
  engine::ConsoleLog::info("json=" + withoutGestures(json, false).dump());

  // Has to come before MakeUrlList below, which combines channelUrlList with the configuration
  // address; with no prefixes yet, ConfigUrlList would stay empty.
  appendTexts(json, "channelUrl", channelUrlList);
  appendTexts(json, "loginUrl", loginUrlList);
  engine::ConsoleLog::info("usingJson=" + withoutGestures(usingJson, true).dump());

  // A profile without "appVer" counts as no configuration: versions, tag and addresses are then
  // left as they were.
  if (usingJson.contains("appVer")) {
    ConfigUrlList.clear();
    if (localFake) Debuger::Log(kFakeInUse, m_profileName);
    LocalAppVersion = usingJson.get("appVer").asInt();
    FullPackage = usingJson.get("fullPackage").asBool();
    ConfigTag = usingJson.get("configTag").asString();
    LocalForceResVersion = usingJson.get("forceResVer").asInt();
    const std::string configUrl = usingJson.get("configUrl").asString();
    engine::ConsoleLog::info("localconfig:init url=" + configUrl);
    MakeUrlList(configUrl, ConfigUrlList);
  }

  if (json.isObject()) {
    for (const auto& profile : json.children()) {
      // Profiles without a gesture, or with an empty one, cannot be chosen from the debug console.
      const engine::JsonNode* cmd = profile.isObject() ? profile.find("cmd") : nullptr;
      if (!cmd || cmd->asString().empty()) continue;
      Debuger::AddTrigger(cmd->asString(),
                          [](const std::string& g) { LocalConfig::Singleton().onFakeTriggerd(g); });
    }
  }

  // Build information describes the installed package, so it is read from the packaged tree even
  // when the stored one is in force.
  if (const engine::JsonNode* formal = objectMember(packaged, FORMAL_KEY)) {
    if (const engine::JsonNode* info = formal->find("buildInfo")) {
      Debuger::Log(info->dump());
      BuildID = info->get("buildID").asString();
    }
  }
}

void LocalConfig::MakeUrlList(const std::string& urlSuffix, std::vector<std::string>& list) const {
  makeList(channelUrlList, urlSuffix, list);
}

void LocalConfig::MakeLoginUrlList(const std::string& urlSuffix, std::vector<std::string>& list) const {
  makeList(loginUrlList, urlSuffix, list);
}

std::string LocalConfig::GetChannelUrl(int idx) const {
  if (channelUrlList.empty()) return {};
  if (idx >= 0 && static_cast<size_t>(idx) < channelUrlList.size()) return channelUrlList[idx];
  return channelUrlList.front();
}

LocalConfig::SaveResult LocalConfig::SaveToLocal(std::int32_t forceResVer) {
  if (json.isNull()) return SaveResult::Skipped;
  // Set before the write, so the running game uses the new version even if saving fails.
  LocalForceResVersion = forceResVer;
  if (usingJson.isObject() && json.contains(m_profileName)) {
    // usingJson is a separate copy of the profile, so it is changed first and then put back into
    // the tree that is written.
    usingJson.set("forceResVer", engine::JsonNode(forceResVer));
    json.set(m_profileName, usingJson);
  } else {
    Debuger::Log("Failed to store the forced-resource version in profile '" + m_profileName +
                 "': the configuration has no such profile.");
  }
  std::string error;
  if (!engine::StoredTree::Save(json, cachePath, &error)) {
    Debuger::Err(kWriteFailed, error, "");
    StartupTip::Singleton().TipWriteFileError(kClassName, nullptr, nullptr);
    return SaveResult::WriteFailed;
  }
  return SaveResult::Saved;
}

void LocalConfig::onFakeTriggerd(const std::string& gesture) {
  if (!json.isObject()) return;
  const auto& keys = json.keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const engine::JsonNode& profile = json.children()[i];
    if (!profile.isObject() || !profile.contains("cmd") || profile.get("cmd").asString() != gesture) continue;
    if (keys[i] == FORMAL_KEY) {
      Debuger::Log(kBackToFormal);
    } else {
      Debuger::Log(kSwitchedToFake, keys[i]);
    }
    // Only the preference changes here; json, usingJson and m_profileName stay as they are for the
    // rest of this run.
    engine::Prefs::setString(LOCAL_CONF_KEY, keys[i]);
    engine::Prefs::save();
    return;
  }
}

}  // namespace harbor
