#pragma once
// The Android expansion file "main.<versionCode>.<package>.obb": many bundles back to back
// behind a header with an MD5 self-check and a table of (bundle key, version, offset).
// On other platforms every version is -1 and every load null. Main thread only.
// The obb prefix is the platform's and the stored file's name, kept as it stands.
//
// Header (big-endian):
//   0   int32  headerLength   whole header, this field included
//   4   string md5            32 upper-case hex digits: MD5 of the header with headerLength
//                             set to 0 and md5 replaced by the check text
//   38  string (unused), int64 (unused), int32 count, count x (string key, int32 version,
//       int32 offset)         offsets are absolute

#include <map>
#include <string>
#include <string_view>

#include "resources/bundle_loader_queue.h"

namespace harbor {

class ObbManager : public BundleLoaderQueue {
 public:
  struct Obb {
    int32_t version = 0;
    int32_t offset = 0;
  };

  // The 32 characters that stand in for the stored MD5 while the header is hashed; the tool
  // that writes expansion files uses the same text.
  static constexpr std::string_view kCheckText = "HarborExpansionHeaderCheck-v1.00";
  static constexpr size_t kFixedHeader = 38;
  static constexpr int32_t kMaxHeader = 64 << 20;

  static ObbManager& Singleton();

  int GetVersion(const std::string& withFolderResName);
  BundlePtr LoadAssetBundle(const std::string& resName, int version);
  BundlePtr LoadAssetBundle(const std::string& resName, int version, const BundleCallback& onCmp);
  void LoadAssetBundleAsync(const std::string& resName, int version, BundleCallbacks onCmp, ResPriority priority);

  // The MD5 text a header must carry (header given whole, headerLength bytes).
  static std::string HeaderMd5(std::string header);
  // Parses a header into a table; throws TableError when malformed or the check fails.
  static std::map<std::string, Obb> ParseHeader(std::string_view header);

  const std::string& obbFilePath() const { return m_obbFilePath; }
  bool inited() const { return m_inited; }
  const std::map<std::string, Obb>& obbMap() const { return m_obbMap; }

 protected:
  friend struct ObbManagerTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  void resetState();
  std::string queueKey(const std::string& name) override { return obbKey(name); }
  std::shared_ptr<engine::BundleRequest> startQueuedLoad(const std::string& name, const std::string& key) override;
  std::string missingCallbackError(const std::string& name, const std::string& key) override;

 private:
  ObbManager() = default;
  void initObb();
  std::string findPath();
  std::string obbKey(const std::string& name);
  const Obb* entry(const std::string& key);

  std::string m_obbFilePath;
  bool m_inited = false;
  std::map<std::string, Obb> m_obbMap;
};

}  // namespace harbor
