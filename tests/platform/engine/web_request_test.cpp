/*
 * Drives web requests against a loopback server and local files, covering results, refusals,
 * limits and waiting from a routine. A request moves on when WebRequest::pumpAll runs, so the
 * tests pump in short sleeps, or let the world's steps do it, until the request ends. Two clocks
 * are in play: the waiting loops are bounded by real time, while the request's own time limits
 * follow the virtual world's clock. The server can hold a body back and release it in pieces,
 * which lets a test stop a transfer at an exact byte.
 */
#include "platform/engine/web_request.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "support/http_server.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"
#include "support/web_request_test_access.h"

namespace harbor::engine {
namespace {

using harbor::testing::HttpServer;
using harbor::testing::TempDir;
using namespace std::chrono_literals;

// Pumps like the frame loop does until the request ends (bounded: loopback answers quickly).
void pumpUntilDone(WebRequest& r, std::chrono::milliseconds limit = 10s) {
  // Reaching the limit is not reported here, so a caller that depends on the end checks isDone
  // itself.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!r.isDone() && std::chrono::steady_clock::now() < end) {
    WebRequest::pumpAll();
    std::this_thread::sleep_for(1ms);
  }
}

std::string text(const WebRequest& r) { return std::string(r.text()); }

TEST(WebRequest, FetchesHttpBodyWithFullProgress) {
  HttpServer server;
  std::string body(200000, 'x');
  // A zero byte in the middle shows that the body is taken by length; treated as a C string it
  // would end at 12345.
  body[12345] = '\0';
  server.serve("/a/b.txt", body);
  auto r = WebRequest::get(server.url("/a/b.txt?7"));
  EXPECT_TRUE(r->isInProgress());
  // Nothing has been pumped yet, so progress has to be exactly 0.
  EXPECT_EQ(r->progress(), 0.0f);
  pumpUntilDone(*r);
  ASSERT_TRUE(r->isDone());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->statusCode(), 200);
  EXPECT_EQ(r->progress(), 1.0f);
  EXPECT_EQ(text(*r), body);
  // The query is sent to the server in full, although the body was registered under the path
  // alone.
  EXPECT_EQ(server.targets().back(), "/a/b.txt?7");
}

TEST(WebRequest, HttpErrorStatusIsAnErrorWithoutBytes) {
  HttpServer server;
  server.serve("/f", "data");
  // The first request for /f gets 503 and later ones the data, so the retry below shows that a
  // failure is not remembered for the URL.
  server.failFirst("/f", 1, 503);
  auto missing = WebRequest::get(server.url("/nothing"));
  auto failed = WebRequest::get(server.url("/f"));
  // Pumping serves all requests at once, so waiting for this one moves the other along too.
  pumpUntilDone(*missing);
  pumpUntilDone(*failed);
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing->statusCode(), 404);
  EXPECT_TRUE(missing->bytes().empty());
  EXPECT_EQ(failed->error(), "HTTP/1.1 503 Service Unavailable");
  auto again = WebRequest::get(server.url("/f"));
  pumpUntilDone(*again);
  EXPECT_EQ(again->error(), "");
  EXPECT_EQ(text(*again), "data");
}

TEST(WebRequest, ReadsFileUrlsAndReportsMissingFiles) {
  TempDir dir;
  // The length is given because the literal contains a zero byte, at which the string would
  // otherwise end.
  auto path = dir.write("cache/x.bin", std::string("\x01\x02\x00\x03", 4));
  auto r = WebRequest::get("file://" + path.string());
  pumpUntilDone(*r);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(text(*r), std::string("\x01\x02\x00\x03", 4));

  auto missing = WebRequest::get("file://" + (dir.path() / "none.bin").string());
  pumpUntilDone(*missing);
  EXPECT_TRUE(missing->isDone());
  EXPECT_NE(missing->error(), "");
}

TEST(WebRequest, RefusesSelfSignedHttps) {
  HttpServer server(HttpServer::Tls::SelfSigned);
  server.serve("/v.json", "{}");
  auto r = WebRequest::get(server.url("/v.json"));
  pumpUntilDone(*r);
  ASSERT_TRUE(r->isDone());
  EXPECT_NE(r->error(), "");
  EXPECT_TRUE(r->bytes().empty());
  // The certificate is refused during the handshake, before a request is sent, so the server
  // counts no hit.
  EXPECT_EQ(server.hits("/v.json"), 0);
}

TEST(WebRequest, FollowsRedirectsOnlyToHttp) {
  HttpServer server;
  TempDir dir;
  // The file exists and can be read, so the error below comes from the refused redirect and not
  // from a missing file.
  auto secret = dir.write("secret.txt", "local");
  server.serve("/real", "moved here");
  server.redirect("/old", server.url("/real"));
  server.redirect("/evil", "file://" + secret.string());
  auto ok = WebRequest::get(server.url("/old"));
  auto evil = WebRequest::get(server.url("/evil"));
  pumpUntilDone(*ok);
  pumpUntilDone(*evil);
  EXPECT_EQ(ok->error(), "");
  EXPECT_EQ(text(*ok), "moved here");
  EXPECT_NE(evil->error(), "");
  EXPECT_EQ(text(*evil), "");
}

TEST(WebRequest, BodyOverTheLimitFails) {
  HttpServer server;
  server.serve("/big", std::string(5000, 'b'));
  server.serve("/chunked", std::string(5000, 'c'));
  WebRequest::Limits limits;
  // 5000 bytes against 4096: the request fails as a whole, and the part that did arrive is not
  // handed out.
  limits.maxBodyBytes = 4096;
  auto big = WebRequest::get(server.url("/big"), limits);
  pumpUntilDone(*big);
  EXPECT_NE(big->error().find("body larger than 4096 bytes"), std::string::npos) << big->error();
  EXPECT_TRUE(big->bytes().empty());
}

TEST(WebRequest, StalledTransferShowsPartialProgressAndDisposes) {
  HttpServer server;
  server.serve("/s", std::string(1000, 's'));
  server.gate("/s");
  // 250 of 1000 bytes pass the gate and the rest stays held, so progress stops at exactly 0.25.
  server.release("/s", 250);
  // Counted as a difference, so requests still alive from elsewhere do not disturb the check.
  std::size_t before = WebRequest::liveCount();
  auto r = WebRequest::get(server.url("/s"));
  auto end = std::chrono::steady_clock::now() + 60s;
  while (r->progress() < 0.25f && std::chrono::steady_clock::now() < end) {
    WebRequest::pumpAll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FLOAT_EQ(r->progress(), 0.25f);
  EXPECT_TRUE(r->isInProgress());
  EXPECT_EQ(WebRequest::liveCount(), before + 1);
  // Disposing counts as an end with an error, and the request leaves the live count at once,
  // without another pump.
  r->dispose();
  EXPECT_TRUE(r->isDone());
  EXPECT_NE(r->error(), "");
  EXPECT_EQ(WebRequest::liveCount(), before);
}

// Bounded wait for loopback I/O while the world's clock stands still.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // False on timeout lets the caller assert, so a stuck transfer fails the test and does not
    // hang it.
    if (std::chrono::steady_clock::now() > end) return false;
    WebRequest::pumpAll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(WebRequest, TimeLimitsRunOnTheWorldClock) {
  HttpServer server;
  // Three stages are set up: silent accepts the request and never answers, quiet answers but sends
  // no body, and steady gets its body in portions.
  server.silent("/silent");
  for (auto p : {"/quiet", "/steady"}) {
    server.serve(p, std::string(100, 'x'));
    server.gate(p);
  }
  harbor::testing::VirtualWorld world;
  WebRequest::Limits limits;
  limits.connectTimeoutSeconds = 2;
  limits.lowSpeedBytesPerSecond = 10;
  limits.lowSpeedSeconds = 3;
  auto silent = WebRequest::get(server.url("/silent"), limits);
  auto quiet = WebRequest::get(server.url("/quiet"), limits);
  auto steady = WebRequest::get(server.url("/steady"), limits);
  // All three must have reached their stage before the clock moves; otherwise time would be
  // charged to a request still connecting.
  ASSERT_TRUE(pumpUntil([&] {
    return server.hits("/silent") == 1 && WebRequestTestAccess::responseBegun(server.url("/quiet")) &&
           WebRequestTestAccess::responseBegun(server.url("/steady"));
  }));
  WebRequest::pumpAll();  // the clock has not moved: the windows start at 0

  // 1.9 is just inside the limit of 2, and the further 0.2 makes 2.1, just past it. Quiet has then
  // been idle for 2.1 of its 3 seconds and must still run.
  world.stepFor(1.9);
  EXPECT_TRUE(silent->isInProgress());
  world.stepFor(0.2);
  ASSERT_TRUE(silent->isDone());
  EXPECT_EQ(silent->error(), "Failed to receive '" + server.url("/silent") + "': no response within 2 s.");
  EXPECT_TRUE(quiet->isInProgress());

  // 30 bytes a second keeps steady above the floor; quiet moves nothing.
  for (std::size_t sent = 30; sent <= 90; sent += 30) {
    server.release("/steady", 30);
    // The bytes travel in real time, so their arrival is awaited before the clock steps; otherwise
    // the second could pass without them and steady would seem too slow.
    ASSERT_TRUE(pumpUntil([&] { return WebRequestTestAccess::arrived(server.url("/steady")) == sent; }));
    world.stepFor(1.0);
  }
  ASSERT_TRUE(quiet->isDone());
  EXPECT_EQ(quiet->error(), "Failed to receive '" + server.url("/quiet") + "': less than 10 bytes a second for 3 s.");
  EXPECT_TRUE(quiet->bytes().empty());
  EXPECT_TRUE(steady->isInProgress());
  // 90 bytes were sent in the loop, and these 10 complete the 100.
  server.release("/steady", 10);
  pumpUntilDone(*steady);
  EXPECT_EQ(steady->error(), "");
  EXPECT_EQ(steady->bytes().size(), 100u);
}

struct RoutineHost : Component {};

// The request is taken by value, so the coroutine's frame keeps it alive while it waits. out is a
// bare pointer and must stay valid until the routine has finished.
Routine awaitBody(std::shared_ptr<WebRequest> request, std::string* out) {
  co_yield wait::async(request);
  *out = std::string(request->text());
}

TEST(WebRequest, RoutineWaitingOnARequestEndsAsTheFramesPumpIt) {
  HttpServer server;
  server.serve("/w", "waited");
  harbor::testing::VirtualWorld world;
  auto object = world.createObject();
  auto& host = object->addComponent<RoutineHost>();
  std::string got;
  host.startRoutine(awaitBody(WebRequest::get(server.url("/w")), &got));
  auto end = std::chrono::steady_clock::now() + 10s;
  // An empty string means not finished yet, which works because the served body is not empty. No
  // pumpAll is called here: the world's steps must do it, and the sleep gives the loopback real
  // time.
  while (got.empty() && std::chrono::steady_clock::now() < end) {
    world.step();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(got, "waited");
}

}  // namespace
}  // namespace harbor::engine
