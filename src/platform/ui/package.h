#pragma once
// UI packages: data documents that describe windows as trees of named elements, registered by
// name with a resource-load callback that fetches the package's own resources. Main thread only.
//
// A package named P is a text asset asked for as "P_fui", holding JSON:
//   {"textures": ["<resource>", ...], "windows": {"<window>": <element description>, ...}}
// (element descriptions in element.h; a window root also has "width" and "height").
//
// Registration: Packages::Add(P, load) asks `load` for "P_fui" and then for every listed
// texture, and keeps each asset with the destroy method the callback chose. The package lives
// while any registration of it is held. A second registration of a package that is already
// registered shares its parsed document and asks its own callback for the same resources, so
// every registrant holds (and later gives back) its own references. A registration holds its
// callback only while it is being added: nothing calls back into its owner afterwards, so a
// destroyed owner is never reached.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/json_tree.h"
#include "platform/ui/element.h"

namespace harbor::ui {

// What the package does with a resource when the last registration holding it goes.
enum class DestroyMethod : uint8_t { Destroy, Unload, None };

// Gives the asset of a resource name (null when it cannot), and may set the destroy method
// (Destroy when left alone).
using LoadResource = std::function<std::shared_ptr<engine::Asset>(const std::string& name, DestroyMethod& method)>;

class Package {
 public:
  const std::string& name() const { return m_name; }
  bool hasWindow(const std::string& window) const { return m_windows.find(window) != nullptr; }
  // A new element tree of the window; null, with *error, when it has none or it does not build.
  std::unique_ptr<Container> createWindow(const std::string& window, std::string* error = nullptr) const;
  const std::vector<std::string>& textureNames() const { return m_textures; }
  // Live registrations.
  size_t registrations() const { return m_registrations; }

 private:
  friend class Packages;
  friend class PackageRegistration;
  std::string m_name;
  engine::JsonNode m_windows;
  std::vector<std::string> m_textures;
  size_t m_registrations = 0;
};

class PackageRegistration;

class Packages {
 public:
  static constexpr const char* kDescriptionSuffix = "_fui";
  // Registers the package; null, with an error line, when its description cannot be loaded or
  // read. Dropping the handle ends the registration.
  static std::shared_ptr<PackageRegistration> Add(const std::string& name, LoadResource load);
  // The registered package, or null.
  static const Package* Find(const std::string& name);
};

class PackageRegistration {
 public:
  ~PackageRegistration();
  PackageRegistration(const PackageRegistration&) = delete;
  PackageRegistration& operator=(const PackageRegistration&) = delete;
  const Package& package() const { return *m_package; }

 private:
  friend class Packages;
  PackageRegistration() = default;
  std::shared_ptr<Package> m_package;
  std::vector<std::pair<std::shared_ptr<engine::Asset>, DestroyMethod>> m_assets;
};

}  // namespace harbor::ui
