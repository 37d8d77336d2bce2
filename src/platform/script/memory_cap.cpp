#include "platform/script/memory_cap.h"

#include <cstdlib>

namespace harbor::script {

void* MemoryCap::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* self = static_cast<MemoryCap*>(ud);
  std::size_t held = block ? oldSize : 0;  // for a new block oldSize is the kind of object
  if (newSize == 0) {
    std::free(block);
    self->m_used -= held;
    return nullptr;
  }
  // Lua relies on shrinking never failing.
  if (newSize > held && self->m_enforced && self->m_cap != 0 && self->m_used - held + newSize > self->m_cap)
    return nullptr;
  void* moved = std::realloc(block, newSize);
  if (!moved) return nullptr;
  self->m_used = self->m_used - held + newSize;
  return moved;
}

}  // namespace harbor::script
