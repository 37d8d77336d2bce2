#pragma once
// The start-up and update road offered to scripts: LocalConfig, ChannelManager, the update-server
// downloaders (BaseDownloader and VersionConfig, VersionConfigChecker, SpecialMarker,
// ForceFileList, ServerList with its records, Notice, HistoryServer with its record),
// VersionCompare and LanguageConfig under `host.*`. Called once per domain on the main thread,
// after the JSON nodes are bound (tree-valued fields reach scripts as engine.JsonNode copies).

#include "platform/script/domain.h"

namespace harbor {

void bindStartup(script::Domain& domain);

}  // namespace harbor
