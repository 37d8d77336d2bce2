/*
 * Finds the Android expansion file, checks and parses its header once, and opens bundles inside it
 * by byte offset. Lookups here go through entry, which runs initObb on first use; initObb fills
 * m_obbMap through findPath and ParseHeader, and a failure on the way is logged and leaves the map
 * empty, so versions read as -1 and loads give null. Loads turn a bundle name into a table key
 * with obbKey, while GetVersion expects the language folder to be in the name already.
 */
#include "resources/obb_manager.h"

#include <filesystem>
#include <cstring>
#include <fstream>

#include "core/debuger.h"
#include "platform/engine/traced_error.h"
#include "platform/engine/application.h"
#include "platform/engine/md5.h"
#include "platform/native/android_bridge.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "resources/table_reader.h"

namespace harbor {

// HeaderMd5 copies exactly 32 bytes of this text and writes 32 as its length, so a text of another
// size would break the hash layout.
static_assert(ObbManager::kCheckText.size() == 32);

namespace {

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// the suffix.
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Unlike PathUtil::SuffixFor, a dot elsewhere does not stop the suffix: "a.bytes" becomes
// "a.bytes.9", while "a.9" stays as it is.
std::string withObbSuffix(const std::string& key) { return endsWith(key, ".9") ? key : key + ".9"; }

}  // namespace

ObbManager& ObbManager::Singleton() {
  static ObbManager instance;
  return instance;
}

// Works on its own copy, so the caller's header keeps its stored MD5. Bytes 0 to 3 become zero,
// bytes 4 and 5 the big-endian string length 32, and bytes 6 to 37 the check text, which ends
// exactly at kFixedHeader.
std::string ObbManager::HeaderMd5(std::string header) {
  if (header.size() < kFixedHeader) return {};
  std::memset(header.data(), 0, 4);
  header[4] = 0;
  header[5] = 32;
  std::memcpy(header.data() + 6, kCheckText.data(), 32);
  return engine::Md5::hexUpper(header);
}

std::map<std::string, ObbManager::Obb> ObbManager::ParseHeader(std::string_view header) {
  TableReader r(header);
  int32_t length = r.readInt();
  if (length < static_cast<int32_t>(kFixedHeader) || static_cast<size_t>(length) != header.size()) {
    throw TableError("header length " + std::to_string(length) + " does not fit");
  }
  std::string md5 = r.readString();
  // The position is 38 only if the stored text was 32 bytes long: 4 for the length, 2 for the
  // string prefix, 32 for the digits. initObb compares this message word for word, so change both
  // together.
  if (r.pos() != kFixedHeader || HeaderMd5(std::string(header)) != md5) throw TableError("obb文件异常，校验失败");
  r.skipString();
  r.readLong();
  // The smallest record takes 10 bytes: a 2-byte string prefix and two 4-byte integers.
  int32_t count = r.readCount(10);
  std::map<std::string, Obb> table;
  for (int32_t i = 0; i < count; ++i) {
    std::string key = r.readString();
    Obb obb;
    obb.version = r.readInt();
    obb.offset = r.readInt();
    if (obb.offset < 0) throw TableError("negative offset of '" + key + "'");
    // A key that occurs twice keeps its last record.
    table[key] = obb;
  }
  return table;
}

// With version code 12 and package com.example.game the file name is main.12.com.example.game.obb.
// Unmounted storage gives "none", which initObb then tests like any other path.
std::string ObbManager::findPath() {
  native::AndroidJavaClass environment("android.os.Environment");
  std::string state = environment.CallStaticString("getExternalStorageState");
  if (state != "mounted") {
    Debuger::Err("obb getExternalStorageState>", state);
    return "none";
  }
  native::AndroidActivity activity;
  std::string packageName = activity.getPackageName();
  int versionCode = activity.getVersionCode(packageName, 0);
  std::string storage = environment.CallStaticString("getExternalStorageDirectory.getPath");
  std::string folder = storage + "/Android/obb/" + packageName;
  return folder + "/main." + std::to_string(versionCode) + "." + packageName + ".obb";
}

void ObbManager::initObb() {
  if (m_inited) return;
  // Set before the work, so a failed attempt is not repeated on each lookup; only resetState
  // allows another.
  m_inited = true;
  if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
  try {
    if (m_obbFilePath.empty()) m_obbFilePath = findPath();
    Debuger::Wrn("obbFilePath:" + m_obbFilePath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_obbFilePath, ec)) {
      Debuger::Err("obb file not exist");
      return;
    }
    std::ifstream in(m_obbFilePath, std::ios::binary);
    auto size = static_cast<uint64_t>(std::filesystem::file_size(m_obbFilePath));
    if (size < 4) {
      Debuger::Err("obb文件异常，stream.Length < intLength");
      return;
    }
    char head[4];
    in.read(head, 4);
    int32_t length = TableReader(std::string_view(head, 4)).readInt();
    // A negative length skips this test and is caught by the range check below. Both run before
    // the header buffer is allocated, so a damaged length cannot ask for a huge one.
    if (length >= 0 && size < static_cast<uint64_t>(length)) {
      Debuger::Err("obb文件异常，stream.Length < length");
      return;
    }
    if (length < static_cast<int32_t>(kFixedHeader) || length > kMaxHeader) {
      Debuger::Err("Failed to read expansion file '" + m_obbFilePath + "': header length " + std::to_string(length) +
                   " is outside " + std::to_string(kFixedHeader) + ".." + std::to_string(kMaxHeader) + ".");
      return;
    }
    std::string header(static_cast<size_t>(length), '\0');
    std::memcpy(header.data(), head, 4);
    in.read(header.data() + 4, length - 4);
    if (!in) throw TableError("read failed");
    in.close();
    try {
      m_obbMap = ParseHeader(header);
    } catch (const TableError& e) {
      // A failed check gets its own short line; other table errors go on to the outer handler,
      // which logs the full description.
      if (std::string_view(e.what()) == "obb文件异常，校验失败") {
        Debuger::Err("obb文件异常，校验失败");
        return;
      }
      throw;
    }
  } catch (const std::exception&) {
    Debuger::Err(engine::describeCurrentException());
    m_obbMap.clear();
  }
}

// With resLanguage "en" and a variant listed for "ui/main", the key is "en/ui/main.9"; without a
// variant it is "ui/main.9".
std::string ObbManager::obbKey(const std::string& name) {
  std::string key = ResDepManager::Singleton().IsDefLanguage(name) ? PathUtil::resLanguage + "/" + name : name;
  return withObbSuffix(key);
}

// The pointer leads into m_obbMap and holds until that map is cleared.
const ObbManager::Obb* ObbManager::entry(const std::string& key) {
  initObb();
  auto it = m_obbMap.find(key);
  return it == m_obbMap.end() ? nullptr : &it->second;
}

int ObbManager::GetVersion(const std::string& withFolderResName) {
  const Obb* obb = entry(withObbSuffix(withFolderResName));
  return obb ? obb->version : -1;
}

BundlePtr ObbManager::LoadAssetBundle(const std::string& resName, int version) {
  const Obb* obb = entry(obbKey(resName));
  // The version is a minimum: a stored 5 serves a request for 5 or 4, but not for 6.
  if (!obb || obb->version < version) return nullptr;
  return engine::Bundle::LoadFromFile(m_obbFilePath, 0, static_cast<uint64_t>(obb->offset));
}

BundlePtr ObbManager::LoadAssetBundle(const std::string& resName, int version, const BundleCallback& onCmp) {
  BundlePtr bundle = LoadAssetBundle(resName, version);
  if (onCmp) CallGuarded([&] { onCmp(resName, bundle); });
  return bundle;
}

void ObbManager::LoadAssetBundleAsync(const std::string& resName, int version, BundleCallbacks onCmp,
                                      ResPriority priority) {
  std::string key = obbKey(resName);
  const Obb* obb = entry(key);
  // A load that is bound to fail is also answered at once, so it takes no place in the queue.
  bool atOnce = priority == ResPriority::Sync || !obb || obb->version < version;
  // The lambda refers to resName and version by reference, so it must not be kept after this call
  // returns.
  request(resName, key, std::move(onCmp), priority, atOnce, [&] { return LoadAssetBundle(resName, version); });
}

std::shared_ptr<engine::BundleRequest> ObbManager::startQueuedLoad(const std::string&, const std::string& key) {
  // Looks the entry up again by key, as the queue keeps no pointer from here; the version was
  // already compared in LoadAssetBundleAsync.
  const Obb* obb = entry(key);
  if (!obb) return nullptr;
  return engine::Bundle::LoadFromFileAsync(m_obbFilePath, 0, static_cast<uint64_t>(obb->offset));
}

std::string ObbManager::missingCallbackError(const std::string&, const std::string& key) {
  return "ObbManager加载ab文件，怎么可能没有回调：" + key;
}

void ObbManager::resetState() {
  m_obbFilePath.clear();
  m_inited = false;
  m_obbMap.clear();
  toLoadList.clear();
  loadingMap.clear();
  loadingPriMap.clear();
}

}  // namespace harbor
