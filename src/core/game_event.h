#pragma once
// The pooled event record passed to event handlers (id and data), and the pool of them.
// Main thread only. A record is in flight only during one dispatch: handlers must not keep it.

#include <any>

#include "core/object_factory.h"

namespace harbor {

class GameEvent : public FactoryObj {
 public:
  bool IsCached() const override { return m_isCached; }
  void IsCached(bool value) override { m_isCached = value; }
  void recycle() override {
    EventId = -1;
    Data.reset();
  }

  int EventId = -1;  // -1 while free
  std::any Data;     // empty while free

 private:
  bool m_isCached = false;
};

// The GameEvent pool; constructing one puts 20 fresh records on the stack.
class GameEventFactory : public ObjectFactory<GameEvent> {
 public:
  GameEventFactory() { initialize(20); }
};

}  // namespace harbor
