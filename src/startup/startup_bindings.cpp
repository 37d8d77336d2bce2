/*
 * Registers the start-up classes with a script domain, in three groups that bindStartup runs in
 * order. Members whose C++ shape suits scripts are bound directly; lambdas adapt the rest, filling
 * in optional arguments, choosing between overloads, reading static variables or turning an enum
 * into a boolean. Singletons are reached through getters that ask for the instance when called, so
 * binding itself creates none of them. BaseDownloader is registered before the classes that name
 * it as their base, and record types are registered before they are nested under their owner.
 */
#include "startup/startup_bindings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/stack.h"
#include "startup/application_updater.h"
#include "startup/back_file_list.h"
#include "startup/base_downloader.h"
#include "startup/channel_manager.h"
#include "startup/force_file_list.h"
#include "startup/history_server.h"
#include "startup/language_config.h"
#include "startup/language_file_list.h"
#include "startup/local_config.h"
#include "startup/notice.h"
#include "startup/server_list.h"
#include "startup/special_marker.h"
#include "startup/version_compare.h"
#include "startup/version_config.h"
#include "startup/version_config_checker.h"

namespace harbor {
namespace {

using script::bindClass;

// Data fields are read-only for scripts; changes go through the methods. SaveToLocal reaches
// scripts as a boolean: true for SaveResult::Saved, false for every other result, so a script
// cannot tell the other results apart.
void bindLocalConfig(script::Domain& domain) {
  bindClass<LocalConfig>(domain, "LocalConfig")
      .staticProperty("Singleton", [] { return &LocalConfig::Singleton(); })
      .readonlyField("FullPackage", &LocalConfig::FullPackage)
      .readonlyField("LocalAppVersion", &LocalConfig::LocalAppVersion)
      .readonlyField("ConfigTag", &LocalConfig::ConfigTag)
      .readonlyField("LocalForceResVersion", &LocalConfig::LocalForceResVersion)
      .readonlyField("IsNewApp", &LocalConfig::IsNewApp)
      .readonlyField("IsOldApp", &LocalConfig::IsOldApp)
      .readonlyField("BuildID", &LocalConfig::BuildID)
      .readonlyField("ConfigUrlList", &LocalConfig::ConfigUrlList)
      .method("Init", &LocalConfig::Init)
      // The list is filled and handed back (Lua tables are not shared with host vectors).
      .method("MakeUrlList",
              [](const LocalConfig& c, std::string suffix, std::optional<std::vector<std::string>> list) {
                // A list left out becomes an empty vector, so the script gets a table back and not
                // nil. Entries passed in are copied into out before MakeUrlList sees it, and the
                // script has to use the returned list, since its own table stays as it was.
                std::vector<std::string> out = list.value_or(std::vector<std::string>{});
                c.MakeUrlList(suffix, out);
                return out;
              },
              {"urlSuffix", "list"})
      .method("MakeLoginUrlList",
              [](const LocalConfig& c, std::string suffix, std::optional<std::vector<std::string>> list) {
                // The same copy in and hand back as for MakeUrlList: the result is the return
                // value, not the table passed in.
                std::vector<std::string> out = list.value_or(std::vector<std::string>{});
                c.MakeLoginUrlList(suffix, out);
                return out;
              },
              {"urlSuffix", "list"})
      .method("GetChannelUrl", &LocalConfig::GetChannelUrl, {"idx"})
      .method("SaveToLocal",
              [](LocalConfig& c, int forceResVer) { return c.SaveToLocal(forceResVer) == LocalConfig::SaveResult::Saved; },
              {"forceResVer"});
  // No instance is offered, only the name, read through a getter each time so that a script sees
  // the value as it stands after ChannelManager::Init.
  bindClass<ChannelManager>(domain, "ChannelManager").staticProperty("ChannelName", [] {
    return ChannelManager::ChannelName();
  });
}

// BaseDownloader comes first because the classes below, and those in bindServers, name it as their
// base. What they add here is their own data; CheckUpdate, Download and Loaded are declared once,
// on the base.
void bindDownloaders(script::Domain& domain) {
  bindClass<BaseDownloader>(domain, "BaseDownloader")
      .method("CheckUpdate",
              [](BaseDownloader& d, std::function<void()> callback, std::optional<bool> useCache) {
                // An omitted useCache counts as false, so CheckUpdate(callback) equals
                // CheckUpdate(callback, false). Start-up itself passes true for ServerList and
                // Notice and false for VersionConfig.
                d.CheckUpdate(std::move(callback), useCache.value_or(false));
              },
              {"callback", "useCache"})
      .method("Download", &BaseDownloader::Download)
      .readonlyField("Loaded", &BaseDownloader::Loaded);

  // The fields StartupManager hands on to the other downloaders, read-only so that a script cannot
  // alter them between the fetch and their use. IsInAuditing is a static variable, hence the
  // getter: SpecialMarker may switch it on long after this binding has run, and a value copied
  // here would miss that.
  bindClass<VersionConfig, BaseDownloader>(domain, "VersionConfig")
      .staticProperty("Singleton", [] { return &VersionConfig::Singleton(); })
      .readonlyField("AppVersion", &VersionConfig::AppVersion)
      .readonlyField("IsForceUpdateApp", &VersionConfig::IsForceUpdateApp)
      .readonlyField("AppStoreUpdateApp", &VersionConfig::AppStoreUpdateApp)
      .readonlyField("AppStoreConfig", &VersionConfig::AppStoreConfig)
      .readonlyField("BackResVersion", &VersionConfig::BackResVersion)
      .readonlyField("ForceResVersion", &VersionConfig::ForceResVersion)
      .readonlyField("ForceCheckForceVersion", &VersionConfig::ForceCheckForceVersion)
      .readonlyField("ServerListVersion", &VersionConfig::ServerListVersion)
      .readonlyField("NoticeVersion", &VersionConfig::NoticeVersion)
      .staticProperty("IsInAuditing", [] { return VersionConfig::IsInAuditing; })
      .readonlyField("doMarkCheck", &VersionConfig::doMarkCheck)
      .readonlyField("ForceLanguage", &VersionConfig::ForceLanguage)
      .readonlyField("MultiLanguageList", &VersionConfig::MultiLanguageList)
      .readonlyField("BackDownloadType", &VersionConfig::BackDownloadType)
      .readonlyField("MaintainDesc", &VersionConfig::MaintainDesc)
      .readonlyField("RepairJson", &VersionConfig::RepairJson)
      .readonlyField("CDNPath", &VersionConfig::CDNPath)
      .readonlyField("AppUrlList", &VersionConfig::AppUrlList)
      .readonlyField("BackResUrlList", &VersionConfig::BackResUrlList)
      .readonlyField("ForceResUrlList", &VersionConfig::ForceResUrlList)
      .readonlyField("ServerListUrlList", &VersionConfig::ServerListUrlList)
      .readonlyField("NoticeUrlList", &VersionConfig::NoticeUrlList)
      .readonlyField("LoginUrlList", &VersionConfig::LoginUrlList)
      .readonlyField("MarkUrlList", &VersionConfig::MarkUrlList)
      .readonlyField("ForceDownloadUrlList", &VersionConfig::ForceDownloadUrlList)
      .readonlyField("BackDownloadUrlList", &VersionConfig::BackDownloadUrlList);

  // A singleton apart from VersionConfig, though StartupManager::Start gives both the same
  // ConfigUrlList. Start-up runs CheckUpdate on VersionConfig but not on this one, so a script
  // that wants values from here has to start the check itself and read them in its callback.
  bindClass<VersionConfigChecker, BaseDownloader>(domain, "VersionConfigChecker")
      .staticProperty("Singleton", [] { return &VersionConfigChecker::Singleton(); })
      .readonlyField("AppVersion", &VersionConfigChecker::AppVersion)
      .readonlyField("IsForceUpdateApp", &VersionConfigChecker::IsForceUpdateApp)
      .readonlyField("AppStoreUpdateApp", &VersionConfigChecker::AppStoreUpdateApp)
      .readonlyField("ForceResVersion", &VersionConfigChecker::ForceResVersion)
      .readonlyField("TipForceResInGame", &VersionConfigChecker::TipForceResInGame)
      .readonlyField("IsForceUpdateResInGame", &VersionConfigChecker::IsForceUpdateResInGame)
      .readonlyField("Content", &VersionConfigChecker::Content)
      .readonlyField("Success", &VersionConfigChecker::Success);

  // Has no instance: scripts call CompareVersion on the class itself. The lambda takes both texts
  // by value, so they stay valid for the whole call.
  bindClass<VersionCompare>(domain, "VersionCompare")
      .staticMethod("CompareVersion", [](std::string a, std::string b) { return VersionCompare::CompareVersion(a, b); },
                    {"v1", "v2"});

  // The field auditing is the answer of this one server, while VersionConfig.IsInAuditing is the
  // flag start-up acts on. The second can be true with the first false, so scripts asking about
  // review mode should read VersionConfig. Before a reply, ip and Content are empty and auditing
  // is false.
  bindClass<SpecialMarker, BaseDownloader>(domain, "SpecialMarker")
      .staticProperty("Singleton", [] { return &SpecialMarker::Singleton(); })
      .readonlyField("ip", &SpecialMarker::ip)
      .readonlyField("auditing", &SpecialMarker::auditing)
      .readonlyField("Content", &SpecialMarker::Content);

  // CheckUpdate is bound again with a different signature: the local version comes first and there
  // is no useCache. A script that calls it in the base form, with the callback as first argument,
  // does not match this one.
  bindClass<ForceFileList, BaseDownloader>(domain, "ForceFileList")
      .staticProperty("Singleton", [] { return &ForceFileList::Singleton(); })
      .method("CheckUpdate",
              [](ForceFileList& f, int localVersion, std::function<void()> callback) {
                // StartupManager::updateForce makes the same call with LocalConfig's
                // LocalForceResVersion; a script should pass the version it really holds, not the
                // one it wants.
                f.CheckUpdate(localVersion, std::move(callback));
              },
              {"localVersion", "callback"})
      .method("SetDownloadUrl", &ForceFileList::SetDownloadUrl, {"list"})
      // Each entry as { folder, resName, version, priority, size, md5 }; nil without a list.
      .staticMethod("GetToDownloadLanguageFileList",
                    [](std::string language) -> std::optional<std::vector<ForceFileList::FileEntry>> {
                      // The declared return type keeps two answers apart: nil means there is no
                      // list to look in, an empty table means a list without entries to download.
                      return ForceFileList::GetToDownloadLanguageFileList(language);
                    },
                    {"language"})
      .readonlyField("ForceCheckVersion", &ForceFileList::ForceCheckVersion)
      .field("checkMD5", &ForceFileList::checkMD5);
  // Bound as a value, not as a class: the function above returns a vector of whole entries, unlike
  // the server records further down, which are handed out through shared pointers. The names given
  // here are the keys scripts read, so renaming one breaks them.
  script::bindValue<ForceFileList::FileEntry>(domain, "host.ForceFileList.FileEntry")
      .field("folder", &ForceFileList::FileEntry::folder)
      .field("resName", &ForceFileList::FileEntry::resName)
      .field("version", &ForceFileList::FileEntry::version)
      .field("priority", &ForceFileList::FileEntry::priority)
      .field("size", &ForceFileList::FileEntry::size)
      .field("md5", &ForceFileList::FileEntry::md5);
  // Also makes the entry type reachable through its owner, as ForceFileList.FileEntry. It follows
  // both registrations because it links the two.
  script::nestClass<ForceFileList, ForceFileList::FileEntry>(domain, "FileEntry");

  // downloadType can be written by scripts, and an assignment replaces the value
  // StartupManager::updateApp took from VersionConfig's BackDownloadType. The three DownloadType_
  // constants are wrapped in std::string so that scripts receive ordinary strings to compare it
  // with.
  bindClass<BackFileList, BaseDownloader>(domain, "BackFileList")
      .staticProperty("Singleton", [] { return &BackFileList::Singleton(); })
      .method("GetToDownloadLanguageFileList", &BackFileList::GetToDownloadLanguageFileList, {"language"})
      .method("IsDownloading", &BackFileList::IsDownloading)
      .method("SetDownloadUrl", &BackFileList::SetDownloadUrl, {"list"})
      .method("BeginBackDownload", &BackFileList::BeginBackDownload)
      .method("IsFileListLoaded", &BackFileList::IsFileListLoaded)
      .method("CancelDownload", &BackFileList::CancelDownload)
      .method("isAllLoaded", &BackFileList::isAllLoaded)
      .method("totalSize", &BackFileList::totalSize)
      .method("getLoadedSize", &BackFileList::getLoadedSize)
      .staticProperty("DownloadType_Back", [] { return std::string(BackFileList::DownloadType_Back); })
      .staticProperty("DownloadType_hand", [] { return std::string(BackFileList::DownloadType_hand); })
      .staticProperty("DownloadType_Notice", [] { return std::string(BackFileList::DownloadType_Notice); })
      .field("downloadType", &BackFileList::downloadType);

  // Not a BaseDownloader, so it has no CheckUpdate or Loaded. Its Download takes a language and
  // reports through its own callbacks: one boolean at completion, two 64-bit numbers for progress.
  bindClass<LanguageFileList>(domain, "LanguageFileList")
      .staticProperty("Singleton", [] { return &LanguageFileList::Singleton(); })
      .method("ServerLanguageResSize",
              [](LanguageFileList& l, std::string language, std::optional<bool> includeBackRes) {
                // Defaults to false just as Download does below. Keep the two alike: a script that
                // shows the size and then downloads, leaving the argument out both times, must be
                // talking about the same files.
                return l.ServerLanguageResSize(language, includeBackRes.value_or(false));
              },
              {"language", "includeBackRes"})
      .method("Download",
              [](LanguageFileList& l, std::string language, std::function<void(bool)> onComplete,
                 std::function<void(std::int64_t, std::int64_t)> onProgress, std::optional<bool> includeBackRes) {
                return l.Download(language, std::move(onComplete), std::move(onProgress), includeBackRes.value_or(false));
              },
              {"language", "onComplete", "onProgress", "includeBackRes"});

  // Adds nothing but the singleton; scripts drive it through the base's CheckUpdate, Download and
  // Loaded.
  bindClass<ApplicationUpdater, BaseDownloader>(domain, "ApplicationUpdater")
      .staticProperty("Singleton", [] { return &ApplicationUpdater::Singleton(); });
}

// Records are bound ahead of the class that returns them. Both kinds are read-only for scripts,
// since the host's own lists point to the same objects.
void bindServers(script::Domain& domain) {
  using Server = ServerList::Server;
  using Group = ServerList::ServerGroup;
  // The weight, random, is left out: scripts get a weighted choice from GetRandomServer and do not
  // see the numbers behind it.
  bindClass<Server>(domain, "host.ServerList.Server")
      .readonlyField("id", &Server::id)
      .readonlyField("ip", &Server::ip)
      .readonlyField("port", &Server::port)
      .readonlyField("name", &Server::name)
      .readonlyField("state", &Server::state);
  bindClass<Group>(domain, "host.ServerList.ServerGroup")
      .readonlyField("language", &Group::language)
      .readonlyField("id", &Group::id)
      .readonlyField("name", &Group::name)
      .readonlyField("servers", &Group::servers);
  // CurrentServer is an overloaded pair in C++, so lambdas name the getter and the setter. The
  // getter takes a non-const ServerList because that overload is not const, unlike LastServer.
  // Assigning nil passes an empty ServerPtr, which clears the stored choice. The field curServer
  // itself is not offered, so scripts cannot set it without the preference following.
  bindClass<ServerList, BaseDownloader>(domain, "ServerList")
      .staticProperty("Singleton", [] { return &ServerList::Singleton(); })
      .readonlyField("CloseDesc", &ServerList::CloseDesc)
      .readonlyField("ServerGroups", &ServerList::ServerGroups)
      .readonlyField("Content", &ServerList::Content)
      .property("LastServer", [](const ServerList& s) { return s.LastServer(); })
      .property("CurrentServer", [](ServerList& s) { return s.CurrentServer(); },
                [](ServerList& s, ServerList::ServerPtr server) { s.CurrentServer(std::move(server)); })
      .method("GetServer", &ServerList::GetServer, {"id"})
      .method("GetNewServers", &ServerList::GetNewServers)
      .method("GetServerGroup", &ServerList::GetServerGroup, {"serverId"})
      .method("GetWeekVersion", &ServerList::GetWeekVersion)
      .method("GetRandomServer", &ServerList::GetRandomServer);
  // From here on the records are also found as ServerList.Server and ServerList.ServerGroup,
  // beside the full names they were registered under.
  script::nestClass<ServerList, Server>(domain, "Server");
  script::nestClass<ServerList, Group>(domain, "ServerGroup");

  bindClass<Notice, BaseDownloader>(domain, "Notice")
      .staticProperty("Singleton", [] { return &Notice::Singleton(); })
      .readonlyField("Content", &Notice::Content);

  using Info = HistoryServer::ServerHistoryInfo;
  bindClass<Info>(domain, "host.HistoryServer.ServerHistoryInfo")
      .readonlyField("serverId", &Info::serverId)
      .readonlyField("level", &Info::level)
      .readonlyField("iconId", &Info::iconId);
  // StartupManager::updateApp gives this downloader LoginUrlList but does not start it: the
  // request needs a user name, which scripts supply through StartDownLoad or RestartDownLoad.
  bindClass<HistoryServer, BaseDownloader>(domain, "HistoryServer")
      .staticProperty("Singleton", [] { return &HistoryServer::Singleton(); })
      .method("RestartDownLoad", &HistoryServer::RestartDownLoad, {"userName"})
      .method("StartDownLoad", &HistoryServer::StartDownLoad, {"userName"})
      .method("GetHistoryServerList", &HistoryServer::GetHistoryServerList)
      .method("GetHistoryInfoById", &HistoryServer::GetHistoryInfoById, {"serverId"});
  script::nestClass<HistoryServer, Info>(domain, "ServerHistoryInfo");

  // Read when asked for, not copied at bind time. StartupManager::startEnd falls back to this same
  // language when the chosen one has no resources.
  bindClass<LanguageConfig>(domain, "LanguageConfig").staticProperty("DefaultLanguage", [] {
    return LanguageConfig::DefaultLanguage;
  });
}

}  // namespace

void bindStartup(script::Domain& domain) {
  bindLocalConfig(domain);
  // Must stay ahead of bindServers, whose ServerList, Notice and HistoryServer name the
  // BaseDownloader registered here.
  bindDownloaders(domain);
  bindServers(domain);
}

}  // namespace harbor
