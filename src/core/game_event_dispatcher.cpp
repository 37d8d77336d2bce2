#include "core/game_event_dispatcher.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "core/logger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/traced_error.h"

namespace harbor {
namespace {

GameEventFactory& eventPool() {
  static GameEventFactory pool;  // the first 20 records
  return pool;
}

// "<type>: <message>\n<trace>" of the exception being handled.
std::string exceptionText() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string name = "unknown exception";
  if (type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    name = status == 0 && demangled ? demangled : type->name();
    std::free(demangled);
  }
  return name + ": " + engine::describeCurrentException();
}

}  // namespace

GameEventDispatcher::GameEventDispatcher() { eventPool(); }

void GameEventDispatcher::add(HandlerTable& table, int evtType, const EventHandler& handler) {
  auto it = table.find(evtType);
  if (it == table.end()) {
    table.emplace(evtType, std::make_shared<const std::vector<EventHandler>>(1, handler));
    return;
  }
  const auto& list = *it->second;
  if (std::find(list.begin(), list.end(), handler) != list.end()) {
    engine::ConsoleLog::error("多次添加事件:" + std::to_string(evtType));
    return;
  }
  auto next = std::make_shared<std::vector<EventHandler>>();
  next->reserve(list.size() + 1);
  *next = list;
  next->push_back(handler);
  it->second = std::move(next);
}

void GameEventDispatcher::remove(HandlerTable& table, int evtType, const EventHandler& handler) {
  auto it = table.find(evtType);
  if (it == table.end()) return;
  const auto& list = *it->second;
  auto found = std::find(list.rbegin(), list.rend(), handler);
  if (found == list.rend()) return;
  if (list.size() == 1) {
    table.erase(it);
    return;
  }
  auto next = std::make_shared<std::vector<EventHandler>>();
  next->reserve(list.size() - 1);
  const auto skip = std::prev(found.base());
  for (auto h = list.begin(); h != list.end(); ++h) {
    if (h != skip) next->push_back(*h);
  }
  it->second = std::move(next);
}

void GameEventDispatcher::addListener(int evtType, const EventHandler& handler) {
  add(mEventHandlers, evtType, handler);
}

void GameEventDispatcher::addListenerOnce(int evtType, const EventHandler& handler) {
  add(mEventOnceHandlers, evtType, handler);
}

void GameEventDispatcher::removeListener(int evtType, const EventHandler& handler) {
  remove(mEventHandlers, evtType, handler);
  remove(mEventOnceHandlers, evtType, handler);
}

void GameEventDispatcher::dispatchEvent(int evtType, std::any parameter) {
  eventPool();
  GameEvent* evt = GameEventFactory::create();
  evt->EventId = evtType;
  evt->Data = std::move(parameter);
  dispatchEvent(*evt);
}

void GameEventDispatcher::dispatchEvent(BaseEventID evtType, std::any param) {
  dispatchEvent(static_cast<int>(evtType), std::move(param));
}

void GameEventDispatcher::dispatchEvent(GameEvent& evt) {
  try {
    handleEvent(evt);
  } catch (...) {
    Logger::err(exceptionText());
  }
}

void GameEventDispatcher::handleEvent(GameEvent& evt) {
  // Whatever a handler does, the record goes back to the pool.
  struct Recycle {
    GameEvent& evt;
    ~Recycle() { GameEventFactory::recycle(&evt); }
  } recycle{evt};

  const int id = evt.EventId;
  if (HandlerList persistent = getHandler(mEventHandlers, id)) {
    for (const EventHandler& h : *persistent) h(evt);
  }
  if (HandlerList once = getHandler(mEventOnceHandlers, id)) {
    for (const EventHandler& h : *once) h(evt);
    for (const EventHandler& h : *once) remove(mEventOnceHandlers, id, h);
  }
}

GameEventDispatcher::HandlerList GameEventDispatcher::getHandler(const HandlerTable& table, int evtType) {
  auto it = table.find(evtType);
  return it == table.end() ? nullptr : it->second;
}

void GameEventDispatcher::clear() {
  mEventHandlers.clear();
  mEventOnceHandlers.clear();
}

EventDispatcherExt& GED::ED() {
  static EventDispatcherExt bus;
  return bus;
}

EventDispatcherExt& GED::NED() {
  static EventDispatcherExt bus;
  return bus;
}

EventDispatcherExt& GED::NED2() {
  static EventDispatcherExt bus;
  return bus;
}

EventDispatcherExt& GED::GuideED() {
  static EventDispatcherExt bus;
  return bus;
}

}  // namespace harbor
