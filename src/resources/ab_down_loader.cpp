#include "resources/ab_down_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/debuger.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/md5.h"
#include "platform/engine/web_request.h"
#include "resources/bundle_callbacks.h"
#include "resources/loader_scheduler.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
namespace wait = engine::wait;

constexpr float kIdleSeconds = 1.0f;
constexpr float kPollSeconds = 0.1f;


std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string_view view(const ABDownLoader::Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Why these bytes cannot be the whole bundle of key, or empty when they can. The container is
// self-delimiting: a body that begins like a bundle must be exactly as long as its header says.
std::string incompleteBundle(const std::string& key, std::string_view body) {
  constexpr std::string_view kMagic("HBDL", 4);
  if (body.empty()) {
    return PathUtil::SuffixFor(key).empty() ? std::string() : "the body is empty";
  }
  if (kMagic.substr(0, std::min(body.size(), kMagic.size())) != body.substr(0, kMagic.size())) return {};
  std::uint64_t length = engine::Bundle::PeekLength(body);
  if (length == body.size()) return {};
  return "received " + std::to_string(body.size()) + " bytes of a bundle of " +
         (length == 0 ? std::string("unknown length") : std::to_string(length) + " bytes");
}

}  // namespace

std::unique_ptr<ABDownLoader>& ABDownLoader::instance() {
  static std::unique_ptr<ABDownLoader> p;
  return p;
}

ABDownLoader& ABDownLoader::Singleton() {
  auto& p = instance();
  if (!p) p = std::make_unique<ABDownLoader>();
  return *p;
}

ABDownLoader::ABDownLoader() : m_alive(std::make_shared<ABDownLoader*>(this)) {}

ABDownLoader::~ABDownLoader() {
  // Runners check m_alive after every wait and end once it is gone.
  m_alive.reset();
  thHandler.Stop();
}

void ABDownLoader::Load(const std::string& resName, const std::string& folder, SuccessCallback onSuccess,
                        FailedCallback onFailed, int version, bool important) {
  const std::string key = KeyOf(resName, folder);
  if (!SafeName::Check(key, "bundle")) {
    if (onFailed) CallGuarded([&] { onFailed(resName, folder, nullptr); });
    return;
  }
  if (!m_downloadEnable) {
    // Fails now, and stays queued without callbacks: it is fetched once downloads are enabled.
    if (onFailed) CallGuarded([&] { onFailed(resName, folder, nullptr); });
    onSuccess = nullptr;
    onFailed = nullptr;
  }
  if (auto it = loadingMap.find(key); it != loadingMap.end()) {
    if (onSuccess) it->second.successCb.push_back(std::move(onSuccess));
    if (onFailed) it->second.failedCb.push_back(std::move(onFailed));
    // Queued with no runner left (the scheduler ended them): nothing else would serve it.
    if (m_nowCoroutineNum == 0) StartOnScheduler(std::make_shared<engine::Routine>(downloadResourceLimited()));
    return;
  }
  LoaderCb& cb = loadingMap[key];
  if (onSuccess) cb.successCb.push_back(std::move(onSuccess));
  if (onFailed) cb.failedCb.push_back(std::move(onFailed));
  LoadInfo info{folder, resName, version};
  if (important) toLoadList.push_front(std::move(info));
  else toLoadList.push_back(std::move(info));
  if (m_nowCoroutineNum < MaxCoroutineNum) {
    StartOnScheduler(std::make_shared<engine::Routine>(downloadResourceLimited()));
  }
}

std::string ABDownLoader::getDownloadUrl() {
  if (serverUrlList.empty()) {
    Debuger::Err("没有找到下载地址 > ABDownloader");
    return "";
  }
  return serverUrlList.front();
}

void ABDownLoader::SetDownloadEnable(bool value) {
  Debuger::Log(std::string("资源下载开关>") + (value ? "True" : "False"));
  m_downloadEnable = value;
  if (value) return;
  // Snapshot first: a failure callback may queue new requests.
  std::vector<std::string> keys;
  keys.reserve(loadingMap.size());
  for (const auto& entry : loadingMap) keys.push_back(entry.first);
  for (const std::string& key : keys) {
    auto it = loadingMap.find(key);
    if (it == loadingMap.end()) continue;
    std::vector<FailedCallback> failed = std::move(it->second.failedCb);
    it->second.failedCb.clear();
    it->second.successCb.clear();
    auto slash = key.find('/');
    std::string folder = slash == std::string::npos ? std::string() : key.substr(0, slash);
    std::string resName = slash == std::string::npos ? key : key.substr(slash + 1);
    for (auto& cb : failed) CallGuarded([&] { cb(resName, folder, nullptr); });
  }
}

void ABDownLoader::ClearAll() {
  SetDownloadEnable(false);
  writingMap.clear();
  toLoadList.clear();
  loadingMap.clear();
}

engine::Routine ABDownLoader::downloadResourceLimited() {
  std::weak_ptr<ABDownLoader*> alive = m_alive;
  ++m_nowCoroutineNum;
  // Counts the runner out when the scheduler ends it (it never ends by itself).
  struct CountOut {
    std::weak_ptr<ABDownLoader*> alive;
    ~CountOut() {
      if (auto self = alive.lock()) --(*self)->m_nowCoroutineNum;
    }
  } countOut{alive};
  for (;;) {
    while (m_downloadEnable && !toLoadList.empty()) {
      LoadInfo info = std::move(toLoadList.front());
      toLoadList.pop_front();
      if (writingMap.count(KeyOf(info.resName, info.folder))) continue;
      co_yield wait::routine(downloadResource(info.folder, info.resName, info.version));
      if (alive.expired()) co_return;
    }
    co_yield wait::seconds(kIdleSeconds);
    if (alive.expired()) co_return;
  }
}

void ABDownLoader::failAll(const std::string& key, const std::string& resName, const std::string& folder,
                           std::shared_ptr<engine::Bundle> bundle) {
  auto it = loadingMap.find(key);
  if (it == loadingMap.end()) return;
  LoaderCb cb = std::move(it->second);
  loadingMap.erase(it);
  for (auto& f : cb.failedCb) CallGuarded([&] { f(resName, folder, bundle); });
}

engine::Routine ABDownLoader::downloadResource(std::string folder, std::string resName, int version) {
  std::weak_ptr<ABDownLoader*> alive = m_alive;
  const std::string key = KeyOf(resName, folder);
  const std::string url = PathUtil::GetServerPath(getDownloadUrl(), key) + "?" + std::to_string(version);
  // Until the key is reported, a routine ended from outside fails it and drops its entries.
  struct Unreported {
    std::weak_ptr<ABDownLoader*> alive;
    std::string key, resName, folder;
    std::shared_ptr<const Bytes> writing;  // what this task put in writingMap
    bool reported = false;
    ~Unreported() {
      if (reported) return;
      auto self = alive.lock();
      if (!self) return;
      ABDownLoader& loader = **self;
      if (auto w = loader.writingMap.find(key); writing && w != loader.writingMap.end() && w->second == writing) {
        loader.writingMap.erase(w);
      }
      auto it = loader.loadingMap.find(key);
      if (it == loader.loadingMap.end()) return;
      std::vector<FailedCallback> failed = std::move(it->second.failedCb);
      loader.loadingMap.erase(it);
      Debuger::Err("Failed to download '" + key + "': its runner ended before the download did.");
      // Reported at the next frame, not from inside the scheduler that is ending this routine.
      engine::postToMainThread([failed = std::move(failed), resName = resName, folder = folder] {
        for (auto& f : failed) CallGuarded([&] { f(resName, folder, nullptr); });
      });
    }
  } unreported{alive, key, resName, folder, nullptr};
  WebRequest::Limits limits = WebRequest::defaults();
  limits.maxBodyBytes = std::min(limits.maxBodyBytes, MaxBundleBytes);
  std::unique_ptr<WebRequest> request = WebRequest::get(url, limits);
  for (;;) {
    WebRequest::pumpAll();
    if (request->isDone()) break;
    co_yield wait::nextFrame();
    if (alive.expired()) co_return;
  }

  std::string error = request->error();
  std::shared_ptr<const Bytes> bytes;
  if (error.empty()) {
    bytes = std::make_shared<const Bytes>(request->takeBytes());
    std::string expected = ExpectedMD5 ? ExpectedMD5(key) : std::string();
    if (std::string why = incompleteBundle(key, view(*bytes)); !why.empty()) {
      error = "Failed to accept bundle '" + key + "': " + why + ".";
    } else if (!expected.empty()) {
      std::string actual = engine::Md5::hexUpper(view(*bytes));
      if (actual != upper(expected)) {
        error = "Failed to accept bundle '" + key + "': MD5 " + actual + " differs from " + upper(expected) + ".";
      }
    }
  }
  request->dispose();
  if (!error.empty()) {
    Debuger::Err(error, url);
    unreported.reported = true;
    failAll(key, resName, folder, nullptr);
    co_yield wait::nextFrame();
    co_return;
  }

  if (writingMap.count(key)) {
    // Another task of this key is writing; it takes the callbacks waiting under the key.
    unreported.reported = true;
    co_yield wait::nextFrame();
    co_return;
  }
  writingMap[key] = bytes;
  unreported.writing = bytes;
  const std::uint64_t ticket = writeToDisk(key, folder, bytes);

  bool result = false;
  for (;;) {
    bool ready = false;
    {
      std::lock_guard lock(wirteLock);
      auto it = wroteMap.find(key);
      // A later write of the key, if one finished first, stands for what the file holds now.
      if (it != wroteMap.end() && it->second.ticket >= ticket) {
        it->second.deal = true;
        result = it->second.result;
        ready = true;
      }
    }
    if (ready) break;
    co_yield wait::seconds(kPollSeconds);
    if (alive.expired()) co_return;
  }

  unreported.reported = true;
  if (auto w = writingMap.find(key); w != writingMap.end() && w->second == bytes) writingMap.erase(w);
  LoaderCb cb;
  if (auto it = loadingMap.find(key); it != loadingMap.end()) {
    cb = std::move(it->second);
    loadingMap.erase(it);
  }
  if (result) {
    if (OnWriteComplete) CallGuarded([&] { OnWriteComplete(key); });
    for (auto& s : cb.successCb) CallGuarded([&] { s(resName, folder); });
  } else {
    Debuger::Err("Failed to write bundle '" + key + "'.", PathUtil::GetBackABPath(key));
    std::shared_ptr<engine::Bundle> bundle = engine::Bundle::LoadFromMemory(view(*bytes));
    for (auto& f : cb.failedCb) CallGuarded([&] { f(resName, folder, bundle); });
    if (IsFree() && TipWriteFileError) {
      CallGuarded([&] { TipWriteFileError("ABDownLoader", [] {}, [] {}); });
    }
  }
  bytes.reset();
  co_yield wait::nextFrame();
}

std::uint64_t ABDownLoader::writeToDisk(const std::string& key, const std::string& folder,
                                        std::shared_ptr<const Bytes> bytes) {
  if (!thHandler.IsRunning()) thHandler.Start(600000);
  auto info = std::make_shared<SaveInfo>();
  info->ticket = ++m_lastTicket;
  info->data = std::move(bytes);
  info->folder = folder;
  info->res = PathUtil::GetBackABPath(key);
  info->key = key;
  if (WriteFileInBackThread) {
    thHandler.PushHandler([this, info] { save(*info); });
  } else {
    save(*info);
  }
  return info->ticket;
}

void ABDownLoader::save(const SaveInfo& info) {
  std::lock_guard lock(wirteLock);
  // Results are keyed by the download key, the one the waiting task looks up.
  WirteInfo& entry = wroteMap[info.key];
  fs::path target(info.res);
  fs::path temp(info.res + ".part");
  std::error_code ec;
  bool ok = false;
  fs::create_directories(target.parent_path(), ec);
  if (!ec) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(info.data->data()), static_cast<std::streamsize>(info.data->size()));
      out.flush();
    }
    ok = static_cast<bool>(out);
  }
  if (ok) {
    // Written beside the target and renamed in, so no reader ever sees half a bundle.
    fs::rename(temp, target, ec);
    ok = !ec;
  }
  // A failed write leaves only its partial temporary file, which goes; the bundle already in
  // place (if any) was never touched and still matches its local record.
  if (!ok) fs::remove(temp, ec);
  entry.result = ok;
  entry.deal = false;
  entry.ticket = info.ticket;
}

}  // namespace harbor
