#pragma once
// Extension operations the scripts call on engine objects: per-axis edits of a transform,
// component and interface look-up on a scene object, its children and layers, and a sprite
// frame from a whole image. No state. Main thread only.
//
// TransformExtension: "position" is the world position, "local position" the one relative to
// the parent, "scale" always the local scale. A single-axis edit reads the vector once, keeps
// the other components as read and writes it back in one write. Rotations given as one angle
// are Euler degrees about that axis. Every operation expects a live transform.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/engine/transform.h"
#include "platform/engine/type_info.h"
#include "platform/engine/vec.h"

namespace harbor {

class TransformExtension {
 public:
  using Transform = engine::Transform;

  static void setX(Transform& t, float x);
  static void setY(Transform& t, float y);
  static void setZ(Transform& t, float z);
  static void setXY(Transform& t, float x, float y);
  static void setYZ(Transform& t, float y, float z);
  static void setXZ(Transform& t, float x, float z);
  static void translateX(Transform& t, float x);
  static void translateY(Transform& t, float y);
  static void translateZ(Transform& t, float z);
  static void translateXY(Transform& t, float x, float y);
  static void translateXZ(Transform& t, float x, float z);
  static void translateYZ(Transform& t, float y, float z);
  static void resetPosition(Transform& t);

  static void setLocalX(Transform& t, float x);
  static void setLocalY(Transform& t, float y);
  static void setLocalZ(Transform& t, float z);
  static void setLocalXY(Transform& t, float x, float y);
  static void setLocalYZ(Transform& t, float y, float z);
  static void setLocalXZ(Transform& t, float x, float z);
  static void translateLocal(Transform& t, const engine::Vec3& v);
  static void translateLocalX(Transform& t, float x);
  static void translateLocalY(Transform& t, float y);
  static void translateLocalZ(Transform& t, float z);
  static void translateLocalXY(Transform& t, float x, float y);
  static void translateLocalXZ(Transform& t, float x, float z);
  static void translateLocalYZ(Transform& t, float y, float z);
  static void resetLocalPosition(Transform& t);

  static void setScaleX(Transform& t, float x);
  static void setScaleY(Transform& t, float y);
  static void setScaleZ(Transform& t, float z);
  static void setScaleXY(Transform& t, float x, float y);
  static void setScaleYZ(Transform& t, float y, float z);
  static void setScaleXZ(Transform& t, float x, float z);
  static void setScaleXYZ(Transform& t, float x, float y, float z);
  static void resetScale(Transform& t);
  static void scaleX(Transform& t, float x);
  static void scaleY(Transform& t, float y);
  static void scaleZ(Transform& t, float z);
  static void scaleXY(Transform& t, float x, float y);
  static void scaleYZ(Transform& t, float y, float z);
  static void scaleXZ(Transform& t, float x, float z);
  static void scaleXYZ(Transform& t, float x, float y, float z);

  // Negations of the local scale, written through the matching scale setter.
  static void flipX(Transform& t);
  static void flipY(Transform& t);
  static void flipZ(Transform& t);
  static void flipXY(Transform& t);
  static void flipYZ(Transform& t);
  static void flipXZ(Transform& t);
  static void flipXYZ(Transform& t);
  // Each scale component replaced by its absolute value (through setScaleXYZ).
  static void resetFilpXYZ(Transform& t);

  // World Euler angles = the angle on that axis, 0 on the other two.
  static void setRotationX(Transform& t, float deg);
  static void setRotationY(Transform& t, float deg);
  static void setRotationZ(Transform& t, float deg);
  static void setLocalRotationX(Transform& t, float deg);
  static void setLocalRotationY(Transform& t, float deg);
  static void setLocalRotationZ(Transform& t, float deg);
  // Turns by the angle about that axis, in the transform's own space.
  static void rotateX(Transform& t, float deg);
  static void rotateY(Transform& t, float deg);
  static void rotateZ(Transform& t, float deg);

  // The subtree's transforms depth first, t itself first; an inactive object below t is left
  // out with everything under it.
  static std::vector<Transform*> getChilds(Transform& t);
  // Local position zero, local rotation identity, local scale one, in that order.
  static void resetLocal(Transform& t);
  // World position zero, world rotation identity, local scale one, in that order.
  static void resetGlobal(Transform& t);
};

class GameObjectExtension {
 public:
  using SceneObject = engine::SceneObject;

  // The object's live component of type T, or a new one added to it.
  template <class T>
  static T& GetOrAddComponent(SceneObject& go) {
    if (T* found = go.getComponent<T>()) return *found;
    return go.addComponent<T>();
  }
  // Destroys the object's component of type T; nothing when it has none.
  template <class T>
  static void removeComponent(SceneObject& go) {
    if (T* found = go.getComponent<T>()) engine::destroy(found);
  }
  // Every live component implementing the interface T, in component order. T not an interface:
  // an error line (the type's full name + ": is not an actual interface!") and nothing.
  template <class T>
  static std::vector<T*> GetInterfaces(SceneObject& go) {
    std::vector<T*> out;
    if constexpr (!engine::TypeInfo<T>::isInterface) {
      notAnInterface(engine::TypeInfo<T>::fullName());
    } else {
      for (const auto& c : go.components())
        if (c->alive() && !c->destroying())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // The first of GetInterfaces, or nullptr (no line when T is an interface nothing implements).
  template <class T>
  static T* GetInterface(SceneObject& go) {
    std::vector<T*> all = GetInterfaces<T>(go);
    return all.empty() ? nullptr : all.front();
  }
  // The direct children in child order.
  static std::vector<SceneObject*> getChilds(SceneObject& go);
  // Sets the layer on the object and everything below it, inactive objects included. Nothing
  // for a null object; an unknown name writes an error line and changes nothing.
  static void setLayer(SceneObject* go, std::string_view layerName);
  static void setLayer(SceneObject* go, int layer);

 private:
  static void notAnInterface(const std::string& fullName);
};

class TextureExtension {
 public:
  // A sprite frame of the whole image, from (0, 0) with its width and height; the pivot
  // normalised (the centre by default). Null for a null image.
  static std::shared_ptr<engine::SpriteFrame> toSprite(const std::shared_ptr<engine::Texture>& texture,
                                                       engine::Vec2 pivot = {0.5f, 0.5f});
};

}  // namespace harbor
