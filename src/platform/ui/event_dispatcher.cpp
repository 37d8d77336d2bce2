/*
 * Keeps listeners in one list in the order they were added and calls those whose type matches an
 * event.
 */
#include "platform/ui/event_dispatcher.h"

#include <algorithm>

namespace harbor::ui {

uint64_t EventDispatcher::on(EventType type, Listener listener) {
  m_listeners.push_back({m_nextId, type, std::move(listener)});
  // Ids count up from 1 and are not reused, so removing an id twice cannot hit a later listener.
  return m_nextId++;
}

void EventDispatcher::off(uint64_t id) {
  std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
}

bool EventDispatcher::hasListeners(EventType type) const {
  return std::any_of(m_listeners.begin(), m_listeners.end(), [type](const Entry& e) { return e.type == type; });
}

void EventDispatcher::dispatch(const Event& event) {
  std::vector<Listener> due;  // a copy: listeners may change the list or dispose the element
  for (const Entry& e : m_listeners)
    if (e.type == event.type) due.push_back(e.listener);
  for (const Listener& l : due) l(event);
}

}  // namespace harbor::ui
