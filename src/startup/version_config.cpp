/*
 * Fetches the version configuration and spreads it over the members of VersionConfig. Download
 * starts the request and onLoadCmp takes the result: a usable reply goes through apply and then to
 * the completion callback, a failed transfer is retried up to kAutoRetries times, and after that,
 * or on a reply that cannot be used, the player is asked. apply also changes state outside the
 * object, namely PathUtil::ByteCode and the logging switch.
 */
#include "startup/version_config.h"

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "resources/path_util.h"
#include "startup/channel_manager.h"
#include "startup/json_read.h"
#include "startup/local_config.h"
#include "startup/single_instance.h"
#include "startup/startup_tip.h"
#include "startup/text_format.h"

namespace harbor {
namespace {

// The system's texts; the logs rely on them word for word.
constexpr const char* kClassName = "VersionConfig";
constexpr const char* kUnparsable = "解析失败文件";
constexpr const char* kNetworkError = "网络错误:";
constexpr const char* kAutoRetry = "失败后自动从新下载>";
constexpr const char* kRedacted = "***";

std::string redacted(engine::JsonNode doc, std::size_t length) {
  // A reply that is not an object has no codeKey member to mask, so only its length goes into the
  // log.
  if (!doc.isObject()) return "<" + std::to_string(length) + " bytes, not an object>";
  if (doc.contains("codeKey")) doc.set("codeKey", kRedacted);
  return doc.dump();
}

}  // namespace

VersionConfig::VersionConfig() : BaseDownloader(kClassName) {}

VersionConfig& VersionConfig::Singleton() { return SingleInstance<VersionConfig>::get(); }

// IsInAuditing is set back by hand because apply only ever turns it on and dropping the instance
// does not touch a static.
void VersionConfig::reset() {
  SingleInstance<VersionConfig>::drop();
  IsInAuditing = false;
}

std::string VersionConfig::RedactedForLog(std::string_view text) {
  return redacted(json_read::Parse(text), text.size());
}

void VersionConfig::Download() {
  std::string url = getDownloadUrl();
  StartupTip::Singleton().TipProgress(kClassName, 0, 0, true);
  engine::ConsoleLog::info("开始下载：url=" + url);
  WWWLoader::Singleton().Download(url, completeHandler(), updateHandler(), std::to_string(LocalTicks()),
                                  loadCache);
}

void VersionConfig::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  engine::ConsoleLog::info("VersionConfig onLoadCmp path=" + path +
                           ",success=" + (success ? "True" : "False"));
  BaseDownloader::onLoadCmp(path, success, bytes);
  // Loaded is read only after the base handler has run; while it is unset neither the callback nor
  // a retry follows.
  if (!Loaded) return;
  // Both lambdas capture nothing and look the instance up when run, so an answer given late does
  // not hold a pointer to a dropped one. The empty no makes closing the pop-up quit.
  auto noNetwork = [] {
    StartupTip::Singleton().TipNoNetwork(
        kClassName, [] { VersionConfig::Singleton().ReDownload(); }, nullptr);
  };
  if (success && bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    engine::JsonNode doc = json_read::Parse(text);
    Debuger::Log(redacted(doc, text.size()));
    // Kept: a reply that is no configuration asks the player instead of trying the next
    // address; callers rely on it.
    if (!apply(doc)) {
      Debuger::Log(kUnparsable, className());
      noNetwork();
      return;
    }
    if (mCallback) mCallback();
    return;
  }
  Debuger::Err(kNetworkError + className());
  if (failedTimes < kAutoRetries) {
    ++failedTimes;
    Debuger::Log(kAutoRetry, failedTimes);
    ReDownload();
  } else {
    // The counter goes back to 0 before the player is asked, so confirming starts a full new round
    // of automatic retries.
    failedTimes = 0;
    noNetwork();
  }
}

bool VersionConfig::apply(const engine::JsonNode& doc) {
  using namespace json_read;
  // Checked before anything is assigned, so a refused document leaves the earlier values in place.
  if (!doc.isObject() || !doc.contains("app")) return false;
  const LocalConfig& local = LocalConfig::Singleton();
  AppVersion = Int(doc, "app");
  IsForceUpdateApp = Bool(doc, "forceApp");
  AppStoreConfig = Text(doc, "appStore");
  // The same member as a flag, or as a store page to open.
  AppStoreUpdateApp = FlagOrWebPage(doc, "appStore");
  BackDownloadType = Text(doc, "backDownloadType");
  ServerListVersion = Int(doc, "serverList");
  ForceResVersion = Int(doc, "forceRes");
  ForceCheckForceVersion = Int(doc, "forceCheckForce");
  BackResVersion = Int(doc, "backRes");
  NoticeVersion = Int(doc, "notice");
  if (Bool(doc, "auditing")) IsInAuditing = true;
  doMarkCheck = Bool(doc, "markCheck");
  if (Bool(doc, "log")) Debuger::SetWorking();
  ForceLanguage = Text(doc, "language");
  const engine::JsonNode* languages = doc.find("multiLanguage");
  MultiLanguageList = languages ? *languages : engine::JsonNode();
  MaintainDesc = Text(doc, "maintain");
  const engine::JsonNode& repair = doc.get("repair");
  RepairJson = repair.isObject() ? repair : engine::JsonNode();
  const engine::JsonNode& gsIDs = doc.get("gsIDs");
  if (gsIDs.isArray()) {
    for (const auto& id : gsIDs.children())
      if (id.isScalar() && id.text() == local.BuildID) IsInAuditing = true;
  }
  std::string codeKey = Text(doc, "codeKey");
  if (!codeKey.empty()) PathUtil::ByteCode = std::move(codeKey);
  std::string cdnUrl = Text(doc, "cdnUrl");
  // An "https" address also starts with "http", so both count as complete; anything else is
  // appended to what GetChannelUrl(0) gives, which stands alone when cdnUrl is empty.
  CDNPath = cdnUrl.rfind("http", 0) == 0 ? cdnUrl : local.GetChannelUrl(0) + cdnUrl;
  // Kept: a missing address key reads "" and expands to the bare prefixes; callers rely on it.
  local.MakeUrlList(Text(doc, "appUrl"), AppUrlList);
  local.MakeUrlList(Text(doc, "backResUrl"), BackResUrlList);
  local.MakeUrlList(Text(doc, "forceResUrl"), ForceResUrlList);
  local.MakeUrlList(Text(doc, "backDownloadUrl"), BackDownloadUrlList);
  local.MakeUrlList(Text(doc, "forceDownloadUrl"), ForceDownloadUrlList);
  local.MakeUrlList(Text(doc, "serverListUrl"), ServerListUrlList);
  local.MakeUrlList(Text(doc, "noticeUrl"), NoticeUrlList);
  local.MakeLoginUrlList(Text(doc, "loginUrl"), LoginUrlList);
  local.MakeLoginUrlList(Text(doc, "markUrl"), MarkUrlList);
  const std::string& channel = ChannelManager::Channel();
  // In these two lists {0} becomes the channel and {1} ConfigTag; a "{{0}}" comes out of this call
  // as "{0}", ready for a later FormatText call.
  for (auto* list : {&ForceDownloadUrlList, &BackDownloadUrlList})
    for (auto& url : *list) url = FormatText(url, {channel, local.ConfigTag});
  return true;
}

}  // namespace harbor
