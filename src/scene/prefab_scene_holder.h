#pragma once
// Lighting set-ups of one loaded scene, switched by tag, and the per-object lightmap records of
// objects loaded later. Main thread only.
//
// PrefabSceneHolder registers itself in holderMap under holderTag when it wakes (a later holder
// of the same tag replaces the earlier one in its place: the map keeps insertion order, which
// decides the fallback holder). setTag makes the first holder of a tag current and applies it:
// objects shown and hidden, its dynamic items recorded, lightmaps, ambient and fog set
// globally. An unknown tag while live holders exist logs the configuration error and falls back
// to the first holder (one retry with the empty tag). A temporary change remembers the real tag
// and gives it back when undone; a ResetCurrentScene meanwhile only replaces the remembered tag.
//
// Dynamic items are loaded by the scripts, which report each load through OnItemLoaded;
// UpdateItems shows items in range and hides the rest. Registered as the template component
// types "PrefabSceneHolder" and "PrefabSceneItemHolder": fields by their member names, objects
// named by path inside the copy, enum modes by their numbers, colours, images and renderer
// records in the forms of platform/engine/template_fields.h ("lightMapRenderArr": [{"render":
// path of an object with a Drawable, "lightMapIdx", "lightMapScaleOffset"}]).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/render_data.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/texture.h"
#include "platform/engine/vec.h"

namespace harbor {

struct DynamicSceneItem {
  bool loaded = false;
  bool showing = false;
  engine::Ref<engine::SceneObject> obj;
  engine::Box bounds;
  std::string resName;
};

struct LightMapInfo {
  engine::Ref<engine::Drawable> render;
  int lightMapIdx = -1;
  engine::Vec4 lightMapScaleOffset{1, 1, 0, 0};
};

class PrefabSceneHolder final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  std::string holderTag;
  bool autoSet = false;
  bool asyncRevert = false;  // kept for the designers; nothing reads it
  std::vector<engine::Ref<engine::SceneObject>> enableObjs;
  std::vector<engine::Ref<engine::SceneObject>> disableObjs;
  std::vector<DynamicSceneItem> sceneItems;
  engine::LightmapMode lmMode = engine::LightmapMode::NonDirectional;
  // Groups of three: colour, direction, shadow mask; a short last group is left out.
  std::vector<std::shared_ptr<engine::Texture>> lightMapTexArr;
  std::vector<LightMapInfo> lightMapRenderArr;
  bool fog = false;
  engine::FogMode fogMode = engine::FogMode::ExponentialSquared;
  engine::Color fogColor;
  float fogDensity = 0;
  float fogStartDistance = 0;
  float fogEndDistance = 0;
  engine::AmbientMode ambientMode = engine::AmbientMode::Skybox;
  engine::Color ambientSkyColor;
  engine::Color ambientEquatorColor;
  engine::Color ambientGroundColor;
  engine::Color ambientLight;
  float ambientIntensity = 1;

  // Filled from sceneItems (by resName) the first time the holder is applied.
  std::map<std::string, DynamicSceneItem> dynamicMap;

  static inline engine::Ref<PrefabSceneHolder> currentHolder;
  // Tag -> holder in insertion order; a gone holder's entry reads as empty.
  static inline std::vector<std::pair<std::string, engine::Ref<PrefabSceneHolder>>> holderMap;
  static inline bool temporariy = false;
  static inline std::string realTag;
  static inline bool hasReal = false;

  static void ResetCurrentScene(const std::string& tag);
  static void setTag(const std::string& tag);
  static void ChangeTagTemporarily(bool changeOrBack, const std::string& tag);
  static void UpdateItems(const engine::Vec3& position, float distance);
  // The scripts report that the dynamic item of resName has loaded (on the current holder).
  static void OnItemLoaded(const std::string& resName);

  // Applies this holder: objects, dynamic items, lightmaps, ambient, fog.
  void resetScene();

  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  // The holder of a tag ("" the first live one) in map order, or nullptr.
  static PrefabSceneHolder* firstWithTag(const std::string& tag);
  static void registerHolder(PrefabSceneHolder& holder);
  static void setTag(const std::string& tag, bool retried);

  std::vector<std::string> m_enablePaths;
  std::vector<std::string> m_disablePaths;
  std::vector<std::string> m_itemPaths;
  std::vector<std::string> m_renderPaths;
};

// Applies each record with a live drawable: its lightmap index and scale-offset.
void applyLightMapInfos(const std::vector<LightMapInfo>& infos);

// Lightmap records of an object loaded after the scene was set up: applied at start when the
// current holder has the same tag.
class PrefabSceneItemHolder final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  std::string holderTag = "default";
  std::vector<LightMapInfo> lightMapRenderArr;

  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  void start() override;

 private:
  std::vector<std::string> m_renderPaths;
};

}  // namespace harbor
