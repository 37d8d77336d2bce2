#pragma once
// The allocator of a domain's Lua state: it counts the bytes the state holds and, while a script
// call runs, refuses to grow them beyond the cap, so the script gets Lua's own
// "not enough memory" error (after Lua's emergency collection) and the domain stays usable.
// Outside the interpreter's protected calls (state set-up, the host pushing arguments) it never
// refuses: an error there would be unprotected or cross host frames. Only the state's own memory counts; the host's allocations are not touched.

#include <cstddef>

namespace harbor::script {

class MemoryCap {
 public:
  // `cap` == 0: unlimited.
  explicit MemoryCap(std::size_t cap) : m_cap(cap) {}

  // The lua_Alloc; `ud` is the MemoryCap.
  static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);

  std::size_t cap() const { return m_cap; }
  std::size_t used() const { return m_used; }
  bool enforced() const { return m_enforced; }

  // Sets whether the cap holds (inside lua_pcall / lua_resume: yes; in host code between the
  // interpreter and a nested call: no, an error there would cross host frames), restoring the
  // previous state at the end of the scope.
  class Enforce {
   public:
    Enforce(MemoryCap& memory, bool enforced) : m_memory(memory), m_previous(memory.m_enforced) {
      memory.m_enforced = enforced;
    }
    ~Enforce() { m_memory.m_enforced = m_previous; }
    Enforce(const Enforce&) = delete;
    Enforce& operator=(const Enforce&) = delete;

   private:
    MemoryCap& m_memory;
    bool m_previous;
  };

 private:
  std::size_t m_cap;
  std::size_t m_used = 0;
  bool m_enforced = false;
};

}  // namespace harbor::script
