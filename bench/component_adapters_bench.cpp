// One frame of 1,000 script components whose class defines "Update" (and "FixedUpdate", with one
// fixed step a frame), against the same frame of 1,000 host components doing the same count in
// C++: what forwarding the engine's callbacks to scripts costs per frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/script/binding.h"
#include "platform/script/domain.h"
#include "scripthost/component_adapters.h"
#include "scripthost/platform_bindings.h"
#include "support/virtual_world.h"

namespace {

namespace engine = harbor::engine;
namespace scripthost = harbor::scripthost;

constexpr int kComponents = 1000;
constexpr float kFrame = 0.02f;  // one fixed step a frame

long long g_count = 0;

class Counter final : public engine::Component {
 protected:
  void update() override { ++g_count; }
  void physicsStep() override { ++g_count; }
};

struct Scene {
  harbor::testing::VirtualWorld world;
  harbor::script::Domain domain;
  std::vector<engine::Ref<engine::SceneObject>> objects;

  explicit Scene(bool scripted) {
    for (int i = 0; i < kComponents; ++i) objects.push_back(world.createObject("o" + std::to_string(i)));
    if (!scripted) {
      for (auto& o : objects) o->addComponent<Counter>();
      return;
    }
    scripthost::ILMonoBehaviourAdapter::Register(domain);
    scripthost::bindEngine(domain);
    scripthost::ILGetAddComponent::Bind(domain);
    harbor::script::bindClass<Scene>(domain, "Bench").staticMethod("object", [this](int i) {
      return objects[static_cast<size_t>(i)].get();
    });
    domain.run(R"(
      count = 0
      Mover = class('Mover', engine.Component)
      function Mover:Update() count = count + 1 end
      function Mover:FixedUpdate() count = count + 1 end
      for i = 0, )" + std::to_string(kComponents - 1) + R"( do host.Bench.object(i):AddComponent(Mover) end
    )");
  }
};

void frames(benchmark::State& state, bool scripted) {
  engine::LogCapture quiet;
  Scene scene(scripted);
  scene.world.step(kFrame);  // the starts
  for (auto _ : state) scene.world.step(kFrame);
  state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_HostComponentsFrame(benchmark::State& state) { frames(state, false); }
void BM_ScriptComponentsFrame(benchmark::State& state) { frames(state, true); }

BENCHMARK(BM_HostComponentsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptComponentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
