/*
 * Asks one server for this device's review mark and turns the reply into
 * VersionConfig::IsInAuditing. StartupManager starts the request and counts its callback, so
 * onLoadCmp sets the flag before calling back, and updateForce reads it afterwards.
 */
#include "startup/special_marker.h"

#include "core/debuger.h"
#include "platform/engine/system_language.h"
#include "startup/channel_manager.h"
#include "startup/json_read.h"
#include "startup/single_instance.h"
#include "startup/text_format.h"
#include "startup/url_path.h"
#include "startup/version_config.h"

namespace harbor {
namespace {

// The system's texts; the logs rely on them word for word.
constexpr const char* kReply = "SpecialMarker--------->>";
constexpr const char* kMarked = "SpecialMarker 标记成功";
constexpr const char* kParseFailed = "SpecialMarker 解析json失败>";
constexpr const char* kFetchFailed = "SpecialMarker 失败>";

}  // namespace

SpecialMarker::SpecialMarker() : BaseDownloader("SpecialMarker") {}

SpecialMarker& SpecialMarker::Singleton() { return SingleInstance<SpecialMarker>::get(); }

void SpecialMarker::reset() { SingleInstance<SpecialMarker>::drop(); }

std::string SpecialMarker::getDownloadUrl() {
  return FormatText(getOrgUrl(),
                    {ChannelManager::Channel(), EncodeUrlPath(engine::Device::uniqueIdentifier())});
}

void SpecialMarker::Download() {
  WWWLoader::Singleton().Download(getDownloadUrl(), completeHandler(), updateHandler(), "", loadCache);
}

void SpecialMarker::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  // The base handler runs first because Loaded is read right after it; until Loaded is true the
  // reply is not parsed and mCallback is not called.
  BaseDownloader::onLoadCmp(path, success, bytes);
  if (!Loaded) return;
  if (bytes && success) {
    Content.assign(bytes->begin(), bytes->end());
    Debuger::Log(kReply, path, Content);
    engine::JsonNode doc = json_read::Parse(Content);
    if (doc.isObject()) {
      ip = json_read::Text(doc, "ip");
      auditing = json_read::Bool(doc, "auditing");
      if (auditing) {
        Debuger::Err(kMarked);
        // Set to true here but not back to false, so a negative reply leaves a review mode
        // switched on elsewhere in force.
        VersionConfig::IsInAuditing = true;
      }
    } else {
      Debuger::Err(kParseFailed + path);
    }
  } else {
    Debuger::Err(kFetchFailed + path);
  }
  // Reached from the failure branches too: endBaseCheck waits for two callbacks when the mark is
  // asked for.
  if (mCallback) mCallback();
}

}  // namespace harbor
