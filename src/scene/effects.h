#pragma once
// Small components that drive visual effects on their own scene object: timed show and
// self-destruction, a hit flash by surface colour, alpha fades, a dissolve, a rim-light
// envelope, image scrolling, spinning, a fixed sorting layer, a particle scale and a pair of
// global shader keywords. Every write goes to a drawable's own surface copy; a missing
// drawable or surface skips its writes. Registered as template component types under their
// own names. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/render_data.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/vec.h"

namespace harbor {

// Shows its object after SpawnDelay seconds (hidden meanwhile) and destroys it RecycleDelay
// seconds after it shows; RecycleDelay -1 keeps it. Timed calls "spawnDelayFun", "recycleSelf".
class BaseEffectMono : public engine::Component {
 public:
  float RecycleDelay = 1;
  float SpawnDelay = 0;
  std::vector<engine::Ref<engine::SceneObject>> MiddleLevelHideObj;
  std::vector<engine::Ref<engine::SceneObject>> LowLevelHideObj;

  void spawnDelayFun();
  void recycleSelf();
  // Quality levels are not acted on; the two lists are kept for it.
  void DealLevel(int32_t level) { (void)level; }

 protected:
  void start() override;

 private:
  void scheduleRecycle();
};

// An effect with overridable steps: created, doEffect, started (runs doEffect), each frame,
// reset. Destruction runs reset.
class BaseRecycleAbleEffect : public engine::Component {
 public:
  virtual void doEffect() {}
  virtual void reset() {}

 protected:
  virtual void onCreated() {}
  virtual void onStarted() { doEffect(); }
  virtual void onFrame() {}

  void awake() final { onCreated(); }
  void start() final { onStarted(); }
  void update() final { onFrame(); }
  void onDestroy() final { reset(); }
};

// A rim-light strength envelope on "_AllPower": up over FadeIn, Str for Stay, then down by
// 1/FadeOut a second, below 0 without end (FadeOut 0: 0 at once after the stay).
class SM_TransRimShaderInOut final : public BaseRecycleAbleEffect {
 public:
  float Str = 1;
  float FadeIn = 1;
  float Stay = 1;
  float FadeOut = 1;
  float mTimeGoes = 0;
  float mCurrStr = 0;
  engine::Ref<engine::Drawable> render;
  std::array<float, 4> values{};

  void doEffect() override;
  void reset() override;

 protected:
  void onCreated() override;
  void onFrame() override;

 private:
  void write();
};

struct ChangeInfo {
  float delay = 0;
  engine::Color color;
  float keepTime = 0;
};

// Hit flashes: each entry, after its delay, sets "_IsHit" 1 and its colour as "_MainColor" on
// every drawable of the target's subtree without a particle emitter, and after keepTime puts
// "_IsHit" 0 and the colour from before the flashes back. Runs on CoroutineManager.
class ChangeColorEffect final : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  std::vector<ChangeInfo> colorEfts;
  std::vector<engine::Ref<engine::Drawable>> renders;
  std::vector<int64_t> corIds;
  engine::Color originColor;

 protected:
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine flash(ChangeInfo info);
  int m_showing = 0;  // flashes now on
};

// Fades the alpha of "_Color" and "_OutlineColor" down from lifeCycle over lifeCycle seconds,
// then destroys its object.
class FadeInOut final : public engine::Component {
 public:
  float lifeCycle = 2;
  float startTime = 0;
  engine::Surface* mat = nullptr;

  void ReplaceSharder() {}

 protected:
  void start() override;
  void update() override;

 private:
  engine::Ref<engine::Drawable> m_drawable;
};

// Drives "_Amount" from 0 between startTime and endTime (seconds since start).
class DissolveCtr final : public engine::Component {
 public:
  float startTime = 1;
  float endTime = 4;
  float t = 0;
  float v = 0;
  engine::Surface* mat = nullptr;

 protected:
  void start() override;
  void update() override;

 private:
  engine::Ref<engine::Drawable> m_drawable;
};

// Scrolls the main image offset with time.
class UVAnim final : public engine::Component {
 public:
  float scrollSpeed_X = 0.5f;
  float scrollSpeed_Y = 0.5f;
  engine::Surface* mat = nullptr;
  engine::Vec2 vec2;

 protected:
  void start() override;
  void update() override;

 private:
  engine::Ref<engine::Drawable> m_drawable;
};

// Turns by (x, y, z) degrees a second in its own space.
class SelfRotate final : public engine::Component {
 public:
  float x = 0, y = 0, z = 0;

 protected:
  void update() override;
};

// Puts the drawable (its own when none is set) on sorting layer "Floor", order 100.
class SortingLayer final : public engine::Component {
 public:
  engine::Ref<engine::Drawable> renderer;

 protected:
  void awake() override { apply(); }
  void start() override { apply(); }

 private:
  void apply();
};

// Gives every particle emitter of its subtree the local scale (ScaleSize, ScaleSize, ScaleSize).
class RoParticleScaler final : public engine::Component {
 public:
  float ScaleSize = 1;

 protected:
  void awake() override;
};

// While enabled the global keyword "DISPLACEMENT_ON" is on and "DISPLACEMENT_OFF" off; while
// disabled the other way round.
class Displace : public engine::Component {
 public:
  static constexpr const char* kOnKeyword = "DISPLACEMENT_ON";
  static constexpr const char* kOffKeyword = "DISPLACEMENT_OFF";

 protected:
  void awake() override { apply(enabled()); }
  void onEnable() override { apply(true); }
  void onDisable() override { apply(false); }

 private:
  static void apply(bool on);
};

class GerstnerDisplace final : public Displace {};

void registerEffectComponentTypes();

}  // namespace harbor
