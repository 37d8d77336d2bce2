/*
 * Loads UI packages through a caller's callback, shares one parsed document per name among its
 * registrations, and builds windows from it. Add() fills a registration with assets and the
 * package; its destructor gives them up again. The registry holds weak pointers, so it is the
 * registrations that keep a package alive.
 */
#include "platform/ui/package.h"

#include <map>

#include "platform/engine/console_log.h"

namespace harbor::ui {

namespace {

std::map<std::string, std::weak_ptr<Package>>& registry() {
  static std::map<std::string, std::weak_ptr<Package>> packages;
  return packages;
}

void logFailure(const std::string& name, const std::string& why) {
  engine::ConsoleLog::error("Failed to add UI package '" + name + "': " + why + ".");
}

}  // namespace

std::unique_ptr<Container> Package::createWindow(const std::string& window, std::string* error) const {
  const engine::JsonNode* description = m_windows.find(window);
  if (!description) {
    if (error) *error = "package '" + m_name + "' has no window '" + window + "'";
    return nullptr;
  }
  std::unique_ptr<Element> root = buildElement(*description, error);
  if (root && !dynamic_cast<Container*>(root.get())) {
    if (error) *error = "window '" + window + "' is not a component";
    return nullptr;
  }
  // The dynamic_cast above has proved the type, so this only moves ownership. A failed build
  // passes through here as null.
  return std::unique_ptr<Container>(static_cast<Container*>(root.release()));
}

std::shared_ptr<PackageRegistration> Packages::Add(const std::string& name, LoadResource load) {
  if (name.empty() || !load) {
    logFailure(name, "no name or no resource callback");
    return nullptr;
  }
  std::shared_ptr<PackageRegistration> reg(new PackageRegistration());
  // Each asset is recorded as soon as it arrives, so an early return below destroys the
  // registration and its destructor deals with what was loaded.
  auto fetch = [&](const std::string& resource) {
    DestroyMethod method = DestroyMethod::Destroy;
    std::shared_ptr<engine::Asset> asset = load(resource, method);
    if (asset) reg->m_assets.emplace_back(asset, method);
    return asset;
  };
  std::shared_ptr<Package> package = registry()[name].lock();
  const std::string descriptionName = name + kDescriptionSuffix;
  std::shared_ptr<engine::Asset> description = fetch(descriptionName);
  // For a package already registered, a description that does not load is no failure, because the
  // parsed document is at hand.
  if (!package) {
    if (!description) {
      logFailure(name, "its description '" + descriptionName + "' did not load");
      return nullptr;  // what was fetched goes with the registration
    }
    std::string error;
    auto json = engine::JsonNode::parse(description->text(), &error);
    if (!json || !json->isObject() || !json->get("windows").isObject()) {
      logFailure(name, json ? "its description holds no \"windows\" object" : error);
      return nullptr;
    }
    package = std::make_shared<Package>();
    package->m_name = name;
    package->m_windows = json->get("windows");
    for (const engine::JsonNode& t : json->get("textures").children()) package->m_textures.push_back(t.asString());
    registry()[name] = package;
  }
  for (const std::string& texture : package->m_textures)
    if (!fetch(texture)) engine::ConsoleLog::warning("UI package '" + name + "': texture '" + texture + "' did not load.");
  // Set only on success: the destructor takes a null package to mean that this registration was
  // never counted.
  reg->m_package = package;
  ++package->m_registrations;
  return reg;
}

const Package* Packages::Find(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end()) return nullptr;
  // The raw pointer owns nothing and is valid only while some registration of the package is held.
  return it->second.lock().get();
}

PackageRegistration::~PackageRegistration() {
  for (auto& [asset, method] : m_assets)
    if (method != DestroyMethod::None) asset->destroy();
  if (m_package) {
    --m_package->m_registrations;
    // With two registrations, the first drop leaves 1 and the entry stays; the second reaches 0
    // and erases it.
    if (m_package->m_registrations == 0) registry().erase(m_package->m_name);
  }
}

}  // namespace harbor::ui
