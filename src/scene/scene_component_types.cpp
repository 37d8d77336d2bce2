/*
 * Adds the scene library's component classes to the set that templates can name, by calling one
 * registration function after another. Single classes register themselves through their own static
 * RegisterComponentType, while the hooks, the effects and the camera effects each go through a
 * group function. Nothing is kept here; the result lives where those functions put it.
 */
#include "scene/scene_component_types.h"

#include "scene/camera_effects.h"
#include "scene/camera_extras.h"
#include "scene/delay.h"
#include "scene/delay_spawner.h"
#include "scene/effects.h"
#include "scene/entities_observer.h"
#include "scene/game_move_path.h"
#include "scene/game_smooth_path.h"
#include "scene/main_city_cam_ctrl.h"
#include "scene/play_sound.h"
#include "scene/prefab_scene_holder.h"
#include "scene/random_instance.h"
#include "scene/scene_hooks.h"
#include "scene/spawner_manager.h"
#include "scene/stage_camera_view.h"
#include "scene/virtual_camera_mgr.h"
#include "scene/way_point_mgr.h"

namespace harbor {

void registerSceneComponentTypes() {
  GameMovePath::RegisterComponentType();
  GameSmoothPath::RegisterComponentType();
  VirtualCameraMgr::RegisterComponentType();
  MainCityCamCtrl::RegisterComponentType();
  StageCameraView::RegisterComponentType();
  ClampFreeLookX::RegisterComponentType();
  MirrorCamera::RegisterComponentType();
  SpawnerManager::RegisterComponentType();
  SpawnerPosFix::RegisterComponentType();
  DelaySpawner::RegisterComponentType();
  WayPointMgr::RegisterComponentType();
  RandomInstance::RegisterComponentType();
  RoRandomInstance::RegisterComponentType();
  PlaySound::RegisterComponentType();
  Delay::RegisterComponentType();
  PrefabSceneHolder::RegisterComponentType();
  PrefabSceneItemHolder::RegisterComponentType();
  // A new hook or marker class is added inside registerHookComponentTypes, next to LoadWrapper and
  // FxDuration, and then needs no line here.
  registerHookComponentTypes();
  registerEffectComponentTypes();
  registerCameraEffectComponentTypes();
  Vesk::Editor::EntitiesObserver::RegisterComponentTypes();
}

}  // namespace harbor
