#pragma once
// What the scene keeps for drawing, as data only (nothing here draws): drawables with their
// lightmap placement and sorting, axis-aligned boxes, and the world's global lighting (fog,
// ambient, lightmap mode and the list of lightmaps). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/texture.h"
#include "platform/engine/vec.h"

namespace harbor::engine {

// An axis-aligned box by centre and full size.
struct Box {
  Vec3 center;
  Vec3 size;
  // The squared distance from p to the nearest point of the box (0 inside).
  float sqrDistance(const Vec3& p) const;
};

enum class DrawableKind { Mesh, Particle, Other };

// A component that is drawn. The lightmap index -1 means "no lightmap".
class Drawable : public Component {
 public:
  explicit Drawable(DrawableKind kind = DrawableKind::Mesh) : m_kind(kind) {}
  DrawableKind kind() const { return m_kind; }

  int lightmapIndex = -1;
  Vec4 lightmapScaleOffset{1, 1, 0, 0};
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

 private:
  DrawableKind m_kind;
};

enum class LightmapMode { NonDirectional = 0, CombinedDirectional = 1 };
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

// One lightmap: its colour, direction and shadow-mask images (any may be null).
struct LightmapRecord {
  std::shared_ptr<Texture> color;
  std::shared_ptr<Texture> direction;
  std::shared_ptr<Texture> shadowMask;
};

struct GlobalLighting {
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  AmbientMode ambientMode = AmbientMode::Skybox;
  Color ambientSkyColor{0.2f, 0.2f, 0.2f, 1};
  Color ambientEquatorColor{0.2f, 0.2f, 0.2f, 1};
  Color ambientGroundColor{0.2f, 0.2f, 0.2f, 1};
  Color ambientLight{0.2f, 0.2f, 0.2f, 1};
  float ambientIntensity = 1;
  LightmapMode lightmapMode = LightmapMode::NonDirectional;
  std::vector<LightmapRecord> lightmaps;

  // The process's one set of global lighting.
  static GlobalLighting& current();
  // Back to the defaults above.
  static void reset() { current() = GlobalLighting{}; }
};

}  // namespace harbor::engine
