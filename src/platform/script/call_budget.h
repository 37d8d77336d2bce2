#pragma once
// The time budget of calls from the host into the interpreter. Every such call runs inside a
// Scope; nested scopes (host -> Lua -> host -> Lua) share the outermost one's deadline. Over the
// budget, the script raises the Lua error "script call exceeded its time budget of N s" from an
// instruction-count hook, and from then on at every instruction of the threads it runs on, so a
// script that catches the error with pcall still ends. A budget of 0 turns the check off.
//
// A count hook makes Lua 5.4 trap every instruction, whatever the stride (about 2.4x on a plain
// loop, see bench/script_budget_bench.cpp), so the hook is not installed while calls keep to
// their budget. A watchdog thread sees each outermost call begin and end (two atomic stores
// per call, no clock reading on the main thread); when one runs past the budget it sends the
// domain's thread a signal whose handler installs the hook (lua_sethook is safe there) on the main
// state and on the coroutines being resumed, tracked by Running. Under ThreadSanitizer, which
// holds back signals while uninstrumented code runs, the hook is installed at once instead, at
// kStride, and reads the steady clock itself.
//
// Main thread only, like the domain; the watchdog never touches the interpreter.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

struct lua_State;
struct lua_Debug;

namespace harbor::script {

class CallBudget {
 public:
#if defined(__SANITIZE_THREAD__)
  static constexpr bool kAlwaysHooked = true;
#else
  static constexpr bool kAlwaysHooked = false;
#endif
  // Instructions between two clock readings of the always-installed hook.
  static constexpr int kStride = 1 << 14;

  // `seconds` <= 0: no budget.
  explicit CallBudget(double seconds);
  ~CallBudget();
  CallBudget(const CallBudget&) = delete;
  CallBudget& operator=(const CallBudget&) = delete;

  // Binds the budget to the main state, on its thread (before any coroutine exists).
  void attach(lua_State* main);
  double seconds() const { return m_seconds; }
  // The error message of a call over the budget.
  const std::string& message() const { return m_message; }

  // One call from the host.
  class Scope {
   public:
    explicit Scope(CallBudget& budget) : m_budget(budget) {
      if (m_budget.m_depth++ == 0) m_budget.begin();
    }
    ~Scope() {
      if (--m_budget.m_depth == 0) m_budget.end();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CallBudget& m_budget;
  };

  // A coroutine being resumed (from the host or by a script) for the length of the resume.
  class Running {
   public:
    Running(CallBudget& budget, lua_State* thread)
        : m_budget(budget), m_thread(thread), m_previous(budget.m_running.load(std::memory_order_relaxed)) {
      std::atomic_signal_fence(std::memory_order_release);
      budget.m_running.store(this, std::memory_order_relaxed);
    }
    ~Running() { m_budget.m_running.store(m_previous, std::memory_order_relaxed); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    friend class CallBudget;
    CallBudget& m_budget;
    lua_State* const m_thread;
    Running* const m_previous;
  };

 private:
  static void hook(lua_State* L, lua_Debug* ar);
  static void onSignal(int);
  void check(lua_State* L);
  void begin();
  void end();
  void arm();  // in the signal handler
  void hookAll();
  void watch();

  double m_seconds;
  std::chrono::steady_clock::duration m_length{};
  std::string m_message;
  lua_State* m_main = nullptr;
  int m_depth = 0;
  CallBudget* m_outer = nullptr;  // the thread's budget in a call before this one's began

  // Always-hooked mode: the current call's deadline, set at the hook's first reading.
  bool m_started = false;
  std::chrono::steady_clock::time_point m_deadline;

  // Watchdog mode. The generation is odd while a call runs.
  std::atomic<std::uint64_t> m_generation{0};
  std::atomic<std::uint64_t> m_signalled{0};  // the generation the watchdog found over the budget
  std::atomic<bool> m_armed{false};
  std::atomic<Running*> m_running{nullptr};
  pthread_t m_thread{};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_watchdog;
};

}  // namespace harbor::script
