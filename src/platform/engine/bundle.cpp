/*
 * Turns bundle images into live bundles, tracks the loaded ones by name and builds assets from
 * their entries on demand. File and memory loads both pass through Parse, which validates and
 * copies, and then registerLoaded, which claims the name and makes the bundle usable. Assets are
 * built on first request by take and remembered weakly, so whoever holds an asset decides how long
 * it lives. Asynchronous requests just store their arguments; polling isDone drives them through
 * the same synchronous code. The registry and the hold flag are shared without locks.
 */
#include "platform/engine/bundle.h"

#include <cstring>
#include <fstream>
#include <map>

#include <zlib.h>

#include "platform/engine/console_log.h"
#include "platform/engine/texture.h"

namespace harbor::engine {

namespace {

// Bundles loaded and not yet unloaded, by name. Weak: a bundle nobody holds is gone.
std::map<std::string, std::weak_ptr<Bundle>, std::less<>>& registry() {
  // The transparent comparator lets IsLoaded search with a string_view without building a string.
  static std::map<std::string, std::weak_ptr<Bundle>, std::less<>> r;
  return r;
}

// Checked by both isDone methods before they start or finish work; requests already done stay
// done, and synchronous loads ignore it.
bool g_holdAsync = false;

// Copied with memcpy because fields follow variable-length names and may sit at unaligned
// addresses.
uint32_t readU32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t readU16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void logFailure(std::string_view what, std::string_view why) {
  ConsoleLog::error("Failed to load bundle '" + std::string(what) + "': " + std::string(why) + ".");
}

// Runs when an asset is first taken, not during Parse, so a bundle with a malformed template still
// loads and just that asset comes back null. The asset takes the entry's name, not the name inside
// the template's root node.
std::shared_ptr<Asset> makeAsset(AssetType type, const std::string& name, const std::string& data) {
  if (type == AssetType::Template) {
    TemplateNode root;
    std::string error;
    auto json = JsonNode::parse(data, &error);
    if (!json || !TemplateNode::FromJson(*json, root, &error)) {
      ConsoleLog::error("Failed to load template '" + name + "': " + error + ".");
      return nullptr;
    }
    return std::make_shared<SceneTemplate>(name, data, std::move(root));
  }
  if (type == AssetType::Texture) return Texture::FromBytes(name, data);
  return std::make_shared<Asset>(type, name, data);
}

}  // namespace

uint64_t Bundle::PeekLength(std::string_view header) {
  if (header.size() < 8 || readU32(header.data()) != kMagic) return 0;
  return readU32(header.data() + 4);
}

// Returns a bundle that is not yet registered: m_loaded is still false, so LoadAsset gives null
// until registerLoaded accepts it.
std::shared_ptr<Bundle> Bundle::Parse(std::string_view b, uint32_t crc, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Bundle> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The smallest image is 20 bytes: 10 of header, 2 for the name length, 4 for the asset count and
  // 4 for the CRC.
  if (b.size() < kHeaderSize + 2 + 4 + 4) return fail("shorter than a bundle header");
  if (readU32(b.data()) != kMagic) return fail("no bundle magic");
  uint64_t total = readU32(b.data() + 4);
  if (total < kHeaderSize + 2 + 4 + 4 || total > b.size()) return fail("length " + std::to_string(total) + " does not fit");
  if (readU16(b.data() + 8) != 1) return fail("unknown format version " + std::to_string(readU16(b.data() + 8)));
  // Bytes after the stated length belong to whatever follows the bundle, so they are cut off
  // before the CRC is located and computed.
  b = b.substr(0, total);
  uint32_t stored = readU32(b.data() + total - 4);
  uint32_t actual = static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(total - 4)));
  if (stored != actual) return fail("CRC mismatch");
  // Zero means the caller expects no particular CRC; the stored one has been checked either way.
  if (crc != 0 && crc != actual) return fail("CRC differs from the expected one");

  size_t pos = kHeaderSize;
  const size_t end = total - 4;
  // Every advance of pos follows a need check that covers it, so pos never passes end and this
  // unsigned subtraction cannot wrap. Keep that pairing when adding a field.
  auto need = [&](size_t n) { return n <= end - pos; };
  // The constructor is private, so make_shared could not call it.
  auto bundle = std::shared_ptr<Bundle>(new Bundle());
  if (!need(2)) return fail("truncated name");
  size_t nameLen = readU16(b.data() + pos);
  pos += 2;
  if (!need(nameLen)) return fail("truncated name");
  bundle->m_name.assign(b.data() + pos, nameLen);
  pos += nameLen;
  if (!need(4)) return fail("truncated asset count");
  uint32_t count = readU32(b.data() + pos);
  pos += 4;
  // Each asset takes at least 7 bytes, so larger counts cannot be honest.
  if (count > kMaxAssets || count > (end - pos) / 7) return fail("asset count " + std::to_string(count) + " does not fit");
  // The count is bounded by now: with 70 bytes left before the CRC, at most 10 entries (7 bytes
  // each when empty) get this far.
  bundle->m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!need(3)) return fail("truncated asset header");
    const auto type = static_cast<uint8_t>(b[pos]);
    const std::optional<AssetType> kind = assetTypeOf(type);
    if (!kind) return fail("unknown asset type " + std::to_string(type));
    size_t n = readU16(b.data() + pos + 1);
    pos += 3;
    // Covers the name and the 4-byte data length behind it in one check, so both reads below stay
    // inside the image.
    if (!need(n + 4)) return fail("truncated asset name");
    Entry e{*kind, std::string(b.data() + pos, n), {}, {}};
    pos += n;
    uint64_t dataLen = readU32(b.data() + pos);
    pos += 4;
    if (!need(dataLen)) return fail("truncated data of asset '" + e.name + "'");
    e.data.assign(b.data() + pos, dataLen);
    pos += dataLen;
    bundle->m_entries.push_back(std::move(e));
  }
  // The entries must end exactly where the CRC begins; leftover bytes mean that the count and the
  // contents disagree.
  if (pos != end) return fail("trailing bytes inside the bundle");
  return bundle;
}

// Claims the bundle's name. A refused bundle keeps m_loaded false, so its destructor leaves the
// registry entry of the bundle that owns the name alone.
std::shared_ptr<Bundle> Bundle::registerLoaded(std::shared_ptr<Bundle> b) {
  auto& r = registry();
  auto it = r.find(b->m_name);
  if (it != r.end() && !it->second.expired()) {
    logFailure(b->m_name, "another bundle of this name is already loaded");
    return nullptr;
  }
  // Also overwrites an expired entry of the same name.
  r[b->m_name] = b;
  b->m_loaded = true;
  return b;
}

std::shared_ptr<Bundle> Bundle::LoadFromMemory(std::string_view bytes, uint32_t crc) {
  std::string error;
  auto b = Parse(bytes, crc, &error);
  if (!b) {
    logFailure("<memory>", error);
    return nullptr;
  }
  return registerLoaded(std::move(b));
}

std::shared_ptr<Bundle> Bundle::LoadFromFile(const std::filesystem::path& path, uint32_t crc, uint64_t offset) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logFailure(path.string(), "cannot open the file");
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  auto size = static_cast<uint64_t>(in.tellg());
  // The first test guards the second: with size 100 and offset 120 the unsigned difference would
  // wrap to a huge number.
  if (offset > size || size - offset < 8) {
    logFailure(path.string(), "offset " + std::to_string(offset) + " leaves no bundle header");
    return nullptr;
  }
  char head[8];
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(head, 8);
  uint64_t total = PeekLength(std::string_view(head, 8));
  if (total == 0 || total > size - offset) {
    logFailure(path.string(), total == 0 ? "no bundle at offset " + std::to_string(offset) : "bundle runs past the end of the file");
    return nullptr;
  }
  std::string bytes(total, '\0');
  std::memcpy(bytes.data(), head, 8);
  in.read(bytes.data() + 8, static_cast<std::streamsize>(total - 8));
  if (!in) {
    logFailure(path.string(), "read failed");
    return nullptr;
  }
  std::string error;
  auto b = Parse(bytes, crc, &error);
  if (!b) {
    logFailure(path.string(), error);
    return nullptr;
  }
  return registerLoaded(std::move(b));
}

std::shared_ptr<BundleRequest> Bundle::LoadFromFileAsync(const std::filesystem::path& path, uint32_t crc, uint64_t offset) {
  auto r = std::make_shared<BundleRequest>();
  r->m_source = BundleRequest::Source::File;
  r->m_path = path;
  r->m_crc = crc;
  r->m_offset = offset;
  return r;
}

std::shared_ptr<BundleRequest> Bundle::LoadFromMemoryAsync(std::string bytes, uint32_t crc) {
  auto r = std::make_shared<BundleRequest>();
  r->m_source = BundleRequest::Source::Memory;
  r->m_bytes = std::move(bytes);
  r->m_crc = crc;
  return r;
}

// Advances by polls: the first one that is not held marks the request started, the next performs
// the whole load on the calling thread. A failed load also counts as done, with a null bundle, and
// is not retried. The request then shares ownership, so the bundle lives at least as long as the
// request.
bool BundleRequest::isDone() const {
  if (m_done) return true;
  if (g_holdAsync) return false;
  if (!m_started) {
    m_started = true;
    return false;
  }
  m_bundle = m_source == Source::File ? Bundle::LoadFromFile(m_path, m_crc, m_offset) : Bundle::LoadFromMemory(m_bytes, m_crc);
  m_done = true;
  return true;
}

// Bundles come out in name order, and the returned pointers keep them alive.
std::vector<std::shared_ptr<Bundle>> Bundle::AllLoaded() {
  std::vector<std::shared_ptr<Bundle>> out;
  for (auto& [name, weak] : registry()) {
    if (auto b = weak.lock()) out.push_back(std::move(b));
  }
  return out;
}

bool Bundle::IsLoaded(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it != r.end() && !it->second.expired();
}

void Bundle::HoldAsyncLoads(bool hold) { g_holdAsync = hold; }
bool Bundle::AsyncLoadsHeld() { return g_holdAsync; }

bool Bundle::Contains(std::string_view assetName) const {
  for (const Entry& e : m_entries) {
    if (e.name == assetName) return true;
  }
  return false;
}

std::vector<std::string> Bundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const Entry& e : m_entries) out.push_back(e.name);
  return out;
}

// While somebody holds the asset, repeated loads return the same object; after that it is rebuilt
// from the entry's bytes. A failed build leaves the cache empty, so the next request tries again
// and logs again.
std::shared_ptr<Asset> Bundle::take(Entry& e) {
  if (auto a = e.loaded.lock()) return a;
  auto a = makeAsset(e.type, e.name, e.data);
  e.loaded = a;
  return a;
}

std::shared_ptr<Asset> Bundle::LoadAsset(std::string_view assetName, std::optional<AssetType> type) {
  if (!m_loaded) return nullptr;
  for (Entry& e : m_entries) {
    // With duplicate names the first entry that also matches the type wins.
    if (e.name == assetName && (!type || e.type == *type)) return take(e);
  }
  return nullptr;
}

std::vector<std::shared_ptr<Asset>> Bundle::LoadAllAssets(std::optional<AssetType> type) {
  std::vector<std::shared_ptr<Asset>> out;
  if (!m_loaded) return out;
  for (Entry& e : m_entries) {
    if (type && e.type != *type) continue;
    // Entries that fail to build are left out, so the result can be shorter than the list of
    // names.
    if (auto a = take(e)) out.push_back(std::move(a));
  }
  return out;
}

std::shared_ptr<AssetRequest> Bundle::LoadAssetAsync(std::string_view assetName, std::optional<AssetType> type) {
  auto r = std::make_shared<AssetRequest>();
  // Held weakly, so a pending request does not keep the bundle alive.
  r->m_bundle = weak_from_this();
  r->m_name = assetName;
  r->m_type = type;
  return r;
}

std::shared_ptr<AssetRequest> Bundle::LoadAllAssetsAsync(std::optional<AssetType> type) {
  auto r = std::make_shared<AssetRequest>();
  r->m_bundle = weak_from_this();
  r->m_all = true;
  r->m_type = type;
  return r;
}

// Polled in the same two steps as BundleRequest. If the bundle has been destroyed or unloaded by
// the second poll, the request still finishes, with no assets, so a waiting routine is not stuck.
bool AssetRequest::isDone() const {
  if (m_done) return true;
  if (g_holdAsync) return false;
  if (!m_started) {
    m_started = true;
    return false;
  }
  if (auto b = m_bundle.lock()) {
    if (m_all) {
      m_assets = b->LoadAllAssets(m_type);
    } else if (auto a = b->LoadAsset(m_name, m_type)) {
      m_assets.push_back(std::move(a));
    }
  }
  m_done = true;
  return true;
}

// A second call does nothing. Entry names and types remain, so Contains and GetAllAssetNames still
// answer afterwards, while loads return nothing because m_loaded is false.
void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (!m_loaded) return;
  m_loaded = false;
  auto& r = registry();
  auto it = r.find(m_name);
  // Erasing the entry frees the name at once, even while callers still hold this bundle.
  if (it != r.end() && (it->second.expired() || it->second.lock().get() == this)) r.erase(it);
  for (Entry& e : m_entries) {
    if (unloadAllLoadedObjects) {
      // Reaches just the assets somebody still holds; without the flag they stay alive, and a
      // plain Asset or SceneTemplate has its own copy of the bytes cleared below.
      if (auto a = e.loaded.lock()) a->destroy();
    }
    e.data.clear();
    e.data.shrink_to_fit();
  }
}

Bundle::~Bundle() {
  if (!m_loaded) return;
  auto& r = registry();
  auto it = r.find(m_name);
  // By the time the destructor runs the last owner is gone, so this bundle's own entry reads as
  // expired; a live entry would belong to another bundle.
  if (it != r.end() && it->second.expired()) r.erase(it);
}

}  // namespace harbor::engine
