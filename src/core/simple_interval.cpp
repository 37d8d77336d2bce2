/*
 * Turns a start call into a coroutine task that waits, runs the stored action and waits again
 * until the timer is killed, re-armed or out of counted runs. DoActionWithTimes and DoUpdate set
 * one field of the shared State and then go through DoAction, which starts an IntervalTick. The
 * tick reads action, interval and limit from State as it steps, and gives up once its generation
 * no longer matches.
 */
#include "core/simple_interval.h"

#include "core/coroutine_manager.h"
#include "platform/engine/console_log.h"
#include "platform/engine/world.h"

namespace harbor {

struct SimpleInterval::State {
  int64_t mCoroutineID = -1;
  float mIntervalTime = 0;
  std::function<void()> mRunAction;
  int mTimes = -1;
  int mExcutedTimes = 0;
  bool doUpdate = false;
  bool unscaled = false;
  bool IsRunning = false;
  // Bumped by every start and Kill; a ticking task that sees another value is stale.
  uint64_t generation = 0;
};

namespace {


engine::Wait nextWait(bool doUpdate, bool unscaled, float interval) {
  if (doUpdate) return engine::wait::nextFrame();
  return unscaled ? engine::wait::realSeconds(interval) : engine::wait::seconds(interval);
}

}  // namespace

// The ticking task: the first step only waits; each later step runs the action, counts, and
// waits again.
class IntervalTick final : public engine::RoutineBody {
 public:
  IntervalTick(std::weak_ptr<SimpleInterval::State> state, uint64_t generation, std::shared_ptr<SimpleInterval> owner)
      : m_state(std::move(state)), m_generation(generation), m_owner(std::move(owner)) {}

  bool step() override {
    // The locked pointer keeps State alive for this step even if the action destroys the timer.
    auto s = m_state.lock();
    if (!s || s->generation != m_generation) return false;
    if (m_first) {
      m_first = false;
    } else {
      if (s->mRunAction) {
        auto action = s->mRunAction;  // the action may Kill or re-arm the timer
        action();
        // A changed generation means State belongs to a newer start or to none, so this run must
        // not be counted there.
        if (s->generation != m_generation) return false;
      }
      // With mTimes 3 the third run raises the count to 3 and kills the timer; 0 or -1 skips the
      // counting, so no limit applies.
      if (s->mTimes > 0) {
        ++s->mExcutedTimes;
        if (s->mExcutedTimes >= s->mTimes) {
          killState(*s);
          return false;
        }
      }
    }
    m_current = nextWait(s->doUpdate, s->unscaled, s->mIntervalTime);
    return true;
  }
  const engine::Wait& current() const override { return m_current; }
  bool canContinue() const override { return !m_state.expired(); }

  // Puts State back to its idle values, so after the last counted run times() reads -1 and
  // executedTimes() reads 0. The unscaled choice and the coroutine id are kept.
  static void killState(SimpleInterval::State& s) {
    if (!s.IsRunning) return;
    s.doUpdate = false;
    s.mIntervalTime = 0;
    s.mRunAction = nullptr;
    s.IsRunning = false;
    s.mTimes = -1;
    s.mExcutedTimes = 0;
    ++s.generation;
    // The new generation already makes the task stale, so its next step ends it even when there is
    // no manager here.
    if (auto manager = CoroutineManager::Singleton.get()) manager->stopCoroutine(s.mCoroutineID);
  }

 private:
  std::weak_ptr<SimpleInterval::State> m_state;
  uint64_t m_generation;
  std::shared_ptr<SimpleInterval> m_owner;  // keeps a shared timer alive while its task runs
  bool m_first = true;
  engine::Wait m_current;
};

SimpleInterval::SimpleInterval(bool unscaled) : m_state(std::make_shared<State>()) { m_state->unscaled = unscaled; }

SimpleInterval::~SimpleInterval() { Kill(); }

void SimpleInterval::DoAction(float intervalTime, std::function<void()> runAction, bool doImmediately) {
  State& s = *m_state;
  // Re-arming a running timer: stop the earlier task so it cannot run on unseen.
  if (s.IsRunning) {
    ++s.generation;
    if (auto manager = CoroutineManager::Singleton.get()) manager->stopCoroutine(s.mCoroutineID);
    s.mExcutedTimes = 0;
  }
  s.mIntervalTime = intervalTime;
  s.mRunAction = std::move(runAction);
  if (s.mRunAction && doImmediately) {
    auto action = s.mRunAction;
    uint64_t before = s.generation;
    action();
    if (s.generation != before) return;  // the action re-armed or killed the timer itself
  }
  s.IsRunning = true;
  // A first start gives 1; re-arming that running timer gives 2 above and 3 here, so the task
  // holding 1 no longer matches.
  uint64_t generation = ++s.generation;
  auto manager = CoroutineManager::Singleton.get();
  if (!manager) {
    engine::ConsoleLog::error("Failed to start an interval: there is no CoroutineManager.");
    s.mCoroutineID = -1;
    return;
  }
  // For a timer not held by a shared_ptr the lock gives null, so the task does not prolong that
  // timer's life.
  s.mCoroutineID = manager->startCoroutine(std::make_shared<IntervalTick>(m_state, generation, weak_from_this().lock()));
}

void SimpleInterval::DoActionWithTimes(float intervalTime, std::function<void()> runAction, bool doImmediately,
                                       int times) {
  m_state->mTimes = times;
  DoAction(intervalTime, std::move(runAction), doImmediately);
}

void SimpleInterval::DoUpdate(std::function<void()> runAction, bool doImmediately) {
  m_state->doUpdate = true;
  // The frame time is stored for intervalTime() to report; nextWait ignores it while doUpdate is
  // set.
  DoAction(engine::Time::deltaTime(), std::move(runAction), doImmediately);
}

void SimpleInterval::ChangeInterval(float intervalTime) { m_state->mIntervalTime = intervalTime; }

void SimpleInterval::Kill() { IntervalTick::killState(*m_state); }

bool SimpleInterval::IsRunning() const { return m_state->IsRunning; }
int64_t SimpleInterval::coroutineId() const { return m_state->mCoroutineID; }
float SimpleInterval::intervalTime() const { return m_state->mIntervalTime; }
int SimpleInterval::times() const { return m_state->mTimes; }
int SimpleInterval::executedTimes() const { return m_state->mExcutedTimes; }

}  // namespace harbor
