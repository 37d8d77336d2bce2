#include "platform/engine/web_request.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <curl/curl.h>

#include "platform/engine/main_thread.h"
#include "platform/engine/world.h"

namespace harbor::engine {

// One transfer as the transfer thread carries it. The easy handle is set up on the main thread
// and belongs to the transfer thread from the moment it is queued; everything under mutex is
// written by the transfer thread and taken by the main thread at its pumps.
struct WebRequest::Transfer {
  CURL* easy = nullptr;
  std::size_t maxBody = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  std::mutex mutex;
  std::vector<std::uint8_t> bytes;
  std::int64_t expected = -1;
  std::string statusLine;
  bool responded = false;
  bool tooLarge = false;
  bool ended = false;
  bool cancelled = false;  // set by the main thread: the callbacks stop the transfer
  int code = CURLE_OK;
  long status = 0;
};

namespace {

using Transfer = WebRequest::Transfer;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Transfer thread.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::lock_guard lock(t->mutex);
  t->responded = true;
  if (t->cancelled) return 0;
  if (n > t->maxBody - std::min(t->maxBody, t->bytes.size())) {
    t->tooLarge = true;
    return 0;  // makes curl end the transfer with a write error
  }
  t->bytes.insert(t->bytes.end(), data, data + n);
  return n;
}

// Transfer thread.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  std::lock_guard lock(t->mutex);
  t->responded = true;
  if (t->cancelled) return 0;
  if (startsWithNoCase(line, "http/")) {
    // A new response (the first one, or the target of a redirect) starts over.
    t->statusLine = std::string(trim(line));
    t->expected = -1;
  } else if (startsWithNoCase(line, "content-length:")) {
    std::string_view v = trim(line.substr(15));
    std::int64_t length = -1;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), length);
    if (ec == std::errc() && end == v.data() + v.size() && length >= 0) {
      t->expected = length;
      // Room for the announced body, but never more than 64 MiB on the header's word alone: the
      // body grows as it really arrives (and an allocation failure here would end the process).
      if (static_cast<std::uint64_t>(length) <= t->maxBody)
        t->bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t{64} << 20)));
    }
  }
  return n;
}

// The one multi handle of the process and the thread that drives it; created with the first
// request. Never destroyed: requests held by other statics may be disposed during exit, and the
// thread lives as long as the process.
struct Service {
  CURLM* multi = nullptr;
  // Main thread only.
  std::vector<WebRequest*> requests;  // not yet disposed, in start order
  WebRequest::Limits defaults;
  bool pumpPosted = false;
  // Hand-over to the transfer thread.
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::shared_ptr<Transfer>> toAdd, toRemove;

  Service() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    if (!multi) throw std::runtime_error("Failed to start web requests: curl_multi_init returned null.");
    std::thread([this] { run(); }).detach();
  }

  void hand(std::vector<std::shared_ptr<Transfer>>& queue, std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(t));
    }
    wake.notify_one();
    curl_multi_wakeup(multi);
  }

  // Transfer thread.
  void run() {
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active;
    std::vector<std::shared_ptr<Transfer>> adds, removes;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        if (active.empty()) wake.wait(lock, [&] { return !toAdd.empty() || !toRemove.empty(); });
        adds.swap(toAdd);
        removes.swap(toRemove);
      }
      for (auto& t : adds) {
        if (const CURLMcode rc = curl_multi_add_handle(multi, t->easy); rc == CURLM_OK) {
          active[t->easy] = t;
        } else {
          std::lock_guard lock(t->mutex);
          t->ended = true;
          t->code = CURLE_FAILED_INIT;
          std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "Failed to start request: %s", curl_multi_strerror(rc));
        }
      }
      adds.clear();
      for (auto& t : removes) {
        if (active.erase(t->easy)) curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
      }
      removes.clear();
      if (active.empty()) continue;
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active.find(msg->easy_handle);
        if (it == active.end()) continue;
        std::shared_ptr<Transfer> t = it->second;
        CURLcode code = msg->data.result;  // read before the handle leaves the multi
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(multi, t->easy);
        active.erase(it);
        std::lock_guard lock(t->mutex);
        t->ended = true;
        t->code = code;
        t->status = status;
      }
      if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
  }
};

Service& service() {
  static Service* s = new Service;
  return *s;
}

// Keeps one pump in the main-thread queue while requests are live: once a frame.
void schedulePump() {
  Service& s = service();
  if (s.pumpPosted || s.requests.empty()) return;
  s.pumpPosted = true;
  postToMainThread([] {
    service().pumpPosted = false;
    WebRequest::pumpAll();
    schedulePump();
  });
}

// Seconds on the current world's clock (virtual in tests), else on the steady clock.
double clockNow() {
  if (World* world = World::current()) return world->clock().now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string secondsText(double s) {
  std::string t = std::to_string(s);
  t.erase(t.find_last_not_of('0') + 1);
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// Bigger reads than curl's default 16 KiB: fewer callbacks and lock turns on large bodies.
constexpr long kReadBufferBytes = 256 * 1024;

}  // namespace

WebRequest::Limits& WebRequest::defaults() { return service().defaults; }

std::unique_ptr<WebRequest> WebRequest::get(std::string url) { return get(std::move(url), defaults()); }

std::unique_ptr<WebRequest> WebRequest::get(std::string url, const Limits& limits) {
  return std::unique_ptr<WebRequest>(new WebRequest(std::move(url), limits));
}

WebRequest::WebRequest(std::string url, const Limits& limits) : m_url(std::move(url)), m_limits(limits) {
  Service& s = service();
  m_started = m_windowStart = clockNow();
  s.requests.push_back(this);
  CURL* easy = curl_easy_init();
  if (!easy) {
    m_done = true;
    m_error = "Failed to start request '" + m_url + "': curl_easy_init returned null.";
    return;
  }
  auto t = std::make_shared<Transfer>();
  t->easy = easy;
  t->maxBody = m_limits.maxBodyBytes;
  curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Verification is never switched off: a peer that fails the chain or the host name is refused.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReadBufferBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
  m_transfer = t;
  s.hand(s.toAdd, std::move(t));
  schedulePump();
}

WebRequest::~WebRequest() { dispose(); }

void WebRequest::release() {
  if (!m_transfer) return;
  {
    std::lock_guard lock(m_transfer->mutex);
    m_transfer->cancelled = true;
  }
  Service& s = service();
  s.hand(s.toRemove, std::move(m_transfer));
  m_transfer.reset();
}

void WebRequest::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  Service& s = service();
  std::erase(s.requests, this);
  release();
  if (!m_done) {
    m_done = true;
    if (m_error.empty()) m_error = "Request aborted";
    m_bytes = {};
  }
}

void WebRequest::pumpAll() {
  Service& s = service();
  if (s.requests.empty()) return;
  const double now = clockNow();
  // By copy: nothing here may add or drop requests, but stay safe if a later change does.
  std::vector<WebRequest*> live = s.requests;
  for (WebRequest* r : live) {
    if (r->m_done) continue;
    if (!r->collect()) r->checkLimits(now);
  }
}

std::size_t WebRequest::liveCount() { return service().requests.size(); }

const std::vector<WebRequest*>& WebRequest::liveRequests() { return service().requests; }

std::size_t WebRequest::arrived() const {
  if (!m_transfer) return m_bytes.size();
  std::lock_guard lock(m_transfer->mutex);
  return m_transfer->bytes.size();
}

bool WebRequest::transferEnded() const {
  if (!m_transfer) return true;
  std::lock_guard lock(m_transfer->mutex);
  return m_transfer->ended;
}

bool WebRequest::responseBegun() const {
  if (!m_transfer) return m_responded;
  std::lock_guard lock(m_transfer->mutex);
  return m_transfer->responded;
}

bool WebRequest::collect() {
  {
    Transfer& t = *m_transfer;
    std::lock_guard lock(t.mutex);
    m_received = t.bytes.size();
    m_expected = t.expected;
    if (t.responded && !m_responded) {
      // The response has begun: from here the low-speed floor applies.
      m_responded = true;
      m_windowStart = clockNow();
      m_windowBytes = m_received;
    }
    if (!t.ended) return false;
    m_bytes = std::move(t.bytes);
    finish(t.code, t.status, t.statusLine, t.tooLarge, t.errorBuffer);
  }
  // The handle is no longer needed: the transfer thread frees it.
  release();
  return true;
}

float WebRequest::progress() const {
  if (m_done) return m_error.empty() ? 1.0f : 0.0f;
  if (m_expected <= 0) return 0.0f;
  double p = static_cast<double>(m_received) / static_cast<double>(m_expected);
  return static_cast<float>(std::min(p, 1.0));
}

void WebRequest::checkLimits(double now) {
  if (!m_responded) {
    if (now - m_started > m_limits.connectTimeoutSeconds) {
      fail("Failed to receive '" + m_url + "': no response within " + secondsText(m_limits.connectTimeoutSeconds) +
           " s.");
    }
    return;
  }
  if (now - m_windowStart < m_limits.lowSpeedSeconds) return;
  double moved = static_cast<double>(m_received - m_windowBytes);
  if (moved < static_cast<double>(m_limits.lowSpeedBytesPerSecond) * m_limits.lowSpeedSeconds) {
    fail("Failed to receive '" + m_url + "': less than " + std::to_string(m_limits.lowSpeedBytesPerSecond) +
         " bytes a second for " + secondsText(m_limits.lowSpeedSeconds) + " s.");
    return;
  }
  m_windowStart = now;
  m_windowBytes = m_received;
}

void WebRequest::fail(std::string error) {
  m_error = std::move(error);
  m_done = true;
  m_bytes = {};
  release();
}

void WebRequest::finish(int curlCode, long status, const std::string& statusLine, bool tooLarge,
                        const char* curlError) {
  m_done = true;
  auto code = static_cast<CURLcode>(curlCode);
  if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    m_error = "Failed to receive '" + m_url + "': body larger than " + std::to_string(m_limits.maxBodyBytes) +
              " bytes.";
  } else if (code != CURLE_OK) {
    m_error = curlError[0] ? std::string(curlError) : std::string(curl_easy_strerror(code));
  } else {
    m_status = status;
    if (m_status >= 400) m_error = statusLine.empty() ? "HTTP " + std::to_string(m_status) : statusLine;
  }
  if (!m_error.empty()) m_bytes = {};
}

}  // namespace harbor::engine
