#pragma once
// Asset bundles in our own container format, and their loads. Main thread only.
//
// A bundle is self-delimiting, so a load given a file and an offset finds its end:
//   0   "HBDL"                      magic
//   4   u32 totalLength             bytes of this bundle, magic to CRC included
//   8   u16 version (1)
//   10  u16 n, n bytes              the bundle's name (two loaded bundles never share one)
//   ..  u32 assetCount
//   ..  assetCount x { u8 type, u16 n, n bytes name, u32 n, n bytes data }
//   end u32 CRC-32 of every byte before it
// All numbers little-endian. A load checks every length against totalLength and the CRC before
// anything is allocated; a bad bundle loads as null with an error line.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/async_operation.h"
#include "platform/engine/bundle_asset.h"

namespace harbor::engine {

class Bundle;
class BundleRequest;
class AssetRequest;

class Bundle : public std::enable_shared_from_this<Bundle> {
 public:
  static constexpr uint32_t kMagic = 0x4C444248;  // "HBDL" read little-endian
  static constexpr size_t kHeaderSize = 10;
  static constexpr size_t kMaxAssets = 1u << 20;

  // Synchronous loads; null when the bytes are no bundle, the CRC (when crc != 0) differs,
  // or a bundle of the same name is still loaded.
  static std::shared_ptr<Bundle> LoadFromFile(const std::filesystem::path& path, uint32_t crc = 0, uint64_t offset = 0);
  static std::shared_ptr<Bundle> LoadFromMemory(std::string_view bytes, uint32_t crc = 0);
  // Asynchronous loads: the request completes a frame after it is first polled.
  static std::shared_ptr<BundleRequest> LoadFromFileAsync(const std::filesystem::path& path, uint32_t crc = 0,
                                                          uint64_t offset = 0);
  static std::shared_ptr<BundleRequest> LoadFromMemoryAsync(std::string bytes, uint32_t crc = 0);

  // Bundles loaded and not yet unloaded.
  static std::vector<std::shared_ptr<Bundle>> AllLoaded();
  static bool IsLoaded(std::string_view name);
  // Test hook: while held, asynchronous requests stay pending.
  static void HoldAsyncLoads(bool hold);
  static bool AsyncLoadsHeld();

  // Parses a bundle image, for tools and fuzzing: nullptr and *error when it is not one.
  static std::shared_ptr<Bundle> Parse(std::string_view bytes, uint32_t crc, std::string* error);
  // Size of the bundle image starting at bytes, read from its header; 0 when it is none.
  static uint64_t PeekLength(std::string_view header);

  const std::string& name() const { return m_name; }
  bool loaded() const { return m_loaded; }
  bool Contains(std::string_view assetName) const;
  std::vector<std::string> GetAllAssetNames() const;

  // One asset by name (and type, when given); null when absent or the bundle is unloaded.
  std::shared_ptr<Asset> LoadAsset(std::string_view assetName, std::optional<AssetType> type = std::nullopt);
  std::vector<std::shared_ptr<Asset>> LoadAllAssets(std::optional<AssetType> type = std::nullopt);
  std::shared_ptr<AssetRequest> LoadAssetAsync(std::string_view assetName, std::optional<AssetType> type = std::nullopt);
  std::shared_ptr<AssetRequest> LoadAllAssetsAsync(std::optional<AssetType> type = std::nullopt);

  // Frees the bundle so its name may load again; with unloadAllLoadedObjects the assets
  // already taken from it are destroyed too (they read as not alive).
  void Unload(bool unloadAllLoadedObjects);

  ~Bundle();

 private:
  struct Entry {
    AssetType type;
    std::string name;
    std::string data;
    std::weak_ptr<Asset> loaded;
  };
  Bundle() = default;
  std::shared_ptr<Asset> take(Entry& e);
  static std::shared_ptr<Bundle> registerLoaded(std::shared_ptr<Bundle> b);

  std::string m_name;
  std::vector<Entry> m_entries;
  bool m_loaded = false;
};

// An asynchronous bundle load. The engine starts it when first polled and finishes it on the
// next poll; priority (ResPriority's numbers) may be changed until then.
class BundleRequest : public AsyncOperation {
 public:
  bool isDone() const override;
  float progress() const override { return m_done ? 1.0f : (m_started ? 0.5f : 0.0f); }
  int priority = 0;
  // The loaded bundle once done; null on failure.
  std::shared_ptr<Bundle> bundle() const { return m_bundle; }

 private:
  friend class Bundle;
  enum class Source { File, Memory };
  Source m_source = Source::File;
  std::filesystem::path m_path;
  uint64_t m_offset = 0;
  uint32_t m_crc = 0;
  std::string m_bytes;
  mutable bool m_started = false;
  mutable bool m_done = false;
  mutable std::shared_ptr<Bundle> m_bundle;
};

class AssetRequest : public AsyncOperation {
 public:
  bool isDone() const override;
  float progress() const override { return m_done ? 1.0f : 0.0f; }
  int priority = 0;
  std::shared_ptr<Asset> asset() const { return m_assets.empty() ? nullptr : m_assets.front(); }
  const std::vector<std::shared_ptr<Asset>>& allAssets() const { return m_assets; }

 private:
  friend class Bundle;
  std::weak_ptr<Bundle> m_bundle;
  std::string m_name;
  bool m_all = false;
  std::optional<AssetType> m_type;
  mutable bool m_started = false;
  mutable bool m_done = false;
  mutable std::vector<std::shared_ptr<Asset>> m_assets;
};

}  // namespace harbor::engine
