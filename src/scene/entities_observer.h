#pragma once
// A debugging mirror of the battle: the scripts report each fighting entity with its buffs,
// properties and log lines, and every entity is kept as a hidden, not editable scene object
// under one root ("[ENTITIES]" or "[ENTITIES <name>]"), kept across scene loads. Friendly
// entities go first among the root's children, enemies last, any other camp stays where it was
// made. An unknown actor id writes an error line to the console and changes nothing. Registered
// as the template component types "Vesk.Editor.EntitiesObserver" and "Vesk.Editor.Entity". Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace harbor::Vesk::Editor {

enum class VeskPropertyType : int {
  None = 0,
  Atk = 1,
  Def = 2,
  Hp = 3,
  BaoJiLv = 4,
  KangBaoJiLv = 5,
  BaoJiQiangDu = 6,
  GeDangLv = 7,
  PoJiLv = 8,
  GeDangQiangDu = 9,
  ShangHaiLv = 10,
  MianShangLv = 11,
  Mp = 12,
  XiXueLv = 13,
  ZhiLiaoLv = 14,
  ZhiLiaoXiaoGuo = 15,
  KongZhiLv = 16,
  MianKongLv = 17,
  JueJiShangHaiLv = 18,
  JueJiFangYuLv = 19,
  ShangHaiFanTanLv = 22,
  NengLiangHuiHuSuDu = 29,
  SmallSkillRateAdd = 33,
  KillGetMp = 34,
  AtkGetMp = 35,
  HurtGetMp = 36,
  FriendDeadGetMp = 37,
  EnemyDeadGetMp = 38,
  TurnGetMp = 39,
  BeforeFirstAttackGetMp = 40,
  PercentHurtGetMp = 41,
  MaxPropertyType = 42,
  HurtAdd1 = 100,
  HurtAdd2 = 101,
  IsNumbness = 200,
  IsDizziness = 201,
  IsIce = 202,
  ImmuneCtrlPriority = 203,
  ImmuneDebuffPriority = 204,
  IsSilence = 205,
  FuHuoLv = 206,
  HasBehead = 207,
  CanAttack = 208,
  InSeal = 209,
  BuCuo = 800,
  HenBang = 801,
  WanMei = 802,
};

class Entity final : public engine::Component {
 public:
  int Id = 1000;
  std::string Name = "VeskEnity";
  int64_t actorID = 0;
  int petID = 0;
  std::map<VeskPropertyType, int64_t> Properties;
  std::map<int, std::string> buffDict;
  std::vector<std::string> logList;
};

class EntitiesObserver final : public engine::Component {
 public:
  static constexpr int kFriendCamp = 100;
  static constexpr int kEnemyCamp = 200;

  static inline engine::Ref<EntitiesObserver> instance;
  static inline engine::Ref<engine::SceneObject> Root;
  std::vector<engine::Ref<Entity>> entities;

  // A new root carrying a new observer (a root made before stays as it is).
  static void Create(const std::string& name = "");
  static void AddEntity(const std::string& name, int camp, int petID, int64_t actorID);
  // The first entity of the actor, or nullptr with the error line.
  static Entity* GetEntity(int64_t actorID);
  static void AddBuff(int64_t actorID, int buffID, const std::string& des);
  static void AddProperty(int64_t actorID, VeskPropertyType property, int64_t value);
  static void AddLog(int64_t actorID, const std::string& log);
  static void UpdateEntity(int64_t actorID) { (void)actorID; }
  static void RemoveEntity(int64_t actorID) { (void)actorID; }
  // Destroys every entity's object and forgets them.
  static void ClearData();
  // "友方" for friends, "敌方" for enemies, "" otherwise.
  static std::string GetCampStr(int camp);

  static void RegisterComponentTypes();
};

}  // namespace harbor::Vesk::Editor
