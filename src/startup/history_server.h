#pragma once
// HistoryServer: the servers on which the player's account has roles, fetched from the login
// server with the user name in the address. Each result is announced on GED::ED() as
// LoginHistory (no data). Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "startup/base_downloader.h"

namespace harbor {

class HistoryServer : public BaseDownloader {
 public:
  struct ServerHistoryInfo {
    std::string roleName;
    std::int32_t serverId = 0;
    std::int32_t level = 0;
    std::int32_t iconId = 0;
    std::int64_t login_time = 0;  // the document's number, truncated
  };
  using InfoPtr = std::shared_ptr<ServerHistoryInfo>;

  static HistoryServer& Singleton();

  // Fetches the history of userName (percent-encoded into the address template's {0}),
  // unless the last fetch ended with the same address.
  void StartDownLoad(const std::string& userName);
  // The same, even when the address was fetched already.
  void RestartDownLoad(const std::string& userName);
  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;

  InfoPtr GetHistoryInfoById(std::int32_t serverId) const;
  // Most recent login first; none when there is no history.
  std::optional<std::vector<InfoPtr>> GetHistoryServerList();

  std::string downLoadPath;
  std::string Content;
  std::optional<std::map<std::int32_t, InfoPtr>> serverHistoriesDic;
  std::vector<InfoPtr> sortServerHistoryList;

 private:
  friend struct HistoryServerTestAccess;
  HistoryServer();
  // Back to the state at process start (tests).
  static void reset();
  std::string addressFor(const std::string& userName);
  void begin(const std::string& address);
  bool parse(const std::string& text);

  std::string m_userName;
};

}  // namespace harbor
