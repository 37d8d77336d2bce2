#pragma once
// ServerList: the game servers the login screen shows (groups of servers, the player's last
// server, a weighted random choice for new players), fetched from the update server. Every
// result, failed or not, is announced on GED::ED() as ServerListLoaded (no data); a round in
// which every address failed is retried 3 s later for as long as it fails, announcing the
// previous content each time (callers rely on that). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "startup/base_downloader.h"

namespace harbor {

class ServerList : public BaseDownloader {
 public:
  struct Server {
    std::int32_t id = 0;
    std::string ip;
    std::int32_t port = 0;
    std::string name;
    std::int32_t random = 0;  // weight of the random choice
    std::int32_t state = 0;   // 2 marks a new server
  };
  struct ServerGroup {
    std::int32_t id = 0;
    std::string name;
    std::string language;
    std::vector<std::shared_ptr<Server>> servers;
  };
  using ServerPtr = std::shared_ptr<Server>;

  // The player preference holding the id of the last chosen server (its spelling is stored).
  static constexpr const char* Last_Server_Key = "Last_Server_key";

  static ServerList& Singleton();

  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;

  // The server whose id is stored, none when nothing is stored or the id is unknown.
  ServerPtr LastServer() const;
  // curServer when set; else the stored server, else a random one.
  ServerPtr CurrentServer();
  // Sets curServer and stores its id; none logs an error and deletes the preference.
  void CurrentServer(ServerPtr value);
  ServerPtr GetServer(std::int32_t id) const;
  std::shared_ptr<ServerGroup> GetServerGroup(std::int32_t serverId) const;
  std::vector<ServerPtr> GetNewServers() const;
  ServerPtr GetWeekVersion() const;
  ServerPtr GetRandomServer() const;

  std::string CloseDesc;
  std::vector<std::shared_ptr<ServerGroup>> ServerGroups;
  std::string Content;
  ServerPtr curServer;

  // The random source: a uniform integer in [0, n) (tests fix it).
  static inline std::function<int(int n)> randomBelow;

 private:
  friend struct ServerListTestAccess;
  ServerList();
  // Back to the state at process start (tests).
  static void reset();
  // False (nothing changed) when text is not a server-list document.
  bool parse(const std::string& text);
};

}  // namespace harbor
