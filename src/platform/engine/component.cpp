/*
 * Turns changes of a component's enabled flag and its object's activity into hooks, and hands
 * routines to the world. refreshActivity compares the wanted state with flags of what was already
 * notified, so repeating it without a change runs no hook.
 */
#include "platform/engine/component.h"

#include "platform/engine/console_log.h"
#include "platform/engine/traced_error.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor::engine {

Transform& Component::transform() const { return m_object->transform(); }

void Component::setEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  refreshActivity();
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_object->activeInHierarchy() && alive(); }

RoutineHandle Component::startRoutine(std::shared_ptr<RoutineBody> body) {
  return m_object->world().startRoutine(*this, std::move(body));
}

void Component::stopRoutine(const RoutineHandle& handle) { m_object->world().stopRoutine(handle); }

void Component::stopAllRoutines() {
  // The list is moved out first, so changes to m_routines during a stop can't disturb this loop.
  auto routines = std::move(m_routines);
  m_routines.clear();
  for (auto& weak : routines) m_object->world().stopRoutine(RoutineHandle(weak));
}

}  // namespace harbor::engine

namespace harbor::engine {

void Component::callHook(void (Component::*hook)(), const char* hookName) {
  try {
    (this->*hook)();
  } catch (...) {
    ConsoleLog::error(std::string("Failed to run ") + hookName + " of '" + m_object->name() + "': " +
                      describeCurrentException());
  }
}

void Component::refreshActivity() {
  if (!alive()) return;
  bool objectActive = m_object->activeInHierarchy();
  if (objectActive && !m_awoken) {
    // Set before the hook, so a refresh from inside awake, or an awake that throws, doesn't lead
    // to a second one.
    m_awoken = true;
    callHook(&Component::awake, "awake");
  }
  // m_enabled is read after awake: an awake that disables its own component gets no onEnable.
  bool shouldBeEnabled = m_enabled && objectActive && !m_destroying;
  if (shouldBeEnabled && !m_enableNotified) {
    m_enableNotified = true;
    callHook(&Component::onEnable, "onEnable");
  } else if (!shouldBeEnabled && m_enableNotified) {
    m_enableNotified = false;
    callHook(&Component::onDisable, "onDisable");
  }
  if (!objectActive) stopAllRoutines();
}

}  // namespace harbor::engine
