#pragma once
// The UI layer's pieces that scene cameras use: the stage camera (orthographic, looking at the
// UI stage) and touch gestures attached to a UI object: swipe (a move with dx, dy), pinch (a
// delta of spread) and twist (a delta of angle). Tests and the input layer fire gestures by
// hand. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/vec.h"

namespace harbor::ui {

class StageCamera {
 public:
  // The stage's orthographic camera, when the UI layer has made one.
  static engine::Ref<engine::Camera> camera;
};

enum class GestureKind { Swipe, Pinch, Twist };

class Gesture {
 public:
  using Handler = std::function<void(const engine::Vec2& delta)>;
  Gesture(GestureKind kind, engine::SceneObject& host) : m_kind(kind), m_host(host) {}

  GestureKind kind() const { return m_kind; }
  const engine::Ref<engine::SceneObject>& host() const { return m_host; }
  // Swipe: delta (dx, dy); pinch and twist: delta.x.
  int subscribe(Handler handler);
  void unsubscribe(int id);
  // Drops every handler and detaches from the host; a disposed gesture fires nothing.
  void dispose();
  bool disposed() const { return m_disposed; }
  size_t handlerCount() const { return m_handlers.size(); }
  void fire(const engine::Vec2& delta);

  // The live gestures attached to an object, in the order made.
  static std::vector<std::shared_ptr<Gesture>> on(const engine::SceneObject& host);
  static std::shared_ptr<Gesture> attach(GestureKind kind, engine::SceneObject& host);

 private:
  GestureKind m_kind;
  engine::Ref<engine::SceneObject> m_host;
  std::vector<std::pair<int, Handler>> m_handlers;
  int m_nextId = 1;
  bool m_disposed = false;
};

}  // namespace harbor::ui
