/*
 * Carries the hand-over to the scripts through ILScriptBinder, turning each failed step into false
 * and one line of text. CreateDomain must succeed before Bind, which works on the domain it
 * stored. The error pointer must not be null, as a failure writes through it; success leaves it
 * untouched.
 */
#include "app/script_host.h"

#include <cstdint>
#include <span>

#include "app/bind_all.h"
#include "platform/engine/scene_object.h"
#include "platform/script/value.h"
#include "resources/path_util.h"
#include "scripthost/il_script_binder.h"

namespace harbor::app {

using scripthost::ILScriptBinder;

// The test keeps a second host from installing the process-wide bindings again.
BinderScriptHost::BinderScriptHost(script::DomainOptions options) : m_options(options) {
  if (ILScriptBinder::generatedBindings().empty()) InstallBindings();
}

bool BinderScriptHost::CreateDomain(std::string_view pack, std::string* error) {
  // A view of the caller's bytes, not a copy, so it is valid only while pack's storage lives.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size());
  m_domain = ILScriptBinder::LoadAssembly(bytes, m_options, PathUtil::DllScriptBundleName);
  if (m_domain) return true;
  *error = std::string("the script pack ") + PathUtil::DllScriptBundleName + " does not load (see the log)";
  return false;
}

bool BinderScriptHost::Bind(std::string* error) {
  if (ILScriptBinder::Bind(m_domain)) return true;
  *error = "Bind failed (see the log)";
  return false;
}

bool BinderScriptHost::InvokeInitialize(engine::SceneObject& launcher, bool debugMode, std::string* error) {
  if (ILScriptBinder::InvokeEntry(script::Value::object(&launcher), debugMode)) return true;
  *error = "GameManager.Initialize failed (see the log)";
  return false;
}

}  // namespace harbor::app
