#pragma once
// Spawn points that move by a tag: `SpawnerPosFix` keeps a list of per-tag offsets from its world
// position at creation, and `SpawnerManager.FixPos(tag)` applies the tag to every spawn point
// below it. Registered as the template component types "SpawnerManager" and "SpawnerPosFix".
// Main thread only. The names are the scripts' API.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/vec.h"

namespace harbor {

struct FixInfo {
  std::string name;
  engine::Vec3 fixPos;
};

class SpawnerPosFix final : public engine::Component {
 public:
  SpawnerPosFix();

  std::vector<FixInfo> fixList;
  // The world position when the component was created.
  engine::Vec3 orgPos;

  // The first entry named `tag` moves the object to orgPos + fixPos (world); no entry, no move.
  void Fix(const std::string& tag);

  static void RegisterComponentType();

 protected:
  void awake() override;
};

class SpawnerManager final : public engine::Component {
 public:
  SpawnerManager();
  static engine::Ref<SpawnerManager> Singleton;

  // Every active SpawnerPosFix below this object (this one's included), last found first.
  void FixPos(const std::string& tag);

  static void RegisterComponentType();
};

}  // namespace harbor
