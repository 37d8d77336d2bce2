#pragma once
// Notice: the text the login screen shows, fetched from the update server. Each result is
// announced on GED::ED() as NoticeLoaded (no data); a failed round keeps the previous text.
// Main thread only.

#include <string>

#include "startup/base_downloader.h"

namespace harbor {

class Notice : public BaseDownloader {
 public:
  static Notice& Singleton();

  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;

  std::string Content;

 private:
  friend struct NoticeTestAccess;
  Notice();
  // Back to the state at process start (tests).
  static void reset();
};

}  // namespace harbor
