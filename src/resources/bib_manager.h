#pragma once
// Bundles packed back to back in one container file of the package, each read at its byte
// offset (BibManager); AbcManager derives from it for the review container. Main thread only.
// The ab/bib/abc/obb prefixes of the store's classes and files are the names scripts and stored
// files use; they are kept as they stand.

#include <map>
#include <optional>
#include <string>

#include "resources/bundle_loader_queue.h"

namespace harbor {

class BibManager : public BundleLoaderQueue {
 public:
  static BibManager& Singleton();

  // Sets the container and its offsets once; a second call warns and keeps the first.
  void Init(const std::string& path, std::map<std::string, int32_t> bibMap);
  // Whether the offset map holds the name (".9" added when it has no dot; no language folder).
  bool Contains(const std::string& withFolderResName);
  // The bundle at the container key's offset, loaded synchronously; null when absent.
  BundlePtr LoadAssetBundle(const std::string& resName);
  // The immediate load: the forced-update file of the key, else of the name, else the
  // container region; then onCmp(resName, bundle) when given.
  BundlePtr LoadAssetBundle(const std::string& resName, const BundleCallback& onCmp);
  void LoadAssetBundleAsync(const std::string& resName, BundleCallbacks onCmp, ResPriority priority);

  // resLanguage + "/" + name for a language variant, else name; ".9" when it has no dot.
  std::string ContainerKey(const std::string& name);

  const std::string& bibPath() const { return m_bibPath; }
  std::optional<int32_t> offsetOf(const std::string& key) const;

 protected:
  friend struct BibManagerTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  void resetState();
  BibManager() = default;
  virtual void ensureOffsets();
  virtual const char* loaderName() const { return "BibManager"; }
  BundlePtr loadRegion(const std::string& key);

  std::string queueKey(const std::string& name) override { return ContainerKey(name); }
  std::shared_ptr<engine::BundleRequest> startQueuedLoad(const std::string& name, const std::string& key) override;
  std::string missingCallbackError(const std::string& name, const std::string& key) override;

  std::string m_bibPath;
  std::optional<std::map<std::string, int32_t>> offsetMap;
};

}  // namespace harbor
