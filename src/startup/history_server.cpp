#include "startup/history_server.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/debuger.h"
#include "startup/json_read.h"
#include "startup/text_format.h"
#include "startup/url_path.h"

namespace harbor {
namespace {

// Log lines the scripts' logs are read for, word for word.
constexpr const char* kRestartLine = "--------------->>>开始拉取历史区服";
constexpr const char* kResultLine = "--------->> 历史记录拉取结果";
constexpr const char* kFailed = "历史区服记录获取失败!";

// A number's text as a 64-bit integer: an integer literal exactly, anything else truncated
// from its value and clamped; NaN and text that is no number read 0.
std::int64_t truncatedLong(const engine::JsonNode& node) {
  const std::string& text = node.text();
  std::int64_t exact = 0;
  const char* end = text.data() + text.size();
  if (auto [p, ec] = std::from_chars(text.data(), end, exact); ec == std::errc() && p == end) return exact;
  const double value = node.asDouble();
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

HistoryServer& HistoryServer::Singleton() {
  static HistoryServer instance;
  return instance;
}

HistoryServer::HistoryServer() : BaseDownloader("HistoryServer") {}

void HistoryServer::reset() {
  HistoryServer& h = Singleton();
  h.Reset(0);
  h.Loaded = false;
  h.mCallback = nullptr;
  h.loadCache = false;
  h.downLoadPath.clear();
  h.Content.clear();
  h.serverHistoriesDic.reset();
  h.sortServerHistoryList.clear();
  h.m_userName.clear();
}

// The user name is encoded, then substituted in one pass: its braces cannot act as
// placeholders, and the formatted address is not encoded again.
std::string HistoryServer::addressFor(const std::string& userName) {
  return FormatText(getOrgUrl(), {EncodeUrlPath(userName)});
}

void HistoryServer::begin(const std::string& address) {
  downLoadPath = address;
  serverHistoriesDic.reset();
  sortServerHistoryList.clear();
  Download();
}

void HistoryServer::StartDownLoad(const std::string& userName) {
  m_userName = userName;
  const std::string address = addressFor(userName);
  if (Loaded && address == downLoadPath) return;
  begin(address);
}

void HistoryServer::RestartDownLoad(const std::string& userName) {
  m_userName = userName;
  const std::string address = addressFor(userName);
  begin(address);
  Debuger::Log(kRestartLine, address);
}

void HistoryServer::Download() {
  Loaded = false;
  // "?-1": the history's version is -1, so the address always carries that suffix.
  WWWLoader::Singleton().Download(downLoadPath, completeHandler(), updateHandler(), std::to_string(mVersion), loadCache);
}

void HistoryServer::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  const bool fetched = bytes && success;
  if (!fetched && !AllUrlTried()) {
    // The next address, with the same user name.
    downLoadPath = addressFor(m_userName);
    Download();
    return;
  }
  Loaded = true;
  if (fetched) {
    const std::string text(bytes->begin(), bytes->end());
    Debuger::Log(kResultLine, path, text);
    if (parse(text))
      Content = text;
    else
      Debuger::Err("Failed to read the server history from '" + path + "': it is not a list of servers.");
  } else {
    Debuger::Err(kFailed);
  }
  announce(BaseEventID::LoginHistory);
}

bool HistoryServer::parse(const std::string& text) {
  const engine::JsonNode doc = json_read::Parse(text);
  if (!doc.isArray()) return false;
  std::map<std::int32_t, InfoPtr> table;
  for (const engine::JsonNode& e : doc.children()) {
    auto info = std::make_shared<ServerHistoryInfo>();
    info->roleName = json_read::Text(e, "role_name");
    info->serverId = json_read::Int(e, "server_id");
    info->level = json_read::Int(e, "level");
    info->iconId = json_read::Int(e, "icon");
    info->login_time = truncatedLong(e.get("login_time"));
    table[info->serverId] = std::move(info);  // a later element replaces an earlier one
  }
  serverHistoriesDic = std::move(table);
  sortServerHistoryList.clear();
  return true;
}

HistoryServer::InfoPtr HistoryServer::GetHistoryInfoById(std::int32_t serverId) const {
  if (!serverHistoriesDic) return nullptr;
  auto it = serverHistoriesDic->find(serverId);
  return it == serverHistoriesDic->end() ? nullptr : it->second;
}

std::optional<std::vector<HistoryServer::InfoPtr>> HistoryServer::GetHistoryServerList() {
  if (!serverHistoriesDic || serverHistoriesDic->empty()) return std::nullopt;
  if (sortServerHistoryList.empty()) {
    for (const auto& [id, info] : *serverHistoriesDic) sortServerHistoryList.push_back(info);
    std::stable_sort(sortServerHistoryList.begin(), sortServerHistoryList.end(),
                     [](const InfoPtr& a, const InfoPtr& b) { return a->login_time > b->login_time; });
  }
  return sortServerHistoryList;
}

}  // namespace harbor
