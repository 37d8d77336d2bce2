/*
 * Downloads the list of game servers, parses it into groups and answers which server to use. A
 * finished download goes through onLoadCmp to parse, which replaces the groups only when the
 * document is readable, and the outcome is then announced. The current server is the one set
 * explicitly, else the last one stored in the preferences, else a weighted random pick.
 */
#include "startup/server_list.h"

#include <random>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "core/logger.h"
#include "platform/engine/prefs.h"
#include "resources/path_util.h"
#include "startup/json_read.h"

namespace harbor {
namespace {

// Log lines the scripts' logs are read for, word for word.
constexpr const char* kRetryLine = "服务器列表下载失败，重新下载 3秒";
constexpr const char* kSetNull = "当前服务器被设置为空";
constexpr const char* kNoGroups = "server groups is null";
constexpr const char* kWeekVersion = "周版本";
// Marks "nothing stored" in the preferences, so a server with this very id could not be
// remembered.
constexpr int kNoStoredServer = -123456;
constexpr float kRetryDelay = 3.0f;

int defaultRandomBelow(int n) {
  static std::mt19937 engine{std::random_device{}()};
  // The distribution includes both ends, hence n - 1; n must be at least 1.
  return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

// Returns an index from 0 to n - 1. A replaced randomBelow may return anything, so values outside
// that range become 0.
int drawBelow(int n) {
  if (n <= 1) return 0;
  const int r = ServerList::randomBelow ? ServerList::randomBelow(n) : defaultRandomBelow(n);
  return r < 0 || r >= n ? 0 : r;
}

}  // namespace

ServerList& ServerList::Singleton() {
  static ServerList instance;
  return instance;
}

ServerList::ServerList() : BaseDownloader("ServerList") {}

void ServerList::reset() {
  ServerList& s = Singleton();
  s.Reset(0);
  s.Loaded = false;
  s.mCallback = nullptr;
  s.loadCache = false;
  s.CloseDesc.clear();
  s.ServerGroups.clear();
  s.Content.clear();
  s.curServer.reset();
  randomBelow = nullptr;
}

void ServerList::Download() {
  // The server list goes to the front of the web loader's queue.
  WWWLoader::Singleton().Download(getDownloadUrl(), completeHandler(), updateHandler(), std::to_string(mVersion),
                                  loadCache, 1);
}

void ServerList::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  BaseDownloader::onLoadCmp(path, success, bytes);
  // Until the base class reports the round as loaded, nothing is stored, retried or announced.
  if (!Loaded) return;
  if (bytes && success) {
    const std::string text(bytes->begin(), bytes->end());
    if (parse(text)) {
      Content = text;
    } else {
      // A reply that is no server list keeps what was shown before.
      Debuger::Err("Failed to read the server list from '" + path + "': it is not a server-list document.");
    }
  } else {
    // Only a failed download is tried again, and only while a coroutine manager exists to time the
    // delay.
    Debuger::Err(kRetryLine);
    if (CoroutineManager* scheduler = CoroutineManager::Singleton.get())
      scheduler->delayedCall(kRetryDelay, [] { ServerList::Singleton().ReDownload(); });
  }
  // Reached after a good list, an unreadable one and a failed download alike, so listeners cannot
  // take it as a sign of success.
  announce(BaseEventID::ServerListLoaded);
}

bool ServerList::parse(const std::string& text) {
  const engine::JsonNode doc = json_read::Parse(text);
  if (!doc.isObject()) return false;
  // Groups are collected here and moved into ServerGroups at the end, so a document that is no
  // object leaves the old list untouched. An object without a "servers" array is accepted and
  // gives an empty list.
  std::vector<std::shared_ptr<ServerGroup>> groups;
  const engine::JsonNode& list = doc.get("servers");
  for (const engine::JsonNode& g : list.isArray() ? list.children() : std::vector<engine::JsonNode>{}) {
    auto group = std::make_shared<ServerGroup>();
    group->id = json_read::Int(g, "groupId");
    group->name = json_read::Text(g, "groupName");
    group->language = json_read::Text(g, "language");
    const engine::JsonNode& servers = g.get("servers");
    if (servers.isArray()) {
      for (const engine::JsonNode& s : servers.children()) {
        auto server = std::make_shared<Server>();
        server->id = json_read::Int(s, "id");
        server->ip = json_read::Text(s, "ip");
        server->port = json_read::Int(s, "port");
        server->name = json_read::Text(s, "name");
        server->random = json_read::Int(s, "random");
        server->state = json_read::Int(s, "state");
        group->servers.push_back(std::move(server));
      }
    }
    groups.push_back(std::move(group));
  }
  CloseDesc = json_read::Text(doc, "closeDesc");
  ServerGroups = std::move(groups);
  return true;
}

ServerList::ServerPtr ServerList::LastServer() const {
  const int id = engine::Prefs::getInt(Last_Server_Key, kNoStoredServer);
  if (id == kNoStoredServer) return nullptr;
  // Also null when the remembered server is not in the present list.
  return GetServer(id);
}

ServerList::ServerPtr ServerList::CurrentServer() {
  if (curServer) return curServer;
  if (ServerPtr last = LastServer()) return last;
  // The pick is not kept in curServer, so the next call may return a different server.
  return GetRandomServer();
}

// Stores the choice for later starts; null forgets it, after which the getter falls back to a
// random pick.
void ServerList::CurrentServer(ServerPtr value) {
  curServer = std::move(value);
  if (curServer) {
    engine::Prefs::setInt(Last_Server_Key, curServer->id);
  } else {
    Debuger::Err(kSetNull);
    engine::Prefs::deleteKey(Last_Server_Key);
  }
  engine::Prefs::save();
}

ServerList::ServerPtr ServerList::GetServer(std::int32_t id) const {
  for (const auto& group : ServerGroups)
    for (const auto& server : group->servers)
      if (server->id == id) return server;
  return nullptr;
}

std::shared_ptr<ServerList::ServerGroup> ServerList::GetServerGroup(std::int32_t serverId) const {
  for (const auto& group : ServerGroups)
    for (const auto& server : group->servers)
      if (server->id == serverId) return group;
  return nullptr;
}

std::vector<ServerList::ServerPtr> ServerList::GetNewServers() const {
  std::vector<ServerPtr> out;
  for (const auto& group : ServerGroups)
    for (const auto& server : group->servers)
      if (server->state == 2) out.push_back(server);
  return out;
}

// Returns the first server, in list order, whose name contains the marker text, or null when there
// is none.
ServerList::ServerPtr ServerList::GetWeekVersion() const {
  if (ServerGroups.empty()) {
    Logger::log(kNoGroups);
    return nullptr;
  }
  for (const auto& group : ServerGroups)
    for (const auto& server : group->servers)
      if (server->name.find(kWeekVersion) != std::string::npos) return server;
  return nullptr;
}

ServerList::ServerPtr ServerList::GetRandomServer() const {
  if (ServerGroups.empty()) return nullptr;
  std::vector<ServerPtr> candidates;
  long long sum = 0;
  for (const auto& group : ServerGroups) {
    // First choice are the groups in the player's resource language; their weights are summed
    // along the way.
    if (group->language != PathUtil::resLanguage) continue;
    for (const auto& server : group->servers) {
      candidates.push_back(server);
      sum += server->random;
    }
  }
  // No server in that language: every group takes part instead. The sum is still 0 here, because
  // it grows only together with the candidates.
  if (candidates.empty()) {
    for (const auto& group : ServerGroups)
      for (const auto& server : group->servers) {
        candidates.push_back(server);
        sum += server->random;
      }
  }
  if (candidates.empty()) return nullptr;
  // Without any positive total weight each candidate is equally likely.
  if (sum < 1) return candidates[static_cast<size_t>(drawBelow(static_cast<int>(candidates.size())))];
  // Weights summed in 64 bits; a draw beyond what an int holds is taken modulo the sum.
  long long r = sum > INT32_MAX ? static_cast<long long>(drawBelow(INT32_MAX)) % sum : drawBelow(static_cast<int>(sum));
  // Walks the weights until the draw is used up. With weights 1, 3 and 0 the sum is 4; a draw of 2
  // becomes 1 after the first server and -2 after the second, which is returned. A server of
  // weight 0 is never picked here, since it leaves r unchanged.
  for (const auto& server : candidates) {
    r -= server->random;
    if (r < 0) return server;
  }
  const auto& first = ServerGroups.front();
  return first->servers.empty() ? nullptr : first->servers.front();
}

}  // namespace harbor
