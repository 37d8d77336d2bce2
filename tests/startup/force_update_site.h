#pragma once
// The forced-update test world: a store under a temporary root, the loopback update server with
// one forced list and its files, and the run of one update on virtual time. Header-only; used by
// the forced-update tests and the crash-consistency program. Main thread only.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/application.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/md5.h"
#include "platform/engine/stored_tree.h"
#include "resources/ab_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "resources/www_loader.h"
#include "startup/force_file_list.h"
#include "startup/local_config.h"
#include "support/http_server.h"

namespace harbor::testing {

struct ListedFile {
  ListedFile(std::string res_, std::string bytes_, int ver_ = 1, std::string md5_ = "", int size_ = -1)
      : res(std::move(res_)), bytes(std::move(bytes_)), ver(ver_), md5(std::move(md5_)), size(size_) {}
  std::string res;    // "name" or "language/name"
  std::string bytes;  // what the server sends
  int ver = 1;
  std::string md5;    // listed MD5; empty: the MD5 of bytes
  int size = -1;      // listed size; -1: bytes.size()
};

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where a file of the list lies under a persistent folder, the record's language folder kept.
inline std::filesystem::path forcedPathOf(const std::filesystem::path& persistent, const std::string& res) {
  std::string suffix = res.find('.') == std::string::npos ? ".9" : "";
  return persistent / "abForce" / (res + suffix);
}

// Points the application and the store at root/pkg and root/data.
inline void useStore(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "pkg");
  std::filesystem::create_directories(root / "data");
  engine::Application::setPackagePath(root / "pkg");
  engine::Application::setPersistentDataPath(root / "data");
  PathUtil::Setup((root / "pkg").string(), (root / "data").string());
}

// The update server side: serves "/list/<version>.json" and each file at
// "/files/v<ver>/<key>[.9]".
class ForceUpdateSite {
 public:
  explicit ForceUpdateSite(HttpServer& server) : m_server(server) {}

  // The list address template (its {2} is the forced version) and the file address template as
  // the version configuration hands it over, with the per-file {0} still to fill.
  std::string listUrl() const { return m_server.url("/list/{2}.json"); }
  std::string fileUrl() const { return m_server.url("/files/v{0}/"); }

  static std::string fileRoute(const ListedFile& f) {
    std::string suffix = f.res.find('.') == std::string::npos ? ".9" : "";
    return "/files/v" + std::to_string(f.ver) + "/" + f.res + suffix;
  }

  static std::string listText(const std::vector<ListedFile>& files, const std::string& extra = "") {
    engine::JsonNode arr = engine::JsonNode::array();
    for (const ListedFile& f : files) {
      engine::JsonNode r = engine::JsonNode::object();
      r.set("res", f.res);
      r.set("md5", f.md5.empty() ? engine::Md5::hexUpper(f.bytes) : f.md5);
      r.set("ver", f.ver);
      r.set("size", f.size < 0 ? static_cast<int>(f.bytes.size()) : f.size);
      r.set("level", 1);
      arr.add(std::move(r));
    }
    engine::JsonNode root = engine::JsonNode::object();
    root.set("files", std::move(arr));
    std::string text = root.dump();
    if (!extra.empty()) text.insert(text.size() - 1, "," + extra);
    return text;
  }

  void publish(int version, const std::vector<ListedFile>& files, const std::string& extra = "") {
    m_server.serve("/list/" + std::to_string(version) + ".json", listText(files, extra));
    for (const ListedFile& f : files) m_server.serve(fileRoute(f), f.bytes);
  }

  int hits(const ListedFile& f) const { return m_server.hits(fileRoute(f)); }

 private:
  HttpServer& m_server;
};

// Starts the update: version, both address lists, callback.
inline void startUpdate(ForceFileList& list, const ForceUpdateSite& site, int version, std::function<void()> done) {
  list.Reset(version);
  list.SetUrlList({site.listUrl()});
  list.SetDownloadUrl({site.fileUrl()});
  list.CheckUpdate(0, std::move(done));
}

}  // namespace harbor::testing
