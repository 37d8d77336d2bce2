#include "platform/engine/timed_calls.h"

#include <algorithm>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/world.h"

namespace harbor::engine {
namespace {

struct TimedCall {
  Ref<Component> owner;
  std::string name;
  double due;
  uint64_t order;
  std::function<void()> call;
};

class TimedCallDriver final : public Component {
 public:
  std::vector<TimedCall> calls;
  uint64_t nextOrder = 0;

 protected:
  void update() override {
    double now = sceneObject().world().time();
    // Due calls in the order of their due time, then of their arming; a call armed while these
    // run waits for the next frame.
    std::vector<TimedCall> due;
    for (auto it = calls.begin(); it != calls.end();) {
      if (!it->owner) {
        it = calls.erase(it);
      } else if (it->due <= now) {
        due.push_back(std::move(*it));
        it = calls.erase(it);
      } else {
        ++it;
      }
    }
    std::sort(due.begin(), due.end(),
              [](const TimedCall& a, const TimedCall& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& c : due) {
      if (!c.owner) continue;  // gone during an earlier call
      try {
        c.call();
      } catch (const std::exception& e) {
        ConsoleLog::error("Failed to run the timed call '" + c.name + "': " + e.what() + ".");
      }
    }
  }
};

TimedCallDriver* driver(bool create) {
  World* world = World::current();
  if (!world) return nullptr;
  for (SceneObject* root : world->roots())
    if (auto* d = root->getComponent<TimedCallDriver>()) return d;
  if (!create) return nullptr;
  Ref<SceneObject> holder = world->createObject("TimedCalls");
  holder->dontDestroyOnLoad();
  return &holder->addComponent<TimedCallDriver>();
}

}  // namespace

void callLater(Component& owner, std::string name, float delay, std::function<void()> call) {
  TimedCallDriver* d = driver(true);
  if (!d) {
    ConsoleLog::error("Failed to arm the timed call '" + name + "': there is no world.");
    return;
  }
  double due = owner.sceneObject().world().time() + std::max(0.0f, delay);
  d->calls.push_back({Ref<Component>(owner), std::move(name), due, d->nextOrder++, std::move(call)});
}

void cancelCall(const Component& owner, const std::string& name) {
  TimedCallDriver* d = driver(false);
  if (!d) return;
  std::erase_if(d->calls, [&](const TimedCall& c) { return c.owner.get() == &owner && c.name == name; });
}

bool isCallPending(const Component& owner, const std::string& name) {
  TimedCallDriver* d = driver(false);
  if (!d) return false;
  return std::any_of(d->calls.begin(), d->calls.end(),
                     [&](const TimedCall& c) { return c.owner.get() == &owner && c.name == name; });
}

}  // namespace harbor::engine
