/*
 * Prepares a script domain for use and keeps it as the process's current one. The setters fill a
 * shared State with registration steps beforehand; Bind then stores the domain and runs those
 * steps in a fixed order, stopping at the first failure. Steps run through protectedStep, which
 * turns an error into a console message and a false result. InvokeStatic and InvokeEntry call into
 * whichever domain is stored, so they belong after Bind.
 */
#include "scripthost/il_script_binder.h"

#include <charconv>
#include <exception>
#include <utility>

#include <lua.hpp>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/world.h"
#include "scripthost/delegates.h"

namespace harbor::scripthost {
namespace {

// Process-wide state, never destroyed: the domain outlives every static that its finalizers
// may reach at exit.
struct State {
  std::shared_ptr<script::Domain> domain;
  std::vector<BindingStep> bindings;
  std::function<void(script::Domain&)> redirections;
  std::vector<std::function<void(script::Domain&)>> laterDelegates;
  // The list fixes both the accepted names and the order in which Bind runs them. A slot starts
  // with an empty function, which counts as success, so unfilled slots are passed over.
  std::vector<AdapterStep> adapters{
      {"ILCoroutineAdapter", {}},         {"ILMonoBehaviourAdapter", {}},
      {"ILPlayableAssetAdapter", {}},     {"ILPlayableBehaviourAdapter", {}},
      {"ILBasePlayableBehaviourAdapter", {}}, {"ILIMsgAdapter", {}},
      {"ILBaseMessageAdapter", {}},       {"ILBaseBehaviourAdapter", {}},
      {"ILClassCacheAdapter", {}},        {"ILGComponentAdapter", {}},
      {"ILGLoaderAdapter", {}},           {"ILGScrollBarAdapter", {}},
      {"ILGButtonAdapter", {}},           {"ILGProgressBarAdapter", {}},
      {"ILFGUIEvtDispatcherAdapter", {}}, {"ILGComboxAdapter", {}},
      {"ILGLabelAdapter", {}},
  };
};

State& state() {
  static State* s = new State();
  return *s;
}

// Borrowed pointers only: the struct lives on protectedStep's stack and is used just while its
// protected call runs.
struct StepCall {
  const std::function<void(script::Domain&)>* step;
  script::Domain* domain;
};

// Runs one step inside a protected call, so that an interpreter error (or a C++ exception of the
// step) ends it with a message and a traceback instead of unwinding through the host.
int runStep(lua_State* L) {
  auto* call = static_cast<StepCall*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  // Declared outside the try so the text outlives the exception, and the Lua error is raised after
  // the handler has ended. The "%s" keeps percent signs in a message from being read as
  // formatting.
  std::string failure;
  try {
    (*call->step)(*call->domain);
    return 0;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  return luaL_error(L, "%s", failure.c_str());
}

bool protectedStep(script::Domain& domain, std::string_view what, const std::function<void(script::Domain&)>& step) {
  if (!step) return true;
  lua_State* L = domain.state();
  StepCall call{&step, &domain};
  // The function goes on the stack before its argument; the call below then takes one argument and
  // leaves no results.
  lua_pushcfunction(L, &runStep);
  lua_pushlightuserdata(L, &call);
  std::string error;
  if (domain.protectedCall(1, 0, &error)) return true;
  engine::ConsoleLog::error("Bind failed at " + std::string(what) + ": " + error);
  return false;
}

// A float in its shortest round-trip text, as the engine's console writes one: "0.0123", "2",
// "1E-05".
std::string floatText(float value) {
  // to_chars writes no terminating zero, so the text is cut at the returned end pointer. The
  // shortest form of a float fits well within 32 characters.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

script::Domain* ILScriptBinder::myAppDomain() { return state().domain.get(); }

std::shared_ptr<script::Domain> ILScriptBinder::LoadAssembly(std::span<const std::uint8_t> bytes,
                                                             const script::DomainOptions& options,
                                                             std::string_view name) {
  // Loading does not make the domain current; the caller passes it to Bind for that. A pack that
  // fails to load gives null.
  auto domain = std::make_shared<script::Domain>(options);
  if (!domain->loadPack(bytes, name)) return nullptr;
  return domain;
}

bool ILScriptBinder::Bind(std::shared_ptr<script::Domain> domain) {
  if (!domain) {
    engine::ConsoleLog::error("Bind failed: no script domain.");
    return false;
  }
  State& s = state();
  // Stored before any step runs, so steps can already reach it through myAppDomain. It stays
  // stored when a later step fails.
  s.domain = std::move(domain);
  script::Domain& d = *s.domain;
  for (const AdapterStep& adapter : s.adapters) {
    if (!protectedStep(d, "adapter " + adapter.name, adapter.reg)) return false;
  }
  // Adapters and delegates are registered in either mode, redirections and bindings only while
  // playing.
  if (engine::Application::isPlaying()) {
    if (!protectedStep(d, "component redirections", s.redirections)) return false;
    // Times the bindings alone: 2.5 to 2.75 logs 0.25s.
    float start = engine::Time::realtimeSinceStartup();
    for (const BindingStep& step : s.bindings) {
      if (!protectedStep(d, "bindings " + step.name, step.bind)) return false;
    }
    float end = engine::Time::realtimeSinceStartup();
    engine::ConsoleLog::info("Binding Wrap time > " + floatText(end - start) + "s");
  }
  // The built-in signatures come first, then the later ones in list order. All form one step, so
  // an error in one skips the rest.
  const std::function<void(script::Domain&)> delegates = [&s](script::Domain& domain) {
    registerDelegates(domain);
    for (const auto& later : s.laterDelegates)
      if (later) later(domain);
  };
  return protectedStep(d, "delegates", delegates);
}

void ILScriptBinder::SetLaterDelegates(std::vector<std::function<void(script::Domain&)>> registrations) {
  state().laterDelegates = std::move(registrations);
}

// The slots keep their names and lose only their functions, since SetAdapter finds them by name.
void ILScriptBinder::reset() {
  State& s = state();
  s.domain.reset();
  s.bindings.clear();
  s.redirections = {};
  s.laterDelegates.clear();
  for (AdapterStep& adapter : s.adapters) adapter.reg = {};
}

void ILScriptBinder::SetGeneratedBindings(std::vector<BindingStep> steps) { state().bindings = std::move(steps); }
const std::vector<BindingStep>& ILScriptBinder::generatedBindings() { return state().bindings; }
const std::vector<AdapterStep>& ILScriptBinder::adapters() { return state().adapters; }

// Replaces the function of an existing slot and never adds one. It takes effect at the next Bind.
void ILScriptBinder::SetAdapter(std::string_view name, std::function<void(script::Domain&)> reg) {
  for (AdapterStep& adapter : state().adapters) {
    if (adapter.name == name) {
      adapter.reg = std::move(reg);
      return;
    }
  }
  engine::ConsoleLog::error("No adapter slot named " + std::string(name) + ".");
}

void ILScriptBinder::SetComponentRedirections(std::function<void(script::Domain&)> install) {
  state().redirections = std::move(install);
}

script::CallResult ILScriptBinder::InvokeStatic(std::string_view type, std::string_view method,
                                                std::span<const script::Value> args) {
  script::Domain* domain = myAppDomain();
  if (!domain) {
    engine::ConsoleLog::error("Failed to invoke '" + std::string(type) + "." + std::string(method) +
                              "': no script domain is bound.");
    return {};
  }
  return domain->invokeStatic(type, method, args);
}

bool ILScriptBinder::InvokeEntry(const script::Value& launcherObject, bool debugMode) {
  script::Value args[] = {launcherObject, script::Value(debugMode)};
  return InvokeStatic("GameManager", "Initialize", args).ok;
}

}  // namespace harbor::scripthost
