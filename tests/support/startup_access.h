#pragma once
// Test access to the start-up holders' private state: each reset puts a holder back to its
// state at process start, so every test begins from a fresh run. Include in tests only.

#include "startup/application_updater.h"
#include "startup/back_file_list.h"
#include "startup/channel_manager.h"
#include "startup/history_server.h"
#include "startup/language_config.h"
#include "startup/local_config.h"
#include "startup/notice.h"
#include "startup/server_list.h"
#include "startup/special_marker.h"
#include "startup/version_config.h"
#include "startup/version_config_checker.h"

namespace harbor {

struct ChannelManagerTestAccess {
  static void reset() { ChannelManager::reset(); }
};
struct LocalConfigTestAccess {
  static void reset() { LocalConfig::reset(); }
  static const std::string& profileName(const LocalConfig& c) { return c.m_profileName; }
};
struct VersionConfigTestAccess {
  static void reset() { VersionConfig::reset(); }
  static bool apply(const engine::JsonNode& doc) { return VersionConfig::Singleton().apply(doc); }
};
struct VersionConfigCheckerTestAccess {
  static void reset() { VersionConfigChecker::reset(); }
};
struct SpecialMarkerTestAccess {
  static void reset() { SpecialMarker::reset(); }
};
struct LanguageConfigTestAccess {
  static void reset() { LanguageConfig::reset(); }
};

struct ServerListTestAccess {
  static void reset() { ServerList::reset(); }
};
struct NoticeTestAccess {
  static void reset() { Notice::reset(); }
};
struct HistoryServerTestAccess {
  static void reset() { HistoryServer::reset(); }
};
struct ApplicationUpdaterTestAccess {
  static void reset() { ApplicationUpdater::reset(); }
};
struct BackFileListTestAccess {
  static void reset() { BackFileList::reset(); }
};

namespace test {
// Every start-up holder back to its state at process start.
inline void ResetStartup() {
  ChannelManagerTestAccess::reset();
  LocalConfigTestAccess::reset();
  VersionConfigTestAccess::reset();
  VersionConfigCheckerTestAccess::reset();
  SpecialMarkerTestAccess::reset();
  LanguageConfigTestAccess::reset();
}
}  // namespace test

}  // namespace harbor
