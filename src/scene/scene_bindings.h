#pragma once
// The scene components offered to scripts: waypoint paths (EvaluatePosition, m_Waypoints and its
// record), the camera manager and the stage camera view, the spawner manager and the waypoint
// registry; the engine values they hand out (engine.Vec3, engine.Rotation, engine.Transform,
// engine.Camera, engine.VirtualShot); and the stand-ins they run on (engine.Tween with the
// ease numbers of tween::Ease, engine.OrbitShot, engine.PathCart, engine.SoundPlayer,
// engine.ClipPlayer, engine.SequencePlayer); the scripts' extension rows (TransformExtension
// setY, resetLocal, setRotationY, setScaleXYZ; GameObjectExtension setLayer by number or name,
// and GetOrAddComponent(gameObject, T) of a bound host component type or a script component
// class, through the object's GetComponent and AddComponent calls and their rules),
// the entity mirror (Vesk.Editor.EntitiesObserver AddEntity, AddLog), LoadWrapper's two
// callbacks, MonoBehaviourHook's extraData and original, the effects' rows (BaseEffectMono,
// the camera wipe with its ease as a tween::Ease number, ProjectorShadow) and the render-data
// stand-ins they hand out (engine.Surface, engine.Drawable, engine.RenderImage,
// engine.ImageProjector). Called once per domain on the main thread, before
// the script entry runs.
//
// Replacing m_Waypoints from a script also invalidates the path's distance cache and control
// points: scripts cannot call InvalidateDistanceCache, so a new list of the same length would
// otherwise keep the old curve.

#include "platform/script/domain.h"

namespace harbor {

void bindScene(script::Domain& domain);

}  // namespace harbor
