#pragma once
// A component: behaviour attached to a scene object, driven by the world's frame loop through
// its hooks. Main thread only.
//
// Hook order: awake (once, when first active in the hierarchy), onEnable (each time it becomes
// enabled and active), start (once, at the start of the first frame it is enabled and active),
// physicsStep (each fixed step while enabled and active, after the frame's starts and before
// its updates; see physics.h), update and lateUpdate (each frame while enabled and active), onGUI
// (the GUI pass), onDisable, onDestroy (once, if awake ran). Contacts and overlaps that the
// caller reports reach the components of both sides' objects (physics.h).

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace harbor::engine {

class SceneObject;
class Transform;
class Collider;
struct Contact;
bool SendMessageToObject(const std::string& objectName, const std::string& method, const std::string& value);
void SendApplicationPause(bool paused);
void SendApplicationQuit();

class Component : public Object {
 public:
  SceneObject& sceneObject() const { return *m_object; }
  Transform& transform() const;

  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  // Enabled and its scene object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a routine owned by this component; its first step runs inside this call. A routine
  // ends with the component or when the scene object is deactivated (disabling the component
  // alone does not end it). Gives an empty handle, with an error line, when the scene object
  // is inactive.
  RoutineHandle startRoutine(std::shared_ptr<RoutineBody> body);
  RoutineHandle startRoutine(Routine routine) { return startRoutine(std::make_shared<Routine>(std::move(routine))); }
  void stopRoutine(const RoutineHandle& handle);
  void stopAllRoutines();

 protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void physicsStep() {}
  // A contact with the other side began, lasts through a fixed step, or ended.
  virtual void contactBegan(const Contact& contact) { (void)contact; }
  virtual void contactStays(const Contact& contact) { (void)contact; }
  virtual void contactEnded(const Contact& contact) { (void)contact; }
  // The other collider entered a trigger of this object (or this object entered its trigger),
  // stays inside through a fixed step, or left.
  virtual void overlapBegan(Collider& other) { (void)other; }
  virtual void overlapStays(Collider& other) { (void)other; }
  virtual void overlapEnded(Collider& other) { (void)other; }
  virtual void onGUI() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // A message from the platform by method name (see SendMessageToObject); true when taken.
  virtual bool receiveMessage(const std::string& method, const std::string& value) {
    (void)method;
    (void)value;
    return false;
  }
  // The application was paused (sent to the background) or resumed; see SendApplicationPause.
  virtual void onApplicationPause(bool paused) { (void)paused; }
  // The application is quitting; see SendApplicationQuit.
  virtual void onApplicationQuit() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class RoutineScheduler;
  friend class Physics;
  friend bool SendMessageToObject(const std::string&, const std::string&, const std::string&);
  friend void SendApplicationPause(bool);
  friend void SendApplicationQuit();
  // Bring hooks in line with the current activity: awake/onEnable when it became active,
  // onDisable when it stopped being.
  void refreshActivity();
  // Runs one hook; an exception is logged and goes no further.
  void callHook(void (Component::*hook)(), const char* hookName);

  SceneObject* m_object = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_enableNotified = false;
  std::vector<std::weak_ptr<RoutineState>> m_routines;
};

}  // namespace harbor::engine
