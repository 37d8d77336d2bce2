#include "startup/game_launcher.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/md5.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/stored_tree.h"
#include "platform/engine/world.h"
#include "resources/ab_manager.h"
#include "resources/abc_manager.h"
#include "resources/path_util.h"
#include "startup/startup_manager.h"

namespace harbor {

namespace fs = std::filesystem;

namespace {

std::string seconds() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(engine::Time::realtimeSinceStartup()));
  return buf;
}

bool sameHex(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Drops the forced copy of the pack and its force.conf record: the next forced update fetches both.
void dropForcedPack(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  const std::string name = PathUtil::DllScriptBundleName;
  if (auto tree = engine::StoredTree::Load(PathUtil::ForceFileListOutPath); tree && tree->isObject()) {
    if (tree->remove(name)) engine::StoredTree::Save(*tree, PathUtil::ForceFileListOutPath);
  }
  ABManager::Singleton().UpdateForceFile();
}

// The pack's bytes, or nullopt with *error.
std::optional<std::string> packBytes(std::string* error) {
  if (const auto& dll = AbcManager::Singleton().GetDll()) return dll;
  const std::string forced = PathUtil::GetForceABPath(PathUtil::DllScriptBundleName);
  std::error_code ec;
  const bool fromForced = fs::is_regular_file(forced, ec);
  auto bytes = PathUtil::LoadBytes(PathUtil::DllScriptBundleName);
  if (!bytes) {
    *error = std::string("no script pack: ") + PathUtil::DllScriptBundleName;
    return std::nullopt;
  }
  if (fromForced) {
    const engine::JsonNode* record = ABManager::Singleton().FindForceRecord(PathUtil::DllScriptBundleName);
    const std::string expected = record ? record->get("md5").asString() : std::string();
    const std::string actual = engine::Md5::hexUpper(*bytes);
    if (!sameHex(expected, actual)) {
      dropForcedPack(forced);
      *error = std::string("script pack ") + PathUtil::DllScriptBundleName + " does not match its record (md5 " + actual +
               ", recorded " + (expected.empty() ? std::string("none") : expected) +
               "); dropped, the next start fetches it again";
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

// The hand-over: one step, then done.
class HandOverTask final : public engine::RoutineBody {
 public:
  explicit HandOverTask(GameLauncher& launcher) : m_launcher(&launcher) {}
  bool step() override {
    if (m_done) return false;
    m_done = true;
    if (auto* launcher = m_launcher.get()) launcher->handOver();
    return true;
  }
  const engine::Wait& current() const override { return m_wait; }
  bool canContinue() const override { return !m_done; }

 private:
  engine::Ref<GameLauncher> m_launcher;
  engine::Wait m_wait;
  bool m_done = false;
};

void GameLauncher::awake() {
  engine::ConsoleLog::info(seconds() + ">GameLaucher.awake>" + std::to_string(CompatibleFlag));
  Debuger::Enabled(true);
  initManager();
  if (debugMode) {
    launchGame();
  } else {
    updateRes();
  }
  engine::Screen::setSleepTimeout(engine::Screen::kNeverSleep);
  Debuger::Log("GameLaucher.awake.end");
}

void GameLauncher::initManager() { sceneObject().addComponent<CoroutineManager>(); }

void GameLauncher::updateRes() {
  engine::Ref<GameLauncher> self(this);
  StartupManager::Singleton().Start([self] {
    if (auto* launcher = self.get()) launcher->launchGame();
  });
}

void GameLauncher::launchGame() { startRoutine(launchIL2CPP()); }

std::shared_ptr<engine::RoutineBody> GameLauncher::launchIL2CPP() { return std::make_shared<HandOverTask>(*this); }

void GameLauncher::fail(const std::string& error) {
  handOverError = error;
  Debuger::Err("launchIL2CPP failed: " + error);
  throw std::runtime_error(error);
}

void GameLauncher::handOver() {
  engine::ConsoleLog::info("launchIL2CPP>" + seconds());
  std::string error;
  auto bytes = packBytes(&error);
  if (!bytes) fail(error);
  if (!Host) fail("no script host installed");
  const double began = engine::Time::realtimeSinceStartup();
  if (!Host->CreateDomain(*bytes, &error)) fail(error);
  if (!Host->Bind(&error)) fail(error);
  char took[64];
  std::snprintf(took, sizeof took, "%g", engine::Time::realtimeSinceStartup() - began);
  engine::ConsoleLog::info(std::string("launchIL2CPP domain and Bind took ") + took + "s");
  if (!Host->InvokeInitialize(sceneObject(), debugMode, &error)) fail(error);
  handedOver = true;
}

}  // namespace harbor
