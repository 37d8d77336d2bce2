#include "app/script_host.h"

#include <exception>

#include "core/core_bindings.h"
#include "net/net_bindings.h"
#include "platform/engine/application.h"
#include "platform/engine/scene_object.h"
#include "platform/script/binding.h"
#include "platform/script/value.h"
#include "resources/path_util.h"
#include "resources/res_manager_bindings.h"

namespace harbor::app {

DomainScriptHost::DomainScriptHost(script::DomainOptions options, std::vector<BindStep> steps)
    : m_options(options), m_steps(std::move(steps)) {}

DomainScriptHost::~DomainScriptHost() = default;

bool DomainScriptHost::CreateDomain(std::string_view pack, std::string* error) {
  m_domain = std::make_unique<script::Domain>(m_options);
  if (m_domain->loadPack(pack, PathUtil::DllScriptBundleName)) return true;
  *error = std::string("the script pack ") + PathUtil::DllScriptBundleName + " does not load (see the log above)";
  return false;
}

bool DomainScriptHost::Bind(std::string* error) {
  for (const auto& [name, step] : m_steps) {
    try {
      step(*m_domain);
    } catch (const std::exception& e) {
      *error = "bind step " + name + " failed: " + e.what();
      return false;
    }
  }
  return true;
}

bool DomainScriptHost::InvokeInitialize(engine::SceneObject& launcher, bool debugMode, std::string* error) {
  if (!m_domain->hasType("GameManager")) {
    *error = "the script pack has no GameManager";
    return false;
  }
  auto result = m_domain->invokeStatic("GameManager", "Initialize", {script::Value::object(&launcher), script::Value(debugMode)});
  if (result.ok) return true;
  *error = "GameManager.Initialize failed (see the log above)";
  return false;
}

namespace {

// The application object the scripts quit through. It stands in until the engine stand-ins'
// bindings join the list.
struct ApplicationBinding {};

void bindApplication(script::Domain& domain) {
  script::bindClass<ApplicationBinding>(domain, "engine.Application")
      .staticMethod("Quit", [] { engine::Application::quit(); })
      .staticProperty("isPlaying", [] { return engine::Application::isPlaying(); });
}

}  // namespace

std::vector<DomainScriptHost::BindStep> DefaultBindSteps() {
  return {
      {"core services", bindCoreServices},
      {"resource cache", bindResourceCache},
      {"network", bindNet},
      {"application", bindApplication},
  };
}

}  // namespace harbor::app
