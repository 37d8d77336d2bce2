#pragma once
// The engine's web request: one GET of an http, https or file URL. The transfers run on one
// transfer thread (libcurl's multi interface), so they move at the network's speed whatever the
// frame rate; what a request shows (done, progress, error, bytes) changes only at pumpAll(),
// on the main thread. While requests are live, pumpAll runs once a frame from the main-thread
// queue; waiting code may also call it before it reads a request's state. A routine can wait
// on a request (wait::async). Every member is main thread only.
//
// TLS peers and host names are always verified; redirects go only to http and https; an HTTP
// status of 400 or more is an error. No request waits for ever: each carries Limits, checked at
// every pump on the current world's clock (virtual in tests): a response that has not begun
// within connectTimeoutSeconds, a transfer that moves fewer than lowSpeedBytesPerSecond on
// average over any lowSpeedSeconds, and a body larger than maxBodyBytes (refused at once, by
// its Content-Length when it has one) all end the request with an error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/async_operation.h"

namespace harbor::engine {

class WebRequest : public AsyncOperation {
  friend struct WebRequestTestAccess;

 public:
  struct Limits {
    double connectTimeoutSeconds = 10.0;
    std::size_t lowSpeedBytesPerSecond = 1024;
    double lowSpeedSeconds = 30.0;
    std::size_t maxBodyBytes = std::size_t{512} << 20;
  };
  // What get(url) uses; main thread. Loaders take these and narrow the body cap.
  static Limits& defaults();

  // Starts the request at once; it makes progress on each pumpAll().
  static std::unique_ptr<WebRequest> get(std::string url);
  static std::unique_ptr<WebRequest> get(std::string url, const Limits& limits);
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Advances every live request (non-blocking) and records the ones that have ended.
  static void pumpAll();
  // Number of requests started and not yet disposed.
  static std::size_t liveCount();

  const std::string& url() const { return m_url; }
  bool isDone() const override { return m_done; }
  bool isInProgress() const { return !m_done; }
  // 0..1 while loading (0 while the length is unknown); 1 once done without error.
  float progress() const override;
  // Empty while there is no error.
  const std::string& error() const { return m_error; }
  long statusCode() const { return m_status; }
  // Body bytes received as of the last pump (progress for callers that show sizes).
  std::size_t bytesReceived() const { return m_received; }
  // The whole body once done without error; empty before.
  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
  std::vector<std::uint8_t> takeBytes() { return std::move(m_bytes); }
  std::string_view text() const {
    return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
  }
  // Stops the transfer and frees its resources; the state read so far stays readable.
  void dispose();

 // Internal to the web request unit: what the transfer thread fills, shared with it.
  struct Transfer;

 private:
  static const std::vector<WebRequest*>& liveRequests();
  // Body bytes the transfer thread holds for this request now (the body, once collected).
  std::size_t arrived() const;
  // Whether the transfer thread has seen the response begin, and the transfer end.
  bool responseBegun() const;
  bool transferEnded() const;

  WebRequest(std::string url, const Limits& limits);
  // Takes over what the transfer thread has received; true once the transfer has ended.
  bool collect();
  void finish(int curlCode, long status, const std::string& statusLine, bool tooLarge, const char* curlError);
  // Ends a live request with this error (a limit it went past).
  void fail(std::string error);
  // Ends the request when it has gone past a time limit at time now.
  void checkLimits(double now);
  // Hands the transfer back to the transfer thread, which stops it and frees its handle.
  void release();

  std::string m_url;
  std::shared_ptr<Transfer> m_transfer;  // null once ended or disposed
  Limits m_limits;
  bool m_done = false;
  bool m_disposed = false;
  std::string m_error;
  long m_status = 0;
  std::int64_t m_expected = -1;
  std::size_t m_received = 0;
  bool m_responded = false;  // a header line or body byte has arrived
  double m_started = 0;      // clock seconds
  double m_windowStart = 0;  // the low-speed window: its start and the bytes received by then
  std::size_t m_windowBytes = 0;
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace harbor::engine
