#pragma once
// Events of UI elements: clicks on buttons, clicks on list items, value changes. A listener is
// kept until it is removed by its id or its element is disposed. Main thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace harbor::ui {

class Element;

enum class EventType : uint8_t { Click, ClickItem, Changed };

struct Event {
  EventType type;
  Element* sender;
  Element* data = nullptr;  // ClickItem: the item clicked
};

class EventDispatcher {
 public:
  using Listener = std::function<void(const Event&)>;
  virtual ~EventDispatcher() = default;

  // Adds a listener; the id removes it again.
  uint64_t on(EventType type, Listener listener);
  void off(uint64_t id);
  bool hasListeners(EventType type) const;
  // Calls the listeners of the event's type in the order they were added. A listener added or
  // removed during the dispatch takes effect from the next one.
  void dispatch(const Event& event);

 protected:
  void clearListeners() { m_listeners.clear(); }

 private:
  struct Entry {
    uint64_t id;
    EventType type;
    Listener listener;
  };
  std::vector<Entry> m_listeners;
  uint64_t m_nextId = 1;
};

}  // namespace harbor::ui
