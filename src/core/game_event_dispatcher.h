#pragma once
// An integer-keyed event bus: per event id an ordered list of persistent handlers and one of
// once-handlers. Dispatch hands a pooled GameEvent to them. Main thread only: no locks.
//
// Handlers compare by identity (Handler): adding an equal handler twice to one list is refused
// with an error line. Lists are copy-on-write, so a dispatch walks a snapshot: handlers added or
// removed meanwhile take effect from the next dispatch, and dispatching allocates nothing.

#include <any>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base_event_id.h"
#include "core/game_event.h"
#include "core/handler.h"

namespace harbor {

using EventHandler = Handler<void(GameEvent&)>;

class GameEventDispatcher {
 public:
  using HandlerList = std::shared_ptr<const std::vector<EventHandler>>;
  using HandlerTable = std::unordered_map<int, HandlerList>;  // never holds an empty list

  GameEventDispatcher();
  virtual ~GameEventDispatcher() = default;

  void addListener(int evtType, const EventHandler& handler);
  void addListenerOnce(int evtType, const EventHandler& handler);
  // Removes the handler from both tables; nothing if it is not registered.
  void removeListener(int evtType, const EventHandler& handler);

  // Takes a record from the pool, fills it and dispatches it.
  void dispatchEvent(int evtType, std::any parameter = {});
  void dispatchEvent(BaseEventID evtType, std::any param = {});
  // Dispatches a record; an exception from a handler ends the dispatch and is logged (Logger::err).
  void dispatchEvent(GameEvent& evt);

  // Persistent handlers, then once-handlers (which are then removed); the record always goes
  // back to the pool. An exception from a handler stops the remaining handlers and propagates.
  void handleEvent(GameEvent& evt);
  // The list of evtType in the table, or null.
  static HandlerList getHandler(const HandlerTable& table, int evtType);
  // Empties both tables.
  void clear();

  const HandlerTable& eventHandlers() const { return mEventHandlers; }
  const HandlerTable& eventOnceHandlers() const { return mEventOnceHandlers; }

 private:
  static void add(HandlerTable& table, int evtType, const EventHandler& handler);
  static void remove(HandlerTable& table, int evtType, const EventHandler& handler);

  HandlerTable mEventHandlers;
  HandlerTable mEventOnceHandlers;
};

// A GameEventDispatcher with nothing added.
class EventDispatcherExt : public GameEventDispatcher {};

// The four global buses, created on first use. ED carries the host's own notifications.
class GED {
 public:
  static EventDispatcherExt& ED();
  static EventDispatcherExt& NED();
  static EventDispatcherExt& NED2();
  static EventDispatcherExt& GuideED();
};

}  // namespace harbor
