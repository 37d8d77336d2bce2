#pragma once
// The interpreter domain: one sandboxed Lua 5.4 state that holds the script pack, the registry of
// script types made by `class(name, base)`, the host tables `host` and `engine`, and the adapters
// through which script classes derive from host types. Every call into it is made on the thread
// that created it (the main thread); a call from elsewhere is refused. Scripts reach no files,
// processes, native code, stdin, host environment or C locale; each call from the host runs
// within a time budget and the state within an optional memory cap (DomainOptions).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script/anchor.h"
#include "platform/script/call_budget.h"
#include "platform/script/host_object.h"
#include "platform/script/memory_cap.h"
#include "platform/script/value.h"

struct lua_State;

namespace harbor::script {

class DelegateManager;

struct CallResult {
  bool ok = false;
  Value result;  // the first result of the script method
};

// Settings of a domain.
struct DomainOptions {
  // Seconds one call from the host may run script code (call_budget.h); 0: no limit.
  double timeBudget = 10;
  // Bytes the Lua state may hold while scripts run (memory_cap.h); 0: no limit.
  std::size_t memoryCap = 0;
};

// Makes the host proxy of a new script object: given the script object at `objectIndex`, pushes
// the userdata of a proxy linked to it.
using AdapterFactory = std::function<void(lua_State* L, int objectIndex)>;

class Domain {
 public:
  explicit Domain(DomainOptions options = {});
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  lua_State* state() const { return m_state; }
  const std::shared_ptr<Anchor>& anchor() const { return m_anchor; }
  // The domain that owns L (or one of its coroutines).
  static Domain& from(lua_State* L);

  // Loads a script pack: a Lua text chunk, either a script of its own or a table
  // { modules = { [name] = source, ... } } whose modules are then required in name order.
  // A binary chunk, an empty pack, a syntax error or an error at load is logged and refused.
  bool loadPack(std::span<const std::uint8_t> bytes, std::string_view name);
  bool loadPack(std::string_view text, std::string_view name);

  bool hasType(std::string_view name);
  // Invokes the static method `method` of script type `type` (no self) with `args`. A missing
  // type or method or an error in the call is logged with its traceback and gives ok == false.
  CallResult invokeStatic(std::string_view type, std::string_view method, std::span<const Value> args = {});
  CallResult invokeStatic(std::string_view type, std::string_view method, std::initializer_list<Value> args) {
    return invokeStatic(type, method, std::span<const Value>(args.begin(), args.size()));
  }

  // Calls the function below `nargs` arguments on top of the stack in protected mode with a
  // traceback handler, within the time budget and the memory cap. On failure leaves nothing on
  // the stack and gives the message followed by the traceback in `error`. Every call from the
  // host into Lua goes through here (or, for coroutines, through resume()).
  bool protectedCall(int nargs, int nresults, std::string* error);
  // lua_resume of `coroutine` from the main state, within the time budget and the memory cap.
  int resume(lua_State* coroutine, int nargs, int* nresults);

  CallBudget& budget() { return m_budget; }
  MemoryCap& memory() { return m_memory; }
  // Host code run between the interpreter and a nested call into it (pushing arguments,
  // reading results): the memory cap does not hold there.
  class HostSection {
   public:
    explicit HostSection(Domain& domain) : m_enforce(domain.m_memory, false) {}

   private:
    MemoryCap::Enforce m_enforce;
  };
  // Runs a text chunk (tests, tools). Errors are logged and give false.
  bool run(std::string_view code, std::string_view chunkName = "chunk");

  void collectGarbage();

  // Pushes the table `host` or `engine`.
  void pushNamespace(std::string_view root);

  // The delegate signatures and converters registered for this domain (delegate_manager.h).
  DelegateManager& delegateManager() { return *m_delegates; }

  void registerAdapter(const TypeInfo* base, AdapterFactory factory);
  // Pushes the proxy of `base` for the script object at `objectIndex` of L (the running thread);
  // false when no adapter is registered for `base`.
  bool makeProxy(lua_State* L, const TypeInfo* base, int objectIndex);

  // Keeps a binding record alive for the life of the state.
  template <class R>
  R* keep(std::unique_ptr<R> record) {
    R* raw = record.get();
    m_records.push_back(std::unique_ptr<Record>(record.release()));
    return raw;
  }
  struct Record {
    virtual ~Record() = default;
  };

  // Refuses calls from any thread but the domain's own, logging `what`.
  bool checkThread(std::string_view what) const;

 private:
  void openSandbox();
  void runPrelude();

  struct Warnings;

  MemoryCap m_memory;  // before the state, which it outlives
  CallBudget m_budget;
  std::unique_ptr<Warnings> m_warnings;
  lua_State* m_state = nullptr;
  std::shared_ptr<Anchor> m_anchor;
  std::unordered_map<const TypeInfo*, AdapterFactory> m_adapters;
  std::unique_ptr<DelegateManager> m_delegates;
  std::vector<std::unique_ptr<Record>> m_records;
};

}  // namespace harbor::script
