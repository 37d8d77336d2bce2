#pragma once
// The script host: loads the script pack into a new interpreter domain, prepares the domain for
// the scripts (Bind) and keeps it for the life of the process, so that host code can call static
// script methods by name (the SDK glue) and the launcher can call the script entry
// GameManager.Initialize(launcher object, debug mode). Main thread only.
//
// Bind, in this order: stores the domain in myAppDomain; registers the cross-binding adapters in
// their fixed order; in play mode only, installs the component redirections and runs the
// generated bindings (the bind functions handed to SetGeneratedBindings, in their order), timed,
// logging "Binding Wrap time > <seconds>s"; then registers the delegate signatures and
// converters in their fixed order. A failing step ends Bind there: its error is logged with the
// traceback and Bind gives false; the steps after it do not run.
//
//   ILScriptBinder::SetGeneratedBindings(app::BindAll());   // once, at start
//   auto domain = ILScriptBinder::LoadAssembly(bytes);      // null: logged
//   if (!domain || !ILScriptBinder::Bind(domain)) fail();
//   ILScriptBinder::InvokeEntry(script::Value::object(launcherObject), debugMode);

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/domain.h"
#include "platform/script/value.h"

namespace harbor::scripthost {

// One bind function of a subsystem, by the name its failure is logged under.
struct BindingStep {
  std::string name;
  std::function<void(script::Domain&)> bind;
};

// A cross-binding adapter slot: registers one adapter with a domain; empty while the adapter's
// type is not built yet (the slot keeps its place in the order).
struct AdapterStep {
  std::string name;
  std::function<void(script::Domain&)> reg;
};

class ILScriptBinder {
 public:
  ILScriptBinder() = delete;

  // The one domain of the process, owned here; null before the first Bind. A later Bind
  // replaces it (the earlier domain is closed unless someone else still shares it).
  static script::Domain* myAppDomain();

  // A new domain holding the script pack `bytes` (script_pack.h). Null when the pack does not
  // load; the reason is logged.
  static std::shared_ptr<script::Domain> LoadAssembly(std::span<const std::uint8_t> bytes,
                                                      const script::DomainOptions& options = {},
                                                      std::string_view name = "ds_pkg_711_.bytes");

  // Prepares `domain` and keeps it (see the top of this file). False when a step failed.
  static bool Bind(std::shared_ptr<script::Domain> domain);

  // The bind functions that Bind runs in play mode, in order. Assembled where every subsystem is
  // known (app/bind_all.h) and set once before the first Bind.
  static void SetGeneratedBindings(std::vector<BindingStep> steps);
  static const std::vector<BindingStep>& generatedBindings();

  // The adapter order of Bind: every slot by name, registering those that exist.
  static const std::vector<AdapterStep>& adapters();
  // Installs the adapter of the slot `name` (an adapter added later takes its place in the order).
  static void SetAdapter(std::string_view name, std::function<void(script::Domain&)> reg);

  // Signatures and converters of the subsystems above the script host (the publisher SDK's),
  // registered in order right after the host's own, at their place in the listed order.
  static void SetLaterDelegates(std::vector<std::function<void(script::Domain&)>> registrations);

  // Installs the add-component and get-component redirections that Bind runs in play mode.
  static void SetComponentRedirections(std::function<void(script::Domain&)> install);

  // Static script call by name through myAppDomain; ok == false (logged) without a domain, for a
  // missing type or method, and for an error in the call (logged with its traceback).
  static script::CallResult InvokeStatic(std::string_view type, std::string_view method,
                                         std::span<const script::Value> args = {});
  static script::CallResult InvokeStatic(std::string_view type, std::string_view method,
                                         std::initializer_list<script::Value> args) {
    return InvokeStatic(type, method, std::span<const script::Value>(args.begin(), args.size()));
  }

  // The script entry: GameManager.Initialize(launcherObject, debugMode). False when it failed.
  static bool InvokeEntry(const script::Value& launcherObject, bool debugMode);

 private:
  friend struct ILScriptBinderTestAccess;
  // Back to the start of the process: no domain, no bindings, no adapters, no redirections.
  static void reset();
};

}  // namespace harbor::scripthost
