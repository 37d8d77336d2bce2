#pragma once
// The ways a web server can misbehave, as one table the download tests share, and how a test
// drives its world until a request against each has ended. Main thread only.
//
// Where time decides, limits are strict (a 2 s connect time-out, a floor of 64 bytes a second
// over 6 s) and the misbehaviour lasts for ever on real time, so only virtual time decides when a
// request fails. Where real I/O alone ends the request, time limits are out of reach.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/web_request.h"
#include "support/http_server.h"
#include "support/web_request_test_access.h"
#include "support/web_world.h"

namespace harbor::testing {

enum class Drive {
  Hold,     // real I/O alone ends the request; time limits are out of reach
  Silent,   // the server has had the request; then virtual time runs
  Stalled,  // the response has begun at the client; then virtual time runs
  Trickle,  // one more body byte every virtual second
};

struct Misbehaviour {
  const char* name;
  // Sets up path on the server; body is what a well-behaved server would send.
  std::function<void(HttpServer&, const std::string& path, const std::string& body)> setup;
  Drive drive;
  // A part of the error line each downloader logs (the web loader's own stall rule may come first).
  const char* loaderError;
  const char* downloaderError;
};

inline engine::WebRequest::Limits strictLimits() {
  engine::WebRequest::Limits l;
  l.connectTimeoutSeconds = 2;
  l.lowSpeedBytesPerSecond = 64;
  l.lowSpeedSeconds = 6;
  return l;
}

// The limits a request against a misbehaviour driven so is started with.
inline engine::WebRequest::Limits limitsFor(Drive drive) {
  return drive == Drive::Hold ? ScopedWebLimits::patient() : strictLimits();
}

// Body caps the tests give the loaders, so an endless body passes them soon.
constexpr std::size_t kTestBodyCap = 256 * 1024;

inline std::vector<Misbehaviour> misbehaviours() {
  // The headers go out at once; each body byte only when the test releases it.
  auto gated = [](HttpServer& s, const std::string& p, const std::string& body) {
    s.serve(p, body);
    s.gate(p);
  };
  return {
      {"stall before headers", [](HttpServer& s, const std::string& p, const std::string&) { s.silent(p); },
       Drive::Silent, "no response within 2 s", "no response within 2 s"},
      {"headers then silence", gated, Drive::Stalled, "自定义超时>", "less than 64 bytes a second for 6 s"},
      {"stall mid-body",
       [](HttpServer& s, const std::string& p, const std::string& body) {
         s.serve(p, body);
         s.gate(p);
         s.release(p, 100);
       },
       Drive::Stalled, "自定义超时>", "less than 64 bytes a second for 6 s"},
      {"trickle with a known length", gated, Drive::Trickle, "less than 64 bytes a second for 6 s",
       "less than 64 bytes a second for 6 s"},
      {"short body with a correct Content-Length",
       [](HttpServer& s, const std::string& p, const std::string& body) {
         s.serve(p, body);
         s.stall(p, body.size() / 2, std::chrono::milliseconds(0));
       },
       Drive::Hold, "transfer closed", "transfer closed"},
      {"endless body", [](HttpServer& s, const std::string& p, const std::string&) { s.endless(p); }, Drive::Hold,
       "body larger than 262144 bytes", "body larger than 262144 bytes"},
  };
}

// Runs world until ended() holds, as the misbehaviour of path needs; false when the bound of
// real time (or 60 virtual seconds of trickle) ran out first.
inline bool driveUntil(WebWorld& world, HttpServer& server, const std::string& path, Drive drive,
                       const std::function<bool()>& ended) {
  switch (drive) {
    case Drive::Hold:
      return world.runUntil(ended);
    case Drive::Silent:
      if (!world.holdUntil([&] { return ended() || server.hits(path) > 0; })) return false;
      return world.runUntil(ended, 0.1f, std::chrono::milliseconds(0));
    case Drive::Stalled:
      if (!world.holdUntil([&] { return ended() || engine::WebRequestTestAccess::responseBegun(server.url(path)); })) {
        return false;
      }
      return world.runUntil(ended, 0.1f, std::chrono::milliseconds(0));
    case Drive::Trickle:
      for (std::size_t sent = 1; sent <= 60 && !ended(); ++sent) {
        server.release(path, 1);
        // Virtual time runs only once the byte has reached the client.
        if (!world.holdUntil([&] {
              return ended() || engine::WebRequestTestAccess::arrived(server.url(path)) >= sent;
            })) {
          return false;
        }
        world.runFor(1.0f, 0.1f, std::chrono::milliseconds(0));
      }
      return ended();
  }
  return false;
}

}  // namespace harbor::testing
