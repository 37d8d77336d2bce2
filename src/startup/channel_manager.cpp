#include "startup/channel_manager.h"

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/packaged_resources.h"
#include "startup/json_read.h"
#include "startup/version_config.h"

namespace harbor {
namespace {

// The system's texts; the logs rely on them word for word.
constexpr const char* kMissingText = "加载Channel配置失败";

}  // namespace

void ChannelManager::Init() {
  auto text = engine::PackagedResources::LoadText("channel");
  if (!text) {
    engine::ConsoleLog::error(kMissingText);
    return;
  }
  engine::JsonNode doc = json_read::Parse(*text);
  if (!doc.isObject()) return;
  json = std::move(doc);
  const engine::JsonNode* current = json.find("current");
  if (!current) return;
  curChannelName = current->asString();
  if (const engine::JsonNode* id = json.find(curChannelName)) curChannel = id->asString();
  // Start-up reads the channel before the version configuration, so a review mode that this
  // run learns later leaves the id as it is; callers rely on that.
  if (VersionConfig::IsInAuditing) curChannel = "-100";
  Debuger::Log("curChannel->" + curChannelName + ":" + curChannel);
}

void ChannelManager::reset() {
  json = engine::JsonNode();
  curChannel = "-1";
  curChannelName = "editor";
}

}  // namespace harbor
