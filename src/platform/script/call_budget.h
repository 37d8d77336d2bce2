#pragma once
// The time budget of calls from the host into the interpreter. Every such call runs inside a
// Scope; nested scopes (host -> Lua -> host -> Lua) share the outermost one's deadline. An
// instruction-count hook, installed on the main state and so inherited by every coroutine made
// after it, reads the steady clock every kStride instructions: the first reading inside a call
// starts its deadline, a reading past it raises the Lua error
// "script call exceeded its time budget of N s". From then on every instruction of that thread
// raises it again, so a script that catches the error with pcall still ends. A budget of 0 turns
// the check off (no hook at all). Main thread only, like the domain.

#include <chrono>
#include <string>

struct lua_State;
struct lua_Debug;

namespace harbor::script {

class CallBudget {
 public:
  // Instructions between two clock readings (see bench/script_budget_bench.cpp).
  static constexpr int kStride = 1 << 14;

  // `seconds` <= 0: no budget.
  explicit CallBudget(double seconds);

  // Installs the hook on the main state (before any coroutine exists).
  void attach(lua_State* main);
  double seconds() const { return m_seconds; }
  // The error message of a call over the budget.
  const std::string& message() const { return m_message; }

  class Scope {
   public:
    explicit Scope(CallBudget& budget) : m_budget(budget) { ++m_budget.m_depth; }
    ~Scope() {
      if (--m_budget.m_depth == 0) m_budget.end();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CallBudget& m_budget;
  };

 private:
  static void hook(lua_State* L, lua_Debug* ar);
  void check(lua_State* L);
  void end();

  double m_seconds;
  std::chrono::steady_clock::duration m_length{};
  std::string m_message;
  lua_State* m_main = nullptr;
  int m_depth = 0;
  bool m_started = false;   // the current call's deadline is set
  bool m_exceeded = false;  // a thread was switched to raising at every instruction
  std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace harbor::script
