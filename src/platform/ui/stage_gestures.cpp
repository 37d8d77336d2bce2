/*
 * Attaches gestures to scene objects, finds them again by host and passes fired deltas to their
 * handlers. The registry holds weak pointers, so a gesture lasts only while someone keeps the
 * pointer attach() returned.
 */
#include "platform/ui/stage_gestures.h"

#include <algorithm>

namespace harbor::ui {

engine::Ref<engine::Camera> StageCamera::camera;

namespace {

std::vector<std::weak_ptr<Gesture>>& registry() {
  static std::vector<std::weak_ptr<Gesture>> all;
  return all;
}

}  // namespace

int Gesture::subscribe(Handler handler) {
  // Ids start at 1, so 0 is never a real one and passing it to unsubscribe() removes nothing.
  if (m_disposed) return 0;
  m_handlers.emplace_back(m_nextId, std::move(handler));
  return m_nextId++;
}

void Gesture::unsubscribe(int id) {
  std::erase_if(m_handlers, [id](const auto& h) { return h.first == id; });
}

void Gesture::dispose() {
  m_disposed = true;
  m_handlers.clear();
  m_host.reset();
}

void Gesture::fire(const engine::Vec2& delta) {
  if (m_disposed || !m_host) return;
  // Because the loop runs on the copy, a handler that an earlier one removes is still called this
  // time.
  auto handlers = m_handlers;  // a handler may unsubscribe
  for (auto& [id, h] : handlers)
    if (h) h(delta);
}

std::vector<std::shared_ptr<Gesture>> Gesture::on(const engine::SceneObject& host) {
  std::vector<std::shared_ptr<Gesture>> out;
  std::erase_if(registry(), [](const auto& w) { return w.expired(); });
  for (const auto& w : registry())
    if (auto g = w.lock(); g && !g->disposed() && g->host().get() == &host) out.push_back(g);
  return out;
}

std::shared_ptr<Gesture> Gesture::attach(GestureKind kind, engine::SceneObject& host) {
  auto g = std::make_shared<Gesture>(kind, host);
  registry().push_back(g);
  return g;
}

}  // namespace harbor::ui
