#pragma once
// What a domain shares with every reference that points into it (registry references, converted
// callbacks, host proxies): the Lua state while it is open, the main thread, and the list of
// references released on other threads, which the main thread drops at its next call into Lua.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct lua_State;

namespace harbor::script {

class Anchor {
 public:
  explicit Anchor(lua_State* state) : m_state(state), m_thread(std::this_thread::get_id()) {}

  // Null once the domain is closed. Read only on the main thread.
  lua_State* state() const { return m_state; }
  bool onMainThread() const { return std::this_thread::get_id() == m_thread; }

  // Drops a registry reference: at once on the main thread, otherwise at the next drain().
  void release(int ref);
  // Main thread: drops the references released elsewhere.
  void drain() {
    if (m_hasPending.load(std::memory_order_acquire)) drainSlow();
  }

 private:
  friend class Domain;
  void drainSlow();

  lua_State* m_state;
  std::thread::id m_thread;
  std::mutex m_mutex;
  std::vector<int> m_pending;
  std::atomic<bool> m_hasPending{false};
};

// An owning registry reference to one Lua value. Copies share the reference; the last copy
// releases it on the main thread. Harmless once the domain is closed.
class LuaRef {
 public:
  LuaRef() = default;
  // Pins the value at `index` of the main state's stack.
  LuaRef(std::shared_ptr<Anchor> anchor, lua_State* L, int index);

  explicit operator bool() const { return m_slot != nullptr; }
  // Pushes the value (nil when empty or closed). Main thread.
  void push(lua_State* L) const;
  lua_State* state() const { return m_slot ? m_slot->anchor->state() : nullptr; }
  const std::shared_ptr<Anchor>& anchor() const;
  int ref() const;

 private:
  struct Slot {
    Slot(std::shared_ptr<Anchor> a, int r) : anchor(std::move(a)), ref(r) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { anchor->release(ref); }
    std::shared_ptr<Anchor> anchor;
    int ref;
  };
  std::shared_ptr<Slot> m_slot;
};

}  // namespace harbor::script
