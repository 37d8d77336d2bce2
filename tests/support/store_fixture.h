#pragma once
// A temporary resource store for the resource tests: a package folder (with its "!assets"
// folder and packaged resources) and a persistent folder, the application pointed at them, and
// every store singleton reset before and after. Header-only: only the resource tests use it.

#include <filesystem>
#include <string>

#include "core/coroutine_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/console_log.h"
#include "platform/engine/packaged_resources.h"
#include "platform/native/android_bridge.h"
#include "resources/ab_loader.h"
#include "resources/ab_manager.h"
#include "resources/abc_manager.h"
#include "resources/asset_loader.h"
#include "resources/bib_manager.h"
#include "resources/build_in_name_map.h"
#include "resources/bundle_loader_queue.h"
#include "resources/config_manager.h"
#include "resources/content_writer.h"
#include "resources/force_manager.h"
#include "resources/obb_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "support/store_test_access.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"

namespace harbor::testing {

inline void resetStore() {
  for (auto& b : engine::Bundle::AllLoaded()) b->Unload(true);
  engine::Bundle::HoldAsyncLoads(false);
  PathUtilTestAccess::reset();
  ABManagerTestAccess::reset();
  BibManagerTestAccess::reset();
  AbcManagerTestAccess::reset();
  ResDepManagerTestAccess::reset();
  ResDepManager::DefaultLanguage.clear();
  ForceManagerTestAccess::reset();
  ConfigManager::Singleton().Clear();
  ABLoaderTestAccess::reset();
  AssetLoaderTestAccess::reset();
  ObbManagerTestAccess::reset();
  BuildInNameMap::nameMap.reset();
  native::AndroidDevice::reset();
  engine::PackagedResources::SetFolder({});
  LoaderRunnerStarter() = nullptr;
}

class StoreFixture {
 public:
  StoreFixture() {
    resetStore();
    m_package = m_dir.path() / "pkg";
    m_persistent = m_dir.path() / "data";
    std::filesystem::create_directories(m_package / "resources");
    std::filesystem::create_directories(assets());
    std::filesystem::create_directories(m_persistent);
    engine::Application::reset();
    engine::Application::setPackagePath(m_package);
    engine::Application::setPersistentDataPath(m_persistent);
    PathUtil::Setup(m_package.string(), m_persistent.string());
  }
  ~StoreFixture() {
    resetStore();
    engine::Application::reset();
  }
  StoreFixture(const StoreFixture&) = delete;
  StoreFixture& operator=(const StoreFixture&) = delete;

  const std::filesystem::path& root() const { return m_dir.path(); }
  const std::filesystem::path& persistent() const { return m_persistent; }
  // The package's assets folder, where "!assets/" points.
  std::string assets() const { return m_package.string() + "!assets/"; }

  std::filesystem::path writeAsset(const std::string& rel, std::string_view bytes) const {
    return m_dir.write("pkg!assets/" + rel, bytes);
  }
  std::filesystem::path writeResource(const std::string& name, std::string_view bytes) const {
    return m_dir.write("pkg/resources/" + name, bytes);
  }
  std::filesystem::path writeForce(const std::string& rel, std::string_view bytes) const {
    return m_dir.write("data/abForce/" + rel, bytes);
  }
  std::filesystem::path writeBack(const std::string& rel, std::string_view bytes) const {
    return m_dir.write("data/ab/" + rel, bytes);
  }
  std::filesystem::path writeConfig(const std::string& rel, std::string_view bytes) const {
    return m_dir.write("data/config/" + rel, bytes);
  }
  // The package's built-in container "bib.bin" holding (key, image) and its built-in list.
  void installContainer(const std::vector<std::pair<std::string, std::string>>& bundles,
                        const std::string& reviewConfigName = "") const {
    content::Container c = content::BuildContainer(bundles);
    writeAsset("bib.bin", c.bytes);
    std::vector<content::ListedBundle> listed;
    std::vector<int32_t> offsets;
    for (const auto& [key, offset] : c.offsets) {
      listed.push_back({key, "MD5-" + key});
      offsets.push_back(offset);
    }
    writeResource("_buildin_res_list.bytes", content::BuildInList("bib.bin", reviewConfigName, {}, listed, offsets));
  }
  // A downloaded pack: zip of bytes under the pack password, at abForce/<name>.
  void writePack(const std::string& name, const std::string& bytes) const {
    writeForce(name, content::PasswordPack(name, bytes, PathUtil::ByteCode));
  }

 private:
  TempDir m_dir;
  std::filesystem::path m_package;
  std::filesystem::path m_persistent;
};

// A store plus a world on virtual time whose scheduler component runs the loaders' runners.
class StoreWorld : public StoreFixture {
 public:
  StoreWorld() {
    m_host = world.createObject("Launcher");
    m_host->addComponent<CoroutineManager>();
  }
  VirtualWorld world;

 private:
  engine::Ref<engine::SceneObject> m_host;
};

}  // namespace harbor::testing
