#pragma once
// What the scene keeps for drawing, as data only (nothing here draws): surfaces (a shader name,
// named properties, a main-image offset), drawables with a shared surface, their lightmap
// placement and sorting, particle emitters, axis-aligned boxes, and the world's global lighting
// (fog, ambient, lightmap mode, the list of lightmaps, global shader keywords). Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/mat4.h"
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

// An image that is drawn into (8-bit RGBA); see render_targets.h for temporaries.
class RenderImage {
 public:
  RenderImage(int width, int height, int depthBits) : m_width(width), m_height(height), m_depth(depthBits) {}
  int width() const { return m_width; }
  int height() const { return m_height; }
  int depthBits() const { return m_depth; }
  std::string name;
  bool powerOfTwo = false;
  bool notSaved = false;

 private:
  int m_width, m_height, m_depth;
};

// A material: a shader (by name; empty for none) and named properties. A property never
// written reads as 0 (or a clear colour, or a null image).
class Surface {
 public:
  explicit Surface(std::string shader = "") : shader(std::move(shader)) {}
  std::string shader;
  Vec2 mainTextureOffset;

  float getFloat(const std::string& name) const;
  void setFloat(const std::string& name, float value) { m_floats[name] = value; }
  Color getColor(const std::string& name) const;
  void setColor(const std::string& name, const Color& value) { m_colors[name] = value; }
  std::shared_ptr<Texture> getTexture(const std::string& name) const;
  void setTexture(const std::string& name, std::shared_ptr<Texture> value) { m_textures[name] = std::move(value); }
  Vec4 getVector(const std::string& name) const;
  void setVector(const std::string& name, const Vec4& value) { m_vectors[name] = value; }
  Mat4 getMatrix(const std::string& name) const;
  void setMatrix(const std::string& name, const Mat4& value) { m_matrices[name] = value; }
  std::shared_ptr<RenderImage> getImage(const std::string& name) const;
  void setImage(const std::string& name, std::shared_ptr<RenderImage> value) { m_images[name] = std::move(value); }
  bool hasFloat(const std::string& name) const { return m_floats.count(name) != 0; }
  bool hasColor(const std::string& name) const { return m_colors.count(name) != 0; }

 private:
  std::map<std::string, float> m_floats;
  std::map<std::string, Color> m_colors;
  std::map<std::string, std::shared_ptr<Texture>> m_textures;
  std::map<std::string, Vec4> m_vectors;
  std::map<std::string, Mat4> m_matrices;
  std::map<std::string, std::shared_ptr<RenderImage>> m_images;
};

enum class DrawableKind { Mesh, Particle, Other };

// A component that is drawn. The lightmap index -1 means "no lightmap".
class Drawable : public Component {
 public:
  explicit Drawable(DrawableKind kind = DrawableKind::Mesh, std::shared_ptr<Surface> shared = nullptr)
      : sharedSurface(std::move(shared)), m_kind(kind) {}
  DrawableKind kind() const { return m_kind; }

  // The surface several drawables may share.
  std::shared_ptr<Surface> sharedSurface;
  // This drawable's own copy of the shared surface, made on first access (then kept); null
  // without a shared surface.
  Surface* surface();
  bool hasOwnSurface() const { return m_own != nullptr; }

  int lightmapIndex = -1;
  Vec4 lightmapScaleOffset{1, 1, 0, 0};
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

 private:
  DrawableKind m_kind;
  std::shared_ptr<Surface> m_own;
};

// Emits particles; the scene only needs to know that it is there.
class ParticleEmitter : public Component {};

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
  // Global shader keywords that are on.
  std::set<std::string> shaderKeywords;

  // The process's one set of global lighting.
  static GlobalLighting& current();
  // Back to the defaults above.
  static void reset() { current() = GlobalLighting{}; }
};

}  // namespace harbor::engine
