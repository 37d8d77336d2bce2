/*
 * Answers GET requests from an in-memory table of routes, each of which may carry a scripted way
 * to misbehave. One handler looks up the path under m_mutex and tries the modes in a fixed order:
 * failures, redirect, silence, endless body, then a stored body that may be gated, stalled or
 * trickled. Body providers run after the handler returns and take m_mutex again for shared state.
 * The watchdog thread is what stops the server: stop() and the lifetime both work through it, and
 * m_wake releases waiting handlers.
 */
#include "support/http_server.h"

#include <algorithm>
#include <stdexcept>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

// Debian's cpp-httplib is a shared library built without ThreadSanitizer, so the synchronisation
// inside its thread pool is invisible to it; its internal accesses are not ours to report.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif

namespace harbor::testing {
namespace {

// Frees both on leaving the scope, also when makeSelfSigned throws. The SSL server keeps its own
// references, so this may go once the server is built.
struct KeyAndCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~KeyAndCert() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A fresh self-signed certificate for 127.0.0.1, made in memory for this server only.
void makeSelfSigned(KeyAndCert& out) {
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  if (!out.key || !out.cert) throw std::runtime_error("Failed to create test certificate: out of memory.");
  // Version numbers count from 0, so 2 means X.509 v3, which the extension below requires.
  X509_set_version(out.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(out.cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(out.cert), 24 * 3600);
  X509_NAME* name = X509_get_subject_name(out.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  X509_set_issuer_name(out.cert, name);
  X509_set_pubkey(out.cert, out.key);
  // The host name matches, so only the untrusted chain can make a client refuse it.
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, out.cert, out.cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
    X509_add_ext(out.cert, san, -1);
    X509_EXTENSION_free(san);
  }
  if (X509_sign(out.cert, out.key, EVP_sha256()) == 0) {
    throw std::runtime_error("Failed to sign test certificate.");
  }
}

}  // namespace

HttpServer::HttpServer(Tls tls, bool keepAlive, std::chrono::seconds lifetime) : m_tls(tls == Tls::SelfSigned) {
  if (m_tls) {
    KeyAndCert kc;
    makeSelfSigned(kc);
    // The first call only measures. The second advances the pointer it is given, hence the
    // separate variable out.
    int length = i2d_X509(kc.cert, nullptr);
    if (length > 0) {
      m_certificate.resize(static_cast<std::size_t>(length));
      unsigned char* out = m_certificate.data();
      i2d_X509(kc.cert, &out);
    }
    m_server = std::make_unique<httplib::SSLServer>(kc.cert, kc.key);
  } else {
    m_server = std::make_unique<httplib::Server>();
  }
  if (!m_server->is_valid()) throw std::runtime_error("Failed to start test server: invalid setup.");
  // Enough threads that idle keep-alive connections never starve new ones.
  m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };
  m_server->set_keep_alive_timeout(1);
  if (!keepAlive) m_server->set_keep_alive_max_count(1);

  m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(m_mutex);
    m_targets.push_back(req.target);
    auto it = m_routes.find(req.path);
    // A route without content is still answered while it has failures left: after failFirst(path,
    // 2) alone, two requests get 500 and the third gets 404, with hits at 2.
    if (it == m_routes.end() || (!it->second.found && it->second.failLeft == 0)) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    Route& r = it->second;
    ++r.hits;
    if (r.failLeft > 0) {
      --r.failLeft;
      res.status = r.failStatus;
      res.set_content("failed", "text/plain");
      return;
    }
    if (!r.location.empty()) {
      res.set_redirect(r.location);
      return;
    }
    if (r.silent) {
      m_wake.wait(lock, [this] { return m_stopping; });
      res.status = 503;
      return;
    }
    if (r.endless) {
      r.sent = 0;
      std::string path = req.path;
      lock.unlock();
      auto piece = std::make_shared<const std::string>(16384, 'e');
      res.set_chunked_content_provider("application/octet-stream",
                                       [this, piece, path](std::size_t, httplib::DataSink& sink) {
                                         {
                                           std::lock_guard endlessLock(m_mutex);
                                           if (m_stopping) return false;
                                         }
                                         if (!sink.write(piece->data(), piece->size())) return false;
                                         // Taken only after the write, which may block on a slow
                                         // client; holding it there would stall stop() and other
                                         // requests.
                                         std::lock_guard endlessLock(m_mutex);
                                         m_routes[path].sent += piece->size();
                                         return true;
                                       });
      return;
    }
    r.sent = 0;
    if (r.bytes.empty() && !r.gated && !r.stalls) {
      res.set_content("", "application/octet-stream");
      return;
    }
    // Copies, so a later serve() or trickle() does not alter a response under way. Only allowed
    // and sent are used live from m_routes.
    auto body = std::make_shared<const std::string>(r.bytes);
    Route plan = r;
    std::string path = req.path;
    lock.unlock();

    res.set_content_provider(
        body->size(), "application/octet-stream",
        [this, body, plan, path](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (plan.gated) {
            std::unique_lock gateLock(m_mutex);
            // allowed is a running total compared with the body offset. With 10 bytes, release(4)
            // lets 4 out; at offset 4 this waits, and release(3) makes the total 7 and lets 3 more
            // out. New requests do not reset the total.
            m_wake.wait(gateLock, [&] { return m_stopping || m_routes[path].allowed > offset; });
            if (m_stopping) return false;
            std::size_t n = std::min(m_routes[path].allowed - offset, length);
            gateLock.unlock();
            if (!sink.write(body->data() + offset, n)) return false;
            gateLock.lock();
            m_routes[path].sent = offset + n;
            return true;
          }
          if (plan.stalls) {
            // With stallAfter 100 and a longer body, 100 bytes go out, then the call at offset 100
            // waits and returns false, which ends the response short of its Content-Length.
            if (offset < plan.stallAfter) {
              std::size_t n = std::min(plan.stallAfter - offset, length);
              return sink.write(body->data() + offset, n);
            }
            pause(plan.hold);
            return false;
          }
          if (plan.chunk > 0) {
            // No pause before the first piece: 10 bytes in chunks of 4 go out as 4, 4 and 2 with
            // two pauses.
            if (offset > 0 && !pause(plan.interval)) return false;
            return sink.write(body->data() + offset, std::min(plan.chunk, length));
          }
          return sink.write(body->data() + offset, length);
        });
  });

  m_port = m_server->bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("Failed to start test server: cannot bind 127.0.0.1.");
  m_thread = std::thread([this] { m_server->listen_after_bind(); });
  while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Sets m_stopping itself for the case where the lifetime ran out. The lock is released before
  // the server stops, because handlers need it to finish.
  m_watchdog = std::thread([this, lifetime] {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, lifetime, [this] { return m_stopping; });
    m_stopping = true;
    m_wake.notify_all();
    lock.unlock();
    m_server->stop();
  });
}

HttpServer::~HttpServer() { stop(); }

// The watchdog is joined first, since it makes listen_after_bind return and so lets m_thread end.
// The joinable() checks allow a second call, such as the destructor's after an explicit stop.
void HttpServer::stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_watchdog.joinable()) m_watchdog.join();
  if (m_thread.joinable()) m_thread.join();
}

std::string HttpServer::url(const std::string& path) const {
  return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

// Creates the route when it is new. The caller must hold m_mutex.
HttpServer::Route& HttpServer::route(const std::string& path) { return m_routes[path]; }

// Replaces the bytes only; failures, pacing or a gate set earlier stay in force.
void HttpServer::serve(const std::string& path, std::string bytes) {
  std::lock_guard lock(m_mutex);
  Route& r = route(path);
  r.bytes = std::move(bytes);
  r.found = true;
}

void HttpServer::failFirst(const std::string& path, int count, int status) {
  std::lock_guard lock(m_mutex);
  Route& r = route(path);
  r.failLeft = count;
  r.failStatus = status;
}

// Does not mark the route as found, so the path needs serve() as well; the same goes for trickle()
// and gate().
void HttpServer::stall(const std::string& path, std::size_t sentBytes, std::chrono::milliseconds hold) {
  std::lock_guard lock(m_mutex);
  Route& r = route(path);
  r.stalls = true;
  r.stallAfter = sentBytes;
  r.hold = hold;
}

void HttpServer::trickle(const std::string& path, std::size_t chunk, std::chrono::milliseconds interval) {
  std::lock_guard lock(m_mutex);
  Route& r = route(path);
  r.chunk = chunk;
  r.interval = interval;
}

void HttpServer::gate(const std::string& path) {
  std::lock_guard lock(m_mutex);
  route(path).gated = true;
}

void HttpServer::release(const std::string& path, std::size_t bytes) {
  {
    std::lock_guard lock(m_mutex);
    route(path).allowed += bytes;
  }
  m_wake.notify_all();
}

// Gated and endless bodies advance this count; other answers do not.
std::size_t HttpServer::sent(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto it = m_routes.find(path);
  return it == m_routes.end() ? 0 : it->second.sent;
}

void HttpServer::silent(const std::string& path) { answerOnly(path, &Route::silent); }

void HttpServer::endless(const std::string& path) { answerOnly(path, &Route::endless); }

// Marks the route as found, so no serve() is needed. Other modes stay set, and the handler's order
// decides between them.
void HttpServer::answerOnly(const std::string& path, bool Route::*mode) {
  std::lock_guard lock(m_mutex);
  Route& r = route(path);
  r.*mode = true;
  r.found = true;
}

void HttpServer::redirect(const std::string& path, std::string location) {
  std::lock_guard lock(m_mutex);
  Route& r = route(path);
  r.location = std::move(location);
  r.found = true;
}

// Uses find so that asking does not create a route. Scripted failures count as hits; requests for
// unknown paths do not.
int HttpServer::hits(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto it = m_routes.find(path);
  return it == m_routes.end() ? 0 : it->second.hits;
}

std::vector<std::string> HttpServer::targets() const {
  std::lock_guard lock(m_mutex);
  return m_targets;
}

// wait_for returns the predicate, true when stopping, hence the negation. A wake from release()
// only rechecks it and does not shorten the pause.
bool HttpServer::pause(std::chrono::milliseconds d) {
  std::unique_lock lock(m_mutex);
  return !m_wake.wait_for(lock, d, [this] { return m_stopping; });
}

}  // namespace harbor::testing
