#include "core/coroutine_manager.h"

#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/traced_error.h"

namespace harbor {
namespace {

std::string keyOf(int64_t id) { return std::to_string(id); }

// What delayedCall and realTimeDelayCall run: wait, then call once.
class DelayedCall final : public engine::RoutineBody {
 public:
  DelayedCall(float delay, bool realTime, std::function<void()> callback)
      : m_delay(delay), m_realTime(realTime), m_callback(std::move(callback)) {}

  bool step() override {
    if (m_stage == Stage::NotStarted && m_delay >= 0) {
      m_stage = Stage::Waiting;
      m_current = m_realTime ? engine::wait::realSeconds(m_delay) : engine::wait::seconds(m_delay);
      return true;
    }
    if (m_stage == Stage::Called) return false;
    m_stage = Stage::Called;
    auto callback = std::move(m_callback);
    if (callback) callback();
    return false;
  }
  const engine::Wait& current() const override { return m_current; }
  bool canContinue() const override { return m_stage != Stage::Called; }

 private:
  // A negative delay goes from NotStarted straight to Called, inside the first step.
  enum class Stage { NotStarted, Waiting, Called };

  float m_delay;
  bool m_realTime;
  std::function<void()> m_callback;
  Stage m_stage = Stage::NotStarted;
  engine::Wait m_current;
};

}  // namespace

// Steps the inner task while its CoroutineTask says Running; honours Paused; removes the table
// key when it ends. The engine may also end the wrapper itself (a nested routine that raised,
// the scene object deactivated): its key then goes when the engine lets go of the wrapper, so
// the table never lists a task that can no longer run.
class CoroutineManager::Wrapper final : public engine::RoutineBody {
 public:
  Wrapper(std::shared_ptr<CoroutineTask> task, std::shared_ptr<engine::RoutineBody> inner)
      : m_task(std::move(task)), m_inner(std::move(inner)) {}
  ~Wrapper() override { remove(); }

  bool step() override {
    auto& task = *m_task;
    while (task.Running) {
      if (task.Paused) {
        m_current = &m_nextFrame;
        return true;
      }
      if (!m_inner) {
        task.Running = false;
        continue;
      }
      try {
        if (!m_inner->step()) task.Running = false;
      } catch (...) {
        engine::ConsoleLog::error(engine::describeCurrentException());
        // A body that can never be stepped again (a finished or dead coroutine) would raise
        // the same error every frame: end it now, having logged it once.
        if (!m_inner->canContinue()) {
          task.Running = false;
          break;
        }
      }
      // The inner task's wait stays valid until its next step, which only this wrapper takes.
      m_current = &m_inner->current();
      return true;
    }
    remove();
    return false;
  }
  const engine::Wait& current() const override { return *m_current; }

 private:
  void remove() {
    auto it = mCoroutines.find(keyOf(m_task->Id));
    if (it != mCoroutines.end() && it->second == m_task) mCoroutines.erase(it);
  }

  std::shared_ptr<CoroutineTask> m_task;
  std::shared_ptr<engine::RoutineBody> m_inner;
  engine::Wait m_nextFrame;
  const engine::Wait* m_current = &m_nextFrame;
};

CoroutineManager::CoroutineManager() {
  Singleton = engine::Ref<CoroutineManager>(this);
  mCoroutines = {};
}

int64_t CoroutineManager::newId() { return ++curId; }

int64_t CoroutineManager::startCoroutine(std::shared_ptr<engine::RoutineBody> co) {
  if (!alive() || !sceneObject().activeInHierarchy()) return -1;
  int64_t id = newId();
  auto task = std::make_shared<CoroutineTask>();
  task->Id = id;
  mCoroutines[keyOf(id)] = task;
  auto wrapper = std::make_shared<Wrapper>(task, std::move(co));
  task->routine = startRoutine(std::move(wrapper));
  return id;
}

void CoroutineManager::stopCoroutine(int64_t id) {
  auto it = mCoroutines.find(keyOf(id));
  if (it == mCoroutines.end()) return;
  auto task = std::move(it->second);
  mCoroutines.erase(it);
  task->Running = false;
  // The wrapper would end at its next step without touching the inner task; end it now so
  // whatever the task holds is released at once.
  if (alive()) stopRoutine(task->routine);
}

CoroutineManager::CoroutineTask* CoroutineManager::taskToPauseOrResume(int64_t id) {
  auto it = mCoroutines.find(keyOf(id));
  if (it != mCoroutines.end()) return it->second.get();
  // The scripts' logs show this text word for word.
  engine::ConsoleLog::error("coroutine: " + std::to_string(id) + " is not exist!");
  return nullptr;
}

void CoroutineManager::pauseCoroutine(int64_t id) {
  if (CoroutineTask* task = taskToPauseOrResume(id)) task->Paused = true;
}

void CoroutineManager::resumeCoroutine(int64_t id) {
  if (CoroutineTask* task = taskToPauseOrResume(id)) task->Paused = false;
}

int64_t CoroutineManager::startDelayed(float delayedTime, bool realTime, std::function<void()> callback) {
  return startCoroutine(std::make_shared<DelayedCall>(delayedTime, realTime, std::move(callback)));
}

int64_t CoroutineManager::delayedCall(float delayedTime, std::function<void()> callback) {
  return startDelayed(delayedTime, false, std::move(callback));
}

int64_t CoroutineManager::realTimeDelayCall(float delayedTime, std::function<void()> callback) {
  return startDelayed(delayedTime, true, std::move(callback));
}

void CoroutineManager::onDestroy() {
  // The table belongs to the newest component; an older one going away leaves it alone.
  if (Singleton.get() != this) return;
  auto tasks = std::move(mCoroutines);
  mCoroutines = {};
  for (auto& [key, task] : tasks) task->Running = false;
}

}  // namespace harbor
