#pragma once
// Random scatterers: clone a template child of their object at intervals, placing each clone
// at a random, stepped position and rotation (`RandomInstance`) or on a shuffled ellipse
// (`RoRandomInstance`). Draws come from the engine's shared seeded generator, in a fixed order.
// Registered as the template component types "RandomInstance" and "RoRandomInstance" ("templet"
// names the child by path). Main thread only. The names are the scripts' API.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/vec.h"

namespace harbor {

// What both scatterers share: the template child and the clone timer.
class RandomCloner : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  // The scripts and logs rely on this text word for word.
  static constexpr const char* kNotAChild = "templet必须是当前GameObject的子节点";

  engine::Ref<engine::SceneObject> templet;
  float RandomTime = 0;
  int Num = 0;
  int timeNow = 0;  // clones made

  const engine::Ref<engine::SceneObject>& Templet() const { return templet; }
  // Accepts only an object below this one; otherwise logs kNotAChild and stores nothing.
  void Templet(const engine::Ref<engine::SceneObject>& value);

  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  static constexpr const char* kCloneCall = "Clone";
  void scheduleClone();
  // A clone of the template under the template's parent, or empty when the template is gone.
  engine::Ref<engine::SceneObject> cloneTemplet();
  // Keeps the template only if it is still below this object.
  void validateTemplet();
  void onDestroy() override;
  virtual void makeClone() = 0;

  std::string m_templetPath;
};

class RandomInstance final : public RandomCloner {
 public:
  engine::Vec3 RandomRot1, RandomRot2;
  float RotQuater = 0;
  engine::Vec3 lastRot;
  engine::Vec3 RandomPos1, RandomPos2;
  float PosQuater = 0;
  engine::Vec3 lastPos;

  static void RegisterComponentType();

 protected:
  void start() override;
  void makeClone() override;

 private:
  friend struct RandomInstanceTestAccess;
  // step × trunc((r - 0.5) × (from - to) / step) for each axis, drawn again (x, y, z in turn)
  // while it repeats `last` on that axis and another value can come at all.
  static engine::Vec3 draw(const engine::Vec3& from, const engine::Vec3& to, float step, const engine::Vec3& last);
};

class RoRandomInstance final : public RandomCloner {
 public:
  float a = 0, b = 0;  // ellipse half-axes along x and z
  engine::Vec2 angleRange{0, 360};
  engine::Vec2 rotRange{0, 360};  // degrees
  std::vector<engine::Vec3> posList;

  static void RegisterComponentType();

 protected:
  void start() override;
  void makeClone() override;
};

}  // namespace harbor
