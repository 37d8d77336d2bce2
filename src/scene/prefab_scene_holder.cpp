/*
 * Switches the world's lighting, fog and object visibility between tagged scene holders. Holders
 * register under their tag in awake, and setTag picks one, makes it currentHolder and has
 * resetScene write its values into the shared GlobalLighting. ResetCurrentScene is the lasting
 * request and ChangeTagTemporarily the passing one; while a temporary tag is on, lasting requests
 * are only remembered. UpdateItems and OnItemLoaded act on the current holder's item table, which
 * its first resetScene fills. Item holders apply their own lightmap data at start if their tag is
 * the current one.
 */
#include "scene/prefab_scene_holder.h"

#include <algorithm>
#include <memory>

#include "core/debuger.h"
#include "platform/engine/application.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/template_fields.h"
#include "platform/engine/world.h"

namespace harbor {
namespace {

namespace fields_of = engine::template_fields;

// Template records of lightmapped drawables: {"render": <path in the copy>, "lightMapIdx",
// "lightMapScaleOffset": vector}; the drawables are found once the copy is built.
void readLightMapInfos(const engine::JsonNode& fields, std::vector<LightMapInfo>& infos,
                       std::vector<std::string>& paths) {
  const engine::JsonNode* list = fields.find("lightMapRenderArr");
  // An absent list means no lightmapped drawables, while one of the wrong type is reported through
  // badField.
  if (!list) return;
  if (!list->isArray()) fields_of::badField("lightMapRenderArr", *list);
  for (const auto& record : list->children()) {
    LightMapInfo info;
    if (const auto* v = record.find("lightMapIdx")) info.lightMapIdx = v->asInt();
    if (const auto* v = record.find("lightMapScaleOffset")) info.lightMapScaleOffset = fields_of::vec4(*v, info.lightMapScaleOffset);
    // Both lists grow together, so path i belongs to info i; resolveLightMapInfos relies on this.
    infos.push_back(std::move(info));
    paths.push_back(record.get("render").asString());
  }
}

void resolveLightMapInfos(engine::SceneObject& root, std::vector<LightMapInfo>& infos,
                          const std::vector<std::string>& paths) {
  for (size_t i = 0; i < infos.size() && i < paths.size(); ++i) infos[i].render = fields_of::drawableAt(root, paths[i]);
}

}  // namespace

void applyLightMapInfos(const std::vector<LightMapInfo>& infos) {
  for (const LightMapInfo& info : infos) {
    // Drawables that did not resolve or have since been destroyed are skipped. lightMapIdx counts
    // into the lightmap list that resetScene installs, so the values only make sense with the
    // matching holder's maps.
    if (!info.render) continue;
    info.render->lightmapIndex = info.lightMapIdx;
    info.render->lightmapScaleOffset = info.lightMapScaleOffset;
  }
}

void PrefabSceneHolder::registerHolder(PrefabSceneHolder& holder) {
  // The entries are searched in order rather than hashed, because registration order matters:
  // firstWithTag returns the earliest live holder when the tag is empty.
  for (auto& [tag, entry] : holderMap)
    if (tag == holder.holderTag) {
      entry = &holder;  // a replaced tag keeps its place
      return;
    }
  holderMap.emplace_back(holder.holderTag, &holder);
}

PrefabSceneHolder* PrefabSceneHolder::firstWithTag(const std::string& tag) {
  // Entries whose holder has been destroyed are passed over, and an empty tag accepts any live
  // holder.
  for (const auto& [entryTag, holder] : holderMap)
    if (holder && (tag.empty() || entryTag == tag)) return holder.get();
  return nullptr;
}

void PrefabSceneHolder::awake() {
  // Registration comes first, as the tag lookup behind ResetCurrentScene must be able to find this
  // holder.
  registerHolder(*this);
  if (autoSet) ResetCurrentScene(holderTag);
}

void PrefabSceneHolder::onDestroy() {
  // Only its own entry: a holder that replaced this one under the tag stays registered.
  auto own = std::find_if(holderMap.begin(), holderMap.end(),
                          [this](const auto& entry) { return entry.first == holderTag && entry.second.get() == this; });
  if (own != holderMap.end()) holderMap.erase(own);
  // With no current holder, the next setTag runs a full search instead of returning early. The
  // lighting already applied stays as it is until then.
  if (currentHolder.get() == this) currentHolder.reset();
}

void PrefabSceneHolder::ResetCurrentScene(const std::string& tag) {
  // During a temporary change the tag is only stored, replacing the one to go back to;
  // ChangeTagTemporarily applies it when the change is undone.
  if (temporariy) {
    hasReal = true;
    realTag = tag;
    return;
  }
  hasReal = false;
  setTag(tag);
}

void PrefabSceneHolder::setTag(const std::string& tag) { setTag(tag, false); }

void PrefabSceneHolder::setTag(const std::string& tag, bool retried) {
  // Outside play mode the table is rebuilt on each call from the holders found in the current
  // world, so it does not depend on awake having run.
  if (!engine::Application::isPlaying()) {
    holderMap.clear();
    if (engine::World* world = engine::World::current())
      for (PrefabSceneHolder* holder : engine::componentsOf<PrefabSceneHolder>(*world)) registerHolder(*holder);
  }
  if (currentHolder) {
    // An empty tag asks for any holder, so a live current one already satisfies it. Asking for the
    // current tag again does not reapply its settings.
    if (tag.empty() || tag == currentHolder->holderTag) return;
    // Cleared before the search, which also lets the retry with an empty tag get past the check
    // above.
    currentHolder.reset();
  }
  if (PrefabSceneHolder* holder = firstWithTag(tag)) {
    currentHolder = holder;
    holder->resetScene();
    return;
  }
  // Gone holders do not count, so the retry with the empty tag always ends.
  if (!retried && firstWithTag("")) {
    // Example: "night" is asked for but only "day" and "dusk" are registered, in that order. The
    // error is logged and the retry takes "day". If no live holder exists at all, the call ends
    // without a message and without a current holder.
    Debuger::Err("配置错误 --------- 当前场景找不到光照信息标签 > " + tag + "强制设置为空");
    setTag("", true);
  }
}

void PrefabSceneHolder::ChangeTagTemporarily(bool changeOrBack, const std::string& tag) {
  if (changeOrBack) {
    // With no current holder nothing is recorded, so undoing the change applies nothing.
    if (currentHolder && !hasReal) {
      // Only the first of several changes records the tag. From "day", changing to "rain" and then
      // "snow" and going back returns to "day"; a ResetCurrentScene("night") in between makes it
      // return to "night".
      realTag = currentHolder->holderTag;
      hasReal = true;
    }
    temporariy = true;
    // Calls setTag directly, since ResetCurrentScene would only store the tag now that temporariy
    // is set.
    setTag(tag);
    return;
  }
  if (hasReal) setTag(realTag);
  hasReal = false;
  temporariy = false;
}

void PrefabSceneHolder::resetScene() {
  // Enabling runs before disabling, so an object in both lists ends up inactive.
  for (const auto& go : enableObjs)
    if (go) go->setActive(true);
  for (const auto& go : disableObjs)
    if (go) go->setActive(false);
  // Filled once and then kept, so the showing and loaded flags survive when this holder is applied
  // again. The table holds copies, and later edits to sceneItems do not reach it.
  if (dynamicMap.empty())
    for (const DynamicSceneItem& item : sceneItems) {
      // Reading: a repeated name keeps its first item.
      if (!dynamicMap.emplace(item.resName, item).second)
        Debuger::Wrn("PrefabSceneHolder: repeated scene item " + item.resName + " left out");
    }

  engine::GlobalLighting& lighting = engine::GlobalLighting::current();
  // The lightmap list is replaced, not extended: the indices in lightMapRenderArr count from the
  // start of this holder's own maps.
  lighting.lightmaps.clear();
  // Textures are taken in threes, one lightmap entry for each full group. Seven textures give two
  // entries and the seventh is ignored.
  for (size_t i = 0; i + 3 <= lightMapTexArr.size(); i += 3)
    lighting.lightmaps.push_back({lightMapTexArr[i], lightMapTexArr[i + 1], lightMapTexArr[i + 2]});
  applyLightMapInfos(lightMapRenderArr);

  lighting.lightmapMode = lmMode;
  lighting.ambientMode = ambientMode;
  lighting.ambientSkyColor = ambientSkyColor;
  lighting.ambientEquatorColor = ambientEquatorColor;
  lighting.ambientGroundColor = ambientGroundColor;
  lighting.ambientLight = ambientLight;
  lighting.ambientIntensity = ambientIntensity;

  // The fog values are written even when fog is off, so none of the previous holder's remain.
  lighting.fog = fog;
  lighting.fogMode = fogMode;
  lighting.fogColor = fogColor;
  lighting.fogDensity = fogDensity;
  lighting.fogStartDistance = fogStartDistance;
  lighting.fogEndDistance = fogEndDistance;
}

void PrefabSceneHolder::UpdateItems(const engine::Vec3& position, float distance) {
  if (!currentHolder) return;
  for (auto& [name, item] : currentHolder->dynamicMap) {
    // An item whose object is empty or destroyed is skipped, and its flags stay unchanged.
    if (!item.obj) continue;
    // Kept as the scripts know it: the distance is compared with squared distances.
    const float d = item.bounds.sqrDistance(position);
    // d is squared, so the caller passes a squared range: for a range of 6 units pass 36, and an
    // item 7 units away (49) is hidden while one 5 away (25) is shown. At exactly 36 neither
    // branch runs and the item keeps its state.
    if (item.showing && distance < d) {
      item.showing = false;
      item.obj->setActive(false);
    } else if (!item.showing && distance > d) {
      // Kept: an item not loaded yet stays hidden until it leaves and re-enters the range.
      item.showing = true;
      if (item.loaded) item.obj->setActive(true);
    }
  }
}

void PrefabSceneHolder::OnItemLoaded(const std::string& resName) {
  if (!currentHolder) return;
  auto found = currentHolder->dynamicMap.find(resName);
  // Only marks the item; UpdateItems activates it. The name is looked up in the current holder
  // alone, so a report for another holder's item or an unknown name has no effect.
  if (found != currentHolder->dynamicMap.end()) found->second.loaded = true;
}

void PrefabSceneHolder::resolveObjectPaths(engine::SceneObject& root) {
  // An empty path stands for the copy's root itself, not for a missing object.
  auto resolve = [&root](const std::string& path) -> engine::Ref<engine::SceneObject> {
    return path.empty() ? &root : engine::findChildByPath(root, path);
  };
  // References are appended, so a second call on the same holder would list the objects twice.
  for (const std::string& path : m_enablePaths) enableObjs.push_back(resolve(path));
  for (const std::string& path : m_disablePaths) disableObjs.push_back(resolve(path));
  // Has to happen before the first resetScene, which copies the items with their obj into
  // dynamicMap; an object resolved later would not reach UpdateItems.
  for (size_t i = 0; i < sceneItems.size() && i < m_itemPaths.size(); ++i) sceneItems[i].obj = resolve(m_itemPaths[i]);
  resolveLightMapInfos(root, lightMapRenderArr, m_renderPaths);
}


void PrefabSceneHolder::RegisterComponentType() {
  engine::ComponentTypes::add("PrefabSceneHolder", [](const engine::JsonNode& fields) {
    auto holder = std::make_unique<PrefabSceneHolder>();
    holder->holderTag = fields.get("holderTag").asString();
    holder->autoSet = fields.get("autoSet").asBool();
    holder->asyncRevert = fields.get("asyncRevert").asBool();
    holder->fog = fields.get("fog").asBool();
    // Keys read through find keep the member's default when absent.
    if (const auto* v = fields.find("fogDensity")) holder->fogDensity = v->asFloat();
    if (const auto* v = fields.find("fogStartDistance")) holder->fogStartDistance = v->asFloat();
    if (const auto* v = fields.find("fogEndDistance")) holder->fogEndDistance = v->asFloat();
    if (const auto* v = fields.find("ambientIntensity")) holder->ambientIntensity = v->asFloat();
    using engine::AmbientMode, engine::FogMode, engine::LightmapMode;
    holder->lmMode = fields_of::enumValue(fields, "lmMode", holder->lmMode,
                                          {LightmapMode::NonDirectional, LightmapMode::CombinedDirectional});
    holder->fogMode = fields_of::enumValue(fields, "fogMode", holder->fogMode,
                                           {FogMode::Linear, FogMode::Exponential, FogMode::ExponentialSquared});
    holder->ambientMode = fields_of::enumValue(
        fields, "ambientMode", holder->ambientMode,
        {AmbientMode::Skybox, AmbientMode::Trilight, AmbientMode::Flat, AmbientMode::Custom});
    for (auto [key, colour] : {std::pair{"fogColor", &holder->fogColor}, std::pair{"ambientSkyColor", &holder->ambientSkyColor},
                               std::pair{"ambientEquatorColor", &holder->ambientEquatorColor},
                               std::pair{"ambientGroundColor", &holder->ambientGroundColor},
                               std::pair{"ambientLight", &holder->ambientLight}})
      if (const auto* v = fields.find(key)) *colour = fields_of::color(*v, *colour);
    if (const auto* list = fields.find("lightMapTexArr")) {
      if (!list->isArray()) fields_of::badField("lightMapTexArr", *list);
      for (const auto& image : list->children()) holder->lightMapTexArr.push_back(fields_of::image(image));
    }
    readLightMapInfos(fields, holder->lightMapRenderArr, holder->m_renderPaths);
    // The first letter tells the two keys apart, so a key added to this list would need its own
    // target.
    for (const char* key : {"enableObjs", "disableObjs"})
      if (const auto* list = fields.find(key); list && list->isArray())
        for (const auto& path : list->children())
          (key[0] == 'e' ? holder->m_enablePaths : holder->m_disablePaths).push_back(path.asString());
    if (const auto* list = fields.find("sceneItems"); list && list->isArray())
      for (const auto& item : list->children()) {
        DynamicSceneItem entry;
        entry.resName = item.get("resName").asString();
        auto vectorAt = [&item](const char* key) {
          const engine::JsonNode* v = item.find(key);
          return v ? fields_of::vec3(*v) : engine::Vec3{};
        };
        // A missing centre or size becomes a default vector.
        entry.bounds = {vectorAt("center"), vectorAt("size")};
        holder->sceneItems.push_back(std::move(entry));
        // Pushed together with the entry, so resolveObjectPaths can match item and path by index.
        holder->m_itemPaths.push_back(item.get("obj").asString());
      }
    return holder;
  });
}

void PrefabSceneItemHolder::resolveObjectPaths(engine::SceneObject& root) {
  resolveLightMapInfos(root, lightMapRenderArr, m_renderPaths);
}

void PrefabSceneItemHolder::start() {
  // Checked once, at start. Under another tag the indices would point into a different holder's
  // lightmaps, so the drawables are left alone.
  if (PrefabSceneHolder::currentHolder && PrefabSceneHolder::currentHolder->holderTag == holderTag)
    applyLightMapInfos(lightMapRenderArr);
}

void PrefabSceneItemHolder::RegisterComponentType() {
  engine::ComponentTypes::add("PrefabSceneItemHolder", [](const engine::JsonNode& fields) {
    auto holder = std::make_unique<PrefabSceneItemHolder>();
    // Without this key the default tag stays and is the one start compares.
    if (const auto* tag = fields.find("holderTag")) holder->holderTag = tag->asString();
    readLightMapInfos(fields, holder->lightMapRenderArr, holder->m_renderPaths);
    return holder;
  });
}

}  // namespace harbor
