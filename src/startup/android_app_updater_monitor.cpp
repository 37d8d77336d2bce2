#include "startup/android_app_updater_monitor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/debuger.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "startup/application_updater.h"
#include "startup/startup_tip.h"

namespace harbor {
namespace {

constexpr const char* kProgressSeg = "ApplicationUpdater";
constexpr const char* kFailed = "app没有下载成功，请检查网络连接\n";

struct Sizes {
  double done = 0;
  std::int64_t total = 0;
};

// "<done>+<total>": done a decimal number, total a decimal integer above 0.
std::optional<Sizes> parseSizes(std::string_view value) {
  const auto plus = value.find('+');
  if (plus == std::string_view::npos) return std::nullopt;
  const std::string_view doneText = value.substr(0, plus), totalText = value.substr(plus + 1);
  Sizes s;
  auto d = std::from_chars(doneText.data(), doneText.data() + doneText.size(), s.done);
  auto t = std::from_chars(totalText.data(), totalText.data() + totalText.size(), s.total);
  if (doneText.empty() || d.ec != std::errc() || d.ptr != doneText.data() + doneText.size()) return std::nullopt;
  if (totalText.empty() || t.ec != std::errc() || t.ptr != totalText.data() + totalText.size()) return std::nullopt;
  if (s.total <= 0 || !std::isfinite(s.done)) return std::nullopt;
  return s;
}

}  // namespace

AndroidAppUpdaterMonitor* AndroidAppUpdaterMonitor::GetInstance() {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (engine::SceneObject* found = world->find(GameObjectName))
    if (auto* monitor = found->getComponent<AndroidAppUpdaterMonitor>()) return monitor;
  auto object = world->createObject(GameObjectName);
  object->dontDestroyOnLoad();
  return &object->addComponent<AndroidAppUpdaterMonitor>();
}

void AndroidAppUpdaterMonitor::Init(Callback onDownloaded, Callback onErr) {
  downloadCb = std::move(onDownloaded);
  errorCb = std::move(onErr);
}

void AndroidAppUpdaterMonitor::DownloadMonitor(const std::string& msg) {
  const auto colon = msg.find(':');
  if (colon == std::string::npos) return;
  const std::string kind = msg.substr(0, colon);
  const std::string_view value = std::string_view(msg).substr(colon + 1);
  if (kind == "failed") {
    Debuger::Log(kFailed, msg);
    if (errorCb) errorCb();
    return;
  }
  if (kind != "progress" && kind != "complete") return;
  const auto sizes = parseSizes(value);
  if (!sizes) {
    Debuger::Log("AndroidAppUpdaterMonitor: ignored message without usable sizes: " + msg);
    return;
  }
  StartupTip::Singleton().TipProgress(kProgressSeg, static_cast<float>(sizes->done / static_cast<double>(sizes->total)),
                                      sizes->total, false);
  if (kind == "complete" && downloadCb) downloadCb();
}

bool AndroidAppUpdaterMonitor::receiveMessage(const std::string& method, const std::string& value) {
  if (method != MonitorFuncName) return false;
  DownloadMonitor(value);
  return true;
}

void AndroidAppUpdaterMonitor::onApplicationPause(bool paused) { ApplicationUpdater::Singleton().OnAppPause(paused); }

}  // namespace harbor
