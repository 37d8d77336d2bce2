#pragma once
// Tests' way into WebRequest's internals: what the transfer thread has seen, so a test can wait
// for the client side of loopback I/O before it lets virtual time run. Main thread only.

#include <cstddef>
#include <string>

#include "platform/engine/web_request.h"

namespace harbor::engine {

struct WebRequestTestAccess {
  // Body bytes received by the live requests whose URL starts with urlPrefix.
  static std::size_t arrived(const std::string& urlPrefix) {
    std::size_t n = 0;
    for (const WebRequest* r : WebRequest::liveRequests()) {
      if (r->url().compare(0, urlPrefix.size(), urlPrefix) == 0) n += r->arrived();
    }
    return n;
  }
  // Whether a live request whose URL starts with urlPrefix has seen its response begin.
  static bool responseBegun(const std::string& urlPrefix) {
    for (const WebRequest* r : WebRequest::liveRequests()) {
      if (r->url().compare(0, urlPrefix.size(), urlPrefix) == 0 && r->responseBegun()) return true;
    }
    return false;
  }
  // Whether a live request whose URL starts with urlPrefix has ended at the transfer thread.
  static bool transferEnded(const std::string& urlPrefix) {
    for (const WebRequest* r : WebRequest::liveRequests()) {
      if (r->url().compare(0, urlPrefix.size(), urlPrefix) == 0 && r->transferEnded()) return true;
    }
    return false;
  }
};

}  // namespace harbor::engine
