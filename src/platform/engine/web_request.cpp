#include "platform/engine/web_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <stdexcept>

#include <curl/curl.h>

#include "platform/engine/main_thread.h"
#include "platform/engine/world.h"

namespace harbor::engine {
namespace {

// The one multi handle of the process; created with the first request, main thread only.
struct Service {
  CURLM* multi = nullptr;
  std::size_t live = 0;
  std::vector<WebRequest*> requests;  // live ones, in start order
  WebRequest::Limits defaults;
  bool pumpPosted = false;

  Service() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    if (!multi) throw std::runtime_error("Failed to start web requests: curl_multi_init returned null.");
  }
};

// Never destroyed: requests held by other statics may be disposed during exit.
Service& service() {
  static Service* s = new Service;
  return *s;
}

// Keeps one pump in the main-thread queue while requests are live: once a frame.
void schedulePump() {
  Service& s = service();
  if (s.pumpPosted || s.live == 0) return;
  s.pumpPosted = true;
  postToMainThread([] {
    service().pumpPosted = false;
    WebRequest::pumpAll();
    schedulePump();
  });
}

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

}  // namespace

WebRequest::Limits& WebRequest::defaults() { return service().defaults; }

std::unique_ptr<WebRequest> WebRequest::get(std::string url) { return get(std::move(url), defaults()); }

std::unique_ptr<WebRequest> WebRequest::get(std::string url, const Limits& limits) {
  return std::unique_ptr<WebRequest>(new WebRequest(std::move(url), limits));
}

WebRequest::WebRequest(std::string url, const Limits& limits)
    : m_url(std::move(url)), m_limits(limits), m_errorBuffer(new char[CURL_ERROR_SIZE]) {
  Service& s = service();
  m_errorBuffer[0] = '\0';
  m_started = m_windowStart = clockNow();
  CURL* easy = curl_easy_init();
  if (!easy) {
    m_done = true;
    m_error = "Failed to start request '" + m_url + "': curl_easy_init returned null.";
    return;
  }
  m_easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Verification is never switched off: a peer that fails the chain or the host name is refused.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  CURLMcode added = curl_multi_add_handle(s.multi, easy);
  if (added != CURLM_OK) {
    curl_easy_cleanup(easy);
    m_easy = nullptr;
    m_done = true;
    m_error = "Failed to start request '" + m_url + "': " + curl_multi_strerror(added) + ".";
    return;
  }
  ++s.live;
  s.requests.push_back(this);
  schedulePump();
}

WebRequest::~WebRequest() { dispose(); }

void WebRequest::dispose() {
  if (!m_easy) return;
  Service& s = service();
  curl_multi_remove_handle(s.multi, static_cast<CURL*>(m_easy));
  curl_easy_cleanup(static_cast<CURL*>(m_easy));
  m_easy = nullptr;
  --s.live;
  std::erase(s.requests, this);
  if (!m_done) {
    m_done = true;
    if (m_error.empty()) m_error = "Request aborted";
    m_bytes = {};
  }
}

void WebRequest::pumpAll() {
  Service& s = service();
  if (s.live == 0) return;
  int running = 0;
  curl_multi_perform(s.multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(s.multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* owner = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
    if (owner) reinterpret_cast<WebRequest*>(owner)->finish(msg->data.result);
  }
  if (s.requests.empty()) return;
  double now = clockNow();
  // By copy: a request that fails leaves the list.
  std::vector<WebRequest*> live = s.requests;
  for (WebRequest* r : live) {
    if (!r->m_done) r->checkLimits(now);
  }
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
  double moved = static_cast<double>(m_bytes.size() - m_windowBytes);
  if (moved < static_cast<double>(m_limits.lowSpeedBytesPerSecond) * m_limits.lowSpeedSeconds) {
    fail("Failed to receive '" + m_url + "': less than " + std::to_string(m_limits.lowSpeedBytesPerSecond) +
         " bytes a second for " + secondsText(m_limits.lowSpeedSeconds) + " s.");
    return;
  }
  m_windowStart = now;
  m_windowBytes = m_bytes.size();
}

void WebRequest::markResponded() {
  if (m_responded) return;
  // The response has begun: from here the low-speed floor applies.
  m_responded = true;
  m_windowStart = clockNow();
  m_windowBytes = m_bytes.size();
}

void WebRequest::fail(std::string error) {
  m_error = std::move(error);
  m_done = true;
  m_bytes = {};
  dispose();
}
std::size_t WebRequest::liveCount() { return service().live; }

float WebRequest::progress() const {
  if (m_done) return m_error.empty() ? 1.0f : 0.0f;
  if (m_expected <= 0) return 0.0f;
  double p = static_cast<double>(m_bytes.size()) / static_cast<double>(m_expected);
  return static_cast<float>(std::min(p, 1.0));
}

void WebRequest::finish(int curlCode) {
  if (m_done) return;
  m_done = true;
  auto code = static_cast<CURLcode>(curlCode);
  if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    m_error = "Failed to receive '" + m_url + "': body larger than " + std::to_string(m_limits.maxBodyBytes) +
              " bytes.";
  } else if (code != CURLE_OK) {
    m_error = m_errorBuffer[0] ? std::string(m_errorBuffer.get()) : std::string(curl_easy_strerror(code));
  } else {
    curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_RESPONSE_CODE, &m_status);
    if (m_status >= 400) {
      m_error = m_statusLine.empty() ? "HTTP " + std::to_string(m_status) : m_statusLine;
    }
  }
  if (!m_error.empty()) m_bytes = {};
}

std::size_t WebRequest::onBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  std::size_t n = size * count;
  r->markResponded();
  const std::size_t cap = r->m_limits.maxBodyBytes;
  if (n > cap - std::min(cap, r->m_bytes.size())) {
    r->m_tooLarge = true;
    return 0;  // makes curl end the transfer with a write error
  }
  r->m_bytes.insert(r->m_bytes.end(), data, data + n);
  return n;
}

std::size_t WebRequest::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  std::size_t n = size * count;
  std::string_view line(data, n);
  r->markResponded();
  if (startsWithNoCase(line, "http/")) {
    // A new response (the first one, or the target of a redirect) starts over.
    r->m_statusLine = std::string(trim(line));
    r->m_expected = -1;
  } else if (startsWithNoCase(line, "content-length:")) {
    std::string_view v = trim(line.substr(15));
    std::int64_t length = -1;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), length);
    if (ec == std::errc() && end == v.data() + v.size() && length >= 0) {
      r->m_expected = length;
      if (static_cast<std::uint64_t>(length) <= r->m_limits.maxBodyBytes) {
        r->m_bytes.reserve(static_cast<std::size_t>(length));
      }
    }
  }
  return n;
}

}  // namespace harbor::engine
