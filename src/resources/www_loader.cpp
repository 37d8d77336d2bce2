#include "resources/www_loader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/class_cache_manager.h"
#include "core/debuger.h"
#include "core/time_utils.h"
#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/web_request.h"
#include "platform/engine/world.h"
#include "resources/bundle_callbacks.h"
#include "resources/loader_scheduler.h"
#include "resources/safe_name.h"
#include "resources/www_cache_index.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
namespace wait = engine::wait;

constexpr float kPollSeconds = 0.1f;
constexpr float kRunnerIdleSeconds = 30.0f;

// The engine's approximate float comparison.
bool approximately(float a, float b) {
  float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::max(1e-6f * scale, 1.1920929e-7f * 8.0f);
}

std::string floatText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// Last segment of a request path, without its query.
std::string fileOf(const std::string& path) {
  std::string p = path.substr(0, path.find_first_of("?#"));
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Partly written files wait in this sub-folder until they are renamed into place.
constexpr const char* kPartialFolder = ".partial";

bool cacheableName(const std::string& file) {
  return file.find('/') == std::string::npos && SafeName::IsValid(file) && file != WWWLoader::listName &&
         file != kPartialFolder;
}

// The file URL of a cached copy, as the log names it. Its bytes outside the plain URL set are
// encoded (a cached name may hold "%"), so the URL names exactly this path.
std::string fileUrl(const fs::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Reads a whole file of at most limit bytes; false with error set when it cannot.
bool readWhole(const fs::path& path, std::size_t limit, WWWLoader::Bytes& out, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "Failed to read cached copy '" + path.string() + "': cannot open it.";
    return false;
  }
  auto size = static_cast<std::uint64_t>(in.tellg());
  if (size > limit) {
    error = "Failed to read cached copy '" + path.string() + "': larger than " + std::to_string(limit) + " bytes.";
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  if (!in) {
    error = "Failed to read cached copy '" + path.string() + "': read failed.";
    return false;
  }
  return true;
}

bool writeWhole(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.flush();
  return static_cast<bool>(out);
}

// Writes bytes beside their final place and renames them in, so readers see all or nothing.
bool replaceFile(const fs::path& folder, const std::string& name, const void* data, std::size_t size,
                 std::string& error) {
  std::error_code ec;
  fs::path partial = folder / kPartialFolder;
  fs::create_directories(partial, ec);
  fs::path temp = partial / name;
  if (!writeWhole(temp, data, size)) {
    error = "cannot write " + temp.string();
    fs::remove(temp, ec);
    return false;
  }
  fs::path target = folder / name;
  if (fs::is_directory(target, ec)) fs::remove_all(target, ec);
  fs::rename(temp, target, ec);
  if (ec) {
    error = ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

WWWLoader& WWWLoader::Singleton() {
  static WWWLoader instance(fs::path(engine::Application::persistentDataPath()) / "98");
  return instance;
}

WWWLoader::WWWLoader(fs::path cacheFolder)
    : m_cachePath(std::move(cacheFolder)), m_alive(std::make_shared<WWWLoader*>(this)) {}

WWWLoader::~WWWLoader() = default;

void WWWLoader::UseCache(bool value) {
  m_usecache = value;
  if (value) initCache();
}

void WWWLoader::Download(const std::string& path, CompleteCallback callback, UpdateCallback onUpdate,
                         const std::string& version, bool fromCache, int priority) {
  initCache();
  if (auto it = m_loadingMap.find(path); it != m_loadingMap.end()) {
    loadInfo& info = *it->second;
    if (callback) info.cmpCb.push_back(std::move(callback));
    if (onUpdate) info.updateCb.push_back(std::move(onUpdate));
    if (version != info.version) Debuger::Err("已经有不同同版本号的www在加载了", info.version);
    // Queued with no runner left (the scheduler ended them): nothing else would serve it.
    if (m_nowCorNum == 0) StartOnScheduler(std::make_shared<engine::Routine>(loadQueue()));
    return;
  }
  auto info = ClassCacheManager::New<loadInfo>();
  info->version.clear();
  info->useCache = fromCache;
  if (callback) info->cmpCb.push_back(std::move(callback));
  if (onUpdate) info->updateCb.push_back(std::move(onUpdate));
  info->version = version;
  m_loadingMap[path] = std::move(info);
  if (priority != 0) m_loadingList.push_front(path);
  else m_loadingList.push_back(path);
  if (m_nowCorNum < MaxCorNum && static_cast<std::size_t>(m_nowCorNum) < m_loadingList.size()) {
    StartOnScheduler(std::make_shared<engine::Routine>(loadQueue()));
  }
}

void WWWLoader::DownLoad(const std::string& path, BytesCallback callback) {
  std::string version = std::to_string(TimeUtils::currentMilliseconds(false, false));
  Download(
      path,
      [callback = std::move(callback)](const std::string&, bool success, const Bytes* bytes) {
        if (callback) callback(success ? bytes : nullptr);
      },
      nullptr, version, false, 0);
}

engine::Routine WWWLoader::loadQueue() {
  std::weak_ptr<WWWLoader*> alive = m_alive;
  ++m_nowCorNum;
  // Counts the runner out however it ends: idle, or ended by the scheduler.
  struct CountOut {
    std::weak_ptr<WWWLoader*> alive;
    ~CountOut() {
      if (auto self = alive.lock()) --(*self)->m_nowCorNum;
    }
  } countOut{alive};
  float idle = 0;
  for (;;) {
    if (!m_loadingList.empty()) {
      idle = 0;
      std::string path = std::move(m_loadingList.front());
      m_loadingList.pop_front();
      co_yield wait::routine(loadwww(std::move(path)));
      if (alive.expired()) co_return;
      co_yield wait::nextFrame();
      if (alive.expired()) co_return;
      continue;
    }
    idle += engine::Time::deltaTime();
    if (idle >= kRunnerIdleSeconds) co_return;
    co_yield wait::nextFrame();
    if (alive.expired()) co_return;
  }
}

void WWWLoader::callComplete(const std::string& path, loadInfo& info, bool success, const Bytes* bytes) {
  // By index: a callback may merge more callbacks into this record while it runs.
  for (std::size_t i = 0; i < info.cmpCb.size(); ++i) {
    CompleteCallback cb = info.cmpCb[i];
    CallGuarded([&] { cb(path, success, bytes); });
  }
}

void WWWLoader::callUpdate(const std::string& path, loadInfo& info, float progress) {
  for (std::size_t i = 0; i < info.updateCb.size(); ++i) {
    UpdateCallback cb = info.updateCb[i];
    CallGuarded([&] { cb(path, progress, 0); });
  }
}

engine::Routine WWWLoader::loadwww(std::string path) {
  std::weak_ptr<WWWLoader*> alive = m_alive;
  Debuger::Log("www下载：" + path);
  const std::string file = fileOf(path);
  auto found = m_loadingMap.find(path);
  if (found == m_loadingMap.end()) co_return;
  std::shared_ptr<loadInfo> info = found->second;
  // Until the request is reported, a routine ended from outside fails it and drops its record.
  struct Unreported {
    std::weak_ptr<WWWLoader*> alive;
    std::string path;
    std::shared_ptr<loadInfo> info;
    ~Unreported() {
      if (!info) return;
      auto self = alive.lock();
      if (!self) return;
      WWWLoader& loader = **self;
      if (auto it = loader.m_loadingMap.find(path); it != loader.m_loadingMap.end() && it->second == info) {
        loader.m_loadingMap.erase(it);
      }
      Debuger::Err("Failed to fetch '" + path + "': its runner ended before the request did.");
      // Reported at the next frame, not from inside the scheduler that is ending this routine.
      engine::postToMainThread([alive = alive, path = path, info = info]() mutable {
        if (auto loader = alive.lock()) (*loader)->callComplete(path, *info, false, nullptr);
        ClassCacheManager::Delete(info);
      });
    }
  } unreported{alive, path, info};

  const std::string networkUrl = info->version.empty() ? path : path + "?" + info->version;
  const bool cacheAllowed = cacheableName(file);
  bool fromCache = false;
  std::string url = networkUrl;
  if (info->useCache && m_usecache && cacheAllowed) {
    auto entry = m_cacheVersionMap.find(file);
    std::error_code ec;
    if (entry != m_cacheVersionMap.end() && entry->second == info->version &&
        fs::is_regular_file(m_cachePath / file, ec)) {
      url = fileUrl(m_cachePath / file);
      fromCache = true;
      Debuger::Log("从缓存读取 ", url);
    }
  }
  WebRequest::Limits limits = WebRequest::defaults();
  limits.maxBodyBytes = std::min(limits.maxBodyBytes, MaxBodyBytes);
  // A cached copy is read in one go at the first poll; the network goes through a web request.
  std::unique_ptr<WebRequest> request = fromCache ? nullptr : WebRequest::get(url, limits);

  co_yield wait::seconds(kPollSeconds);
  if (alive.expired()) co_return;
  float progress = 0;
  double stallClock = engine::Time::time();

  for (;;) {
    std::string error;
    Bytes bytes;
    if (fromCache) {
      if (!readWhole(m_cachePath / file, MaxBodyBytes, bytes, error)) bytes = {};
      callUpdate(path, *info, error.empty() ? 1.0f : 0.0f);
    } else {
      WebRequest::pumpAll();
      double now = engine::Time::time();
      if (request->isInProgress()) {
        float p = request->progress();
        if (!approximately(p, progress)) {
          progress = p;
          stallClock = now;
        }
      } else {
        stallClock = now;
      }
      if (now - stallClock > TimeOut) {
        Debuger::Err("自定义超时>", floatText(TimeOut), path);
        engine::ConsoleLog::error("自定义超时> path:" + path);
        engine::ConsoleLog::error("自定义超时> Time.time - time:" + floatText(static_cast<float>(now - stallClock)));
        engine::ConsoleLog::error("自定义超时> TimeOut:" + floatText(TimeOut));
        m_loadingMap.erase(path);
        unreported.info.reset();
        callComplete(path, *info, false, nullptr);
        request->dispose();
        break;
      }
      callUpdate(path, *info, request->progress());
      error = request->error();
      if (error.empty() && !request->isDone()) {
        co_yield wait::seconds(kPollSeconds);
        if (alive.expired()) co_return;
        continue;
      }
      if (error.empty()) bytes = request->takeBytes();
      request->dispose();
    }
    if (error.empty()) {
      callUpdate(path, *info, 1.0f);
      m_loadingMap.erase(path);
      unreported.info.reset();
      callComplete(path, *info, true, &bytes);
      if (m_usecache && info->useCache && !fromCache && cacheAllowed &&
          static_cast<std::int64_t>(bytes.size()) <= MaxCacheFileSize) {
        storeCache(file, bytes, info->version);
      }
      co_yield wait::nextFrame();
      if (alive.expired()) co_return;
      break;
    }
    if (!fromCache) {
      m_loadingMap.erase(path);
      Debuger::Err(error);
      Debuger::Err(path);
      unreported.info.reset();
      callComplete(path, *info, false, nullptr);
      break;
    }
    // The cached copy could not be read: fall back to the network at once.
    Debuger::Err("cache 转从服务器拉", file, error);
    request = WebRequest::get(networkUrl, limits);
    fromCache = false;
    std::error_code ec;
    fs::remove_all(m_cachePath / file, ec);
  }
  ClassCacheManager::Delete(info);
}

void WWWLoader::storeCache(const std::string& file, const Bytes& bytes, const std::string& version) {
  // The index names a file only once its bytes are completely in place: temporary file, rename,
  // then index. A store that overflows the index clears the cache first and is left unindexed,
  // as an index update that clears would leave it.
  std::size_t limit = MaxCacheFileSize > 0 ? static_cast<std::size_t>(MaxCacheDiskSize / MaxCacheFileSize) : 0;
  bool known = m_cacheVersionMap.count(file) != 0;
  bool overflow = m_cacheVersionMap.size() + (known ? 0 : 1) > limit;
  if (overflow) ClearCache();

  std::string error;
  if (!replaceFile(m_cachePath, file, bytes.data(), bytes.size(), error)) {
    Debuger::Err("WWWLoader 写文件失败 ", error);
    return;
  }
  if (overflow) return;
  if (m_cacheVersionMap.insert_or_assign(file, version).second) m_cacheOrder.push_back(file);
  saveCacheList();
}

void WWWLoader::saveCacheList() {
  if (m_cacheVersionMap.empty()) return;
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& name : m_cacheOrder) list.push_back({{"name", name}, {"ver", m_cacheVersionMap.at(name)}});
  std::string text = list.dump();
  std::string error;
  if (!replaceFile(m_cachePath, listName, text.data(), text.size(), error)) {
    Debuger::Err("WWWLoader cache 写文件失败", error);
  }
  std::size_t limit = MaxCacheFileSize > 0 ? static_cast<std::size_t>(MaxCacheDiskSize / MaxCacheFileSize) : 0;
  if (m_cacheVersionMap.size() > limit) ClearCache();
}

void WWWLoader::initCache() {
  std::error_code ec;
  if (!fs::exists(m_cachePath, ec)) fs::create_directories(m_cachePath, ec);
  if (!m_cacheVersionMap.empty()) return;
  fs::path index = m_cachePath / listName;
  if (!fs::is_regular_file(index, ec)) return;
  std::ifstream in(index, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!ParseCacheIndex(text, cacheableName, m_cacheVersionMap, m_cacheOrder)) {
    Debuger::Err("Failed to read cache index '" + index.string() + "': not a JSON array.");
  }
}

void WWWLoader::ClearCache() {
  initCache();
  std::error_code ec;
  fs::remove(m_cachePath / listName, ec);
  for (const auto& [name, ver] : m_cacheVersionMap) {
    fs::path p = m_cachePath / name;
    if (fs::exists(p, ec)) fs::remove_all(p, ec);
  }
  m_cacheVersionMap.clear();
  m_cacheOrder.clear();
}

}  // namespace harbor
