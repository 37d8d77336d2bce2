#pragma once
// SpecialMarker: asks the review-mark server whether this device is a store reviewer's; a
// positive reply puts the client in review mode. It always calls back, whatever the reply,
// so the mark never blocks start-up. Main thread only. Field names are the scripts' API.

#include <string>

#include "startup/base_downloader.h"

namespace harbor {

template <class T>
class SingleInstance;

class SpecialMarker : public BaseDownloader {
 public:
  static SpecialMarker& Singleton();

  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;
  // getOrgUrl() formatted with {0} the channel id and {1} the device's unique identifier.
  std::string getDownloadUrl() override;

  std::string ip;
  bool auditing = false;
  std::string Content;

 private:
  friend struct SpecialMarkerTestAccess;
  friend class SingleInstance<SpecialMarker>;
  SpecialMarker();
  static void reset();
};

}  // namespace harbor
