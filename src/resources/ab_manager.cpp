#include "resources/ab_manager.h"

#include <filesystem>

#include "core/debuger.h"
#include "platform/engine/traced_error.h"
#include "platform/engine/packaged_resources.h"
#include "platform/engine/stored_tree.h"
#include "resources/abc_manager.h"
#include "resources/bib_manager.h"
#include "resources/build_in_list.h"
#include "resources/path_util.h"

namespace harbor {

namespace {

std::unique_ptr<ABManager>& instance() {
  static std::unique_ptr<ABManager> p;
  return p;
}

}  // namespace

ABManager& ABManager::Singleton() {
  auto& p = instance();
  if (!p) {
    p.reset(new ABManager());
    p->LoadVersionConf();
  }
  return *p;
}

void ABManager::ResetForTests() { instance().reset(); }

ABManager::ABManager() = default;

void ABManager::LoadVersionConf() {
  UpdateForceFile();
  readBuildInList();
}

void ABManager::UpdateForceFile() {
  jsonForce = engine::JsonNode::object();
  PathUtil::EnsureSetup();
  const std::string& path = PathUtil::ForceFileListOutPath;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string error;
  auto tree = engine::StoredTree::Load(path, &error);
  if (!tree) {
    Debuger::Err(error + "\n");
    return;
  }
  if (tree->isObject()) jsonForce = std::move(*tree);
}

std::optional<std::string> ABManager::GetForceFileMD5(const std::string& withFolderResName) const {
  std::string key = withFolderResName + std::string(PathUtil::SuffixFor(withFolderResName));
  if (const engine::JsonNode* rec = jsonForce.find(key)) {
    if (const engine::JsonNode* md5 = rec->find("md5")) return md5->asString();
  }
  if (auto it = buildInMD5Map.find(key); it != buildInMD5Map.end()) return it->second;
  return std::nullopt;
}

void ABManager::readBuildInList() {
  std::string resource(PathUtil::BuildInFileListName);
  resource.resize(resource.size() - std::string_view(PathUtil::bytesSuffix).size());
  auto bytes = engine::PackagedResources::LoadText(resource);
  if (!bytes) return;
  try {
    BuildInList list = BuildInList::Parse(*bytes);
    std::map<std::string, int32_t> offsets;
    for (const auto& p : list.md5List) buildInMD5Map[p.name] = p.md5;
    for (const auto& p : list.offsetList) {
      buildInMD5Map[p.name] = p.md5;
      offsets[p.name] = p.offset;
    }
    BibManager::Singleton().Init(PathUtil::GetABBuildinPath(list.containerFile), std::move(offsets));
    AbcManager::Singleton().SetConfigName(list.reviewConfigName);
  } catch (const std::exception&) {
    Debuger::Err(engine::describeCurrentException());
  }
}

}  // namespace harbor
