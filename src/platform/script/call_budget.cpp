#include "platform/script/call_budget.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <stdexcept>

#include <lua.hpp>

#include "platform/script/domain.h"

namespace harbor::script {

namespace {

// The budget of the call running on this thread (innermost domain), read by the signal handler.
thread_local std::atomic<CallBudget*> t_active{nullptr};

int budgetSignal() { return SIGRTMIN + 3; }

}  // namespace

CallBudget::CallBudget(double seconds) : m_seconds(seconds > 0 ? seconds : 0) {
  if (m_seconds == 0) return;
  m_length = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(m_seconds));
  char number[32];
  auto [end, ec] = std::to_chars(number, number + sizeof number, m_seconds);  // not bound to the C locale
  m_message = "script call exceeded its time budget of " + std::string(number, end) + " s";
}

CallBudget::~CallBudget() {
  if (!m_watchdog.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  m_watchdog.join();
}

void CallBudget::attach(lua_State* main) {
  m_main = main;
  if (m_seconds == 0) return;
  if (kAlwaysHooked) {
    lua_sethook(main, &CallBudget::hook, LUA_MASKCOUNT, kStride);
    return;
  }
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = &CallBudget::onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(budgetSignal(), &action, nullptr) != 0)
      throw std::runtime_error("Failed to install the script time budget's signal handler.");
  });
  m_thread = pthread_self();
  m_watchdog = std::thread([this] { watch(); });
}

// The generation has one writer, this thread: no read-modify-write needed.
void CallBudget::begin() {
  m_outer = t_active.load(std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_release);
  t_active.store(this, std::memory_order_relaxed);
  m_started = false;
  m_generation.store(m_generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void CallBudget::end() {
  m_generation.store(m_generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  t_active.store(m_outer, std::memory_order_relaxed);
  if (!m_armed.exchange(false, std::memory_order_relaxed) || !m_main) return;
  // Threads left hooked by an exceeded call drop their hook at its next firing (check()).
  if (kAlwaysHooked) lua_sethook(m_main, &CallBudget::hook, LUA_MASKCOUNT, kStride);
  else lua_sethook(m_main, nullptr, 0, 0);
}

void CallBudget::hook(lua_State* L, lua_Debug*) { Domain::from(L).budget().check(L); }

void CallBudget::check(lua_State* L) {
  bool over = false;
  if (m_depth > 0) {
    if (kAlwaysHooked) {
      auto now = std::chrono::steady_clock::now();
      if (!m_started) {
        m_started = true;
        m_deadline = now + m_length;
      }
      over = now >= m_deadline;
    } else {
      over = m_armed.load(std::memory_order_relaxed);
    }
  }
  if (!over) {
    // Lua run outside a call, or a thread that outlived an exceeded call: back to normal.
    if (!kAlwaysHooked) lua_sethook(L, nullptr, 0, 0);
    else if (lua_gethookcount(L) != kStride) lua_sethook(L, &CallBudget::hook, LUA_MASKCOUNT, kStride);
    return;
  }
  hookAll();
  lua_sethook(L, &CallBudget::hook, LUA_MASKCOUNT, 1);
  lua_pushlstring(L, m_message.data(), m_message.size());
  lua_error(L);
}

void CallBudget::onSignal(int) {
  int saved = errno;
  for (CallBudget* budget = t_active.load(std::memory_order_relaxed); budget; budget = budget->m_outer) budget->arm();
  errno = saved;
}

void CallBudget::arm() {
  std::uint64_t generation = m_generation.load(std::memory_order_relaxed);
  // Not in a call (even generation), or a late signal of an earlier call.
  if ((generation & 1) == 0 || m_signalled.load(std::memory_order_acquire) != generation) return;
  hookAll();
}

// Every thread of the call raises at its next instruction: the main state and the coroutines
// being resumed, so neither pcall nor coroutine.resume nor coroutine.close lets the call go on.
void CallBudget::hookAll() {
  m_armed.store(true, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_acquire);
  lua_sethook(m_main, &CallBudget::hook, LUA_MASKCOUNT, 1);
  for (Running* r = m_running.load(std::memory_order_relaxed); r; r = r->m_previous) {
    if (r->m_thread) lua_sethook(r->m_thread, &CallBudget::hook, LUA_MASKCOUNT, 1);
  }
}

void CallBudget::watch() {
  // A call is found over the budget between one and two periods late.
  auto period = std::clamp<std::chrono::steady_clock::duration>(m_length / 8, std::chrono::milliseconds(1),
                                                                std::chrono::milliseconds(100));
  std::uint64_t seen = 0;
  auto since = std::chrono::steady_clock::now();
  std::unique_lock lock(m_mutex);
  while (!m_wake.wait_for(lock, period, [this] { return m_stop; })) {
    std::uint64_t generation = m_generation.load(std::memory_order_acquire);
    auto now = std::chrono::steady_clock::now();
    if ((generation & 1) == 0) continue;
    if (generation != seen) {
      seen = generation;
      since = now;
    } else if (now - since >= m_length) {
      // Again each period until the call ends: the first may land while no script runs.
      m_signalled.store(generation, std::memory_order_release);
      pthread_kill(m_thread, budgetSignal());
    }
  }
}

}  // namespace harbor::script
