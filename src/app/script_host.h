#pragma once
// The executable's script host for the hand-over: ILScriptBinder loads the pack into a new
// domain, prepares it with every subsystem's bindings (bind_all.h) and calls the entry
// GameManager.Initialize(launcher, debugMode). Errors are logged by the binder with their
// traceback; the calls here give the one line the executable ends with. Main thread only.
#include <string>
#include <string_view>

#include "platform/script/domain.h"
#include "startup/game_launcher.h"

namespace harbor::app {

class BinderScriptHost final : public ScriptHost {
 public:
  explicit BinderScriptHost(script::DomainOptions options);

  bool CreateDomain(std::string_view pack, std::string* error) override;
  bool Bind(std::string* error) override;
  bool InvokeInitialize(engine::SceneObject& launcher, bool debugMode, std::string* error) override;

 private:
  script::DomainOptions m_options;
  std::shared_ptr<script::Domain> m_domain;
};

}  // namespace harbor::app
