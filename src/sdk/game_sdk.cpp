/*
 * Answers device queries and runs package downloads for callers that name a scene object and
 * method to be told the outcome. Most methods are direct calls into the engine or fixed answers.
 * DownloadAndSaveApp instead starts a coroutine that polls a web request once a frame, reports
 * progress, then writes the body to disk and sends one final message.
 */
#include "sdk/game_sdk.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/application.h"
#include "platform/engine/device.h"
#include "platform/engine/routine.h"
#include "platform/engine/web_request.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

// Log lines the scripts' logs are read for, word for word.
constexpr const char* kUrlFileSizeMissing = "GameSDK.GetURLFileSize当前平台未实现";
constexpr const char* kJoinQQGroupMissing = "暂未实现JoinQQGroup";

// Written beside the target and renamed in, so a kill leaves no half package under its name.
std::string writeAtomically(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
  // The error code from creating folders is not examined: if the folder is still missing, opening
  // the stream below fails and is reported there.
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The temporary file sits in the target's own folder because a rename cannot cross file systems.
  const fs::path temp = target.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Checked after the flush, so this one test covers a failed open, a short write and a failed
    // flush.
    if (!out) {
      fs::remove(temp, ec);
      return "cannot write " + temp.string();
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return "cannot rename into " + target.string();
  }
  // Empty text means success; other results are the reason, which the caller puts after "failed:".
  return {};
}

std::string sizes(std::uint64_t done, std::uint64_t total) { return std::to_string(done) + "+" + std::to_string(total); }

// The strings are taken by value because the coroutine outlives the call that starts it.
// References would dangle after the first yield.
engine::Routine downloadApp(std::string url, std::string savePath, std::string objectName, std::string method) {
  auto send = [&](const std::string& message) { engine::SendMessageToObject(objectName, method, message); };
  auto request = engine::WebRequest::get(url);
  std::uint64_t reported = 0;
  while (!request->isDone()) {
    co_yield engine::wait::nextFrame();
    // Read after the yield, so the figures are those of the new frame.
    const std::uint64_t done = request->bytes().size();
    const float progress = request->progress();
    // Sends only when the byte count has changed. Progress of 0 would divide by zero below, and
    // progress of 1 is left to the "complete" message.
    if (done != reported && progress > 0.0f && progress < 1.0f) {
      reported = done;
      // The total is estimated from the fraction done, with 0.5 added to round to the nearest
      // byte. For example, 3000000 bytes at progress 0.25 give "progress:3000000+12000000".
      send("progress:" + sizes(done, static_cast<std::uint64_t>(static_cast<double>(done) / progress + 0.5)));
    }
  }
  if (!request->error().empty()) {
    send("failed:" + request->error());
    co_return;
  }
  // The body is taken before the request is disposed, since the write and the final size still
  // need it.
  const std::vector<std::uint8_t> body = request->takeBytes();
  request->dispose();
  if (const std::string error = writeAtomically(savePath, body); !error.empty()) {
    send("failed:" + error);
    co_return;
  }
  send("complete:" + sizes(body.size(), body.size()));
}

}  // namespace

GameSDK& GameSDK::Singleton() {
  static GameSDK instance;
  return instance;
}

void GameSDK::DownloadAndSaveApp(const std::string& url, const std::string& savePath, const std::string& gameObjName,
                                 const std::string& func) {
  CoroutineManager* scheduler = CoroutineManager::Singleton.get();
  // A negative result from startCoroutine counts as failure, the same as having no scheduler.
  if (!scheduler || scheduler->startCoroutine(downloadApp(url, savePath, gameObjName, func)) < 0) {
    // Nothing can run the download: say so, so that nobody waits for it.
    engine::SendMessageToObject(gameObjName, func, "failed:no scheduler to run the download");
  }
}

void GameSDK::QuitGame() { engine::Application::quit(); }

std::int32_t GameSDK::GetURLFileSize(const std::string&) {
  Debuger::Err(kUrlFileSizeMissing);
  return -1;
}

void GameSDK::InstallApp(const std::string& path) { engine::Device::openURL(path); }

bool GameSDK::JoinQQGroup(const std::string& key) {
  (void)key.find('+');  // the key's parts are not used on this build
  Debuger::Log(kJoinQQGroupMissing);
  return false;
}

bool GameSDK::SetClipBoard(const std::string& text) {
  engine::Device::setClipboard(text);
  return true;
}

std::string GameSDK::GetMetaValue(const std::string&, const std::string&) { return {}; }
std::string GameSDK::GetStringValue(const std::string&, const std::string&) { return {}; }
bool GameSDK::JumpToAppStore() { return false; }
void GameSDK::InitLocalNotify(const std::string&) {}
bool GameSDK::IsDiskLowMemory() { return engine::Device::diskLow(); }

std::int32_t GameSDK::GetNetworkType() {
  switch (engine::Device::reachability()) {
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return 1;
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return 2;
    case engine::NetworkReachability::NotReachable: return 0;
  }
  // Reached only for a value outside the three cases; it counts as no network.
  return 0;
}

float GameSDK::GetBattery() { return engine::Device::batteryLevel(); }
bool GameSDK::IsWifi() { return GetNetworkType() == 1; }

}  // namespace harbor
