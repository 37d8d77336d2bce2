#pragma once
// The executable's script host for the hand-over: one domain, the pack loaded from memory, the
// bind steps run in their order, and the entry GameManager.Initialize(launcher, debugMode).
// Each bind step is one subsystem's bind function; a step that throws stops Bind with its name
// and error. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/script/domain.h"
#include "startup/game_launcher.h"

namespace harbor::app {

class DomainScriptHost final : public ScriptHost {
 public:
  using BindStep = std::pair<std::string, std::function<void(script::Domain&)>>;
  DomainScriptHost(script::DomainOptions options, std::vector<BindStep> steps);
  ~DomainScriptHost() override;

  bool CreateDomain(std::string_view pack, std::string* error) override;
  bool Bind(std::string* error) override;
  bool InvokeInitialize(engine::SceneObject& launcher, bool debugMode, std::string* error) override;

  script::Domain* domain() const { return m_domain.get(); }

 private:
  script::DomainOptions m_options;
  std::vector<BindStep> m_steps;
  std::unique_ptr<script::Domain> m_domain;
};

// The bind steps of every subsystem this build holds, in their order.
std::vector<DomainScriptHost::BindStep> DefaultBindSteps();

}  // namespace harbor::app
