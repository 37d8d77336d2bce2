/*
 * Hides the target at start and shows it again from a timed call.
 */
#include "scene/delay.h"

#include <memory>

#include "platform/engine/scene_query.h"
#include "platform/engine/timed_calls.h"

namespace harbor {

void Delay::start() {
  // Without a target the component deactivates its own object, so the call below has to survive
  // that.
  if (!target) target = &sceneObject();
  target->setActive(false);
  engine::callLater(*this, "DelayFunc", delayTime, [this] { DelayFunc(); });
}

void Delay::DelayFunc() {
  if (target) target->setActive(true);
}

// Has to run before start() to take effect. An empty path selects root itself; with no path given,
// target stays as it was.
void Delay::resolveObjectPaths(engine::SceneObject& root) {
  if (!m_hasTargetPath) return;
  target = m_targetPath.empty() ? &root : engine::findChildByPath(root, m_targetPath);
}

void Delay::RegisterComponentType() {
  engine::ComponentTypes::add("Delay", [](const engine::JsonNode& fields) {
    auto delay = std::make_unique<Delay>();
    if (const auto* time = fields.find("delayTime")) delay->delayTime = time->asFloat();
    if (const auto* path = fields.find("target"); path && path->kind() == engine::JsonNode::Kind::String) {
      delay->m_targetPath = path->asString();
      delay->m_hasTargetPath = true;
    }
    return delay;
  });
}

}  // namespace harbor
