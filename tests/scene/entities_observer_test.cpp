// The battle-entity mirror: the root made on demand, camp order and names, per-actor records
// and the unknown-actor error.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"
#include "scene/entities_observer.h"
#include "support/virtual_world.h"

namespace harbor::Vesk::Editor {
namespace {

// Checks the editor mirror of battle entities: static calls add entities and records, and the
// tests read them back through the hierarchy under Root and through GetEntity. Both the instance
// and Root are static, so they outlive a test and are reset before the next one. Root appears with
// the first added entity or with an explicit Create.
class EntitiesObserverTest : public ::testing::Test, public testing::VirtualWorld {
 protected:
  void SetUp() override {
    EntitiesObserver::instance.reset();
    EntitiesObserver::Root.reset();
  }
  // Lists names in sibling order, which is what the camp ordering shows up in. Root must exist by
  // then.
  static std::vector<std::string> childNames() {
    std::vector<std::string> names;
    for (auto* child : EntitiesObserver::Root->transform().children()) names.push_back(child->sceneObject().name());
    return names;
  }
};

TEST_F(EntitiesObserverTest, EntitiesLineUpByCampUnderARootMadeOnDemand) {
  EntitiesObserver::AddEntity("e1", 200, 1, 11);
  ASSERT_TRUE(EntitiesObserver::Root);
  EXPECT_EQ(EntitiesObserver::Root->name(), "[ENTITIES]");
  EXPECT_TRUE(EntitiesObserver::Root->survivesSceneLoad());
  EXPECT_TRUE(EntitiesObserver::Root->notEditable());
  EntitiesObserver::AddEntity("e2", 200, 2, 12);
  EntitiesObserver::AddEntity("odd", 300, 3, 13);
  EntitiesObserver::AddEntity("f1", 100, 4, 14);
  EntitiesObserver::AddEntity("e3", 200, 5, 15);
  // Camp 100 goes to the front although f1 came fourth; 200 and 300 are appended in order of
  // arrival, so e3 lands behind odd and not beside e2. A camp other than 100 or 200 leaves nothing
  // after the dash.
  EXPECT_EQ(childNames(), (std::vector<std::string>{"f1-友方", "e1-敌方", "e2-敌方", "odd-", "e3-敌方"}));

  // The last argument of AddEntity, 14, is the look-up key; the third, 4, ends up as petID.
  Entity* f1 = EntitiesObserver::GetEntity(14);
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->petID, 4);
  EXPECT_EQ(f1->Id, 1000);
  EXPECT_EQ(f1->Name, "VeskEnity");
  EXPECT_TRUE(f1->sceneObject().notEditable());
  EXPECT_EQ(EntitiesObserver::instance->entities.size(), 5u);

  EntitiesObserver::ClearData();
  step();
  EXPECT_TRUE(childNames().empty());
  EXPECT_TRUE(EntitiesObserver::instance->entities.empty());
}

TEST_F(EntitiesObserverTest, RecordsGoToTheActorAndUnknownActorsLogOncePerCall) {
  engine::LogCapture log;
  EntitiesObserver::Create("pvp");
  EXPECT_EQ(EntitiesObserver::Root->name(), "[ENTITIES pvp]");
  EntitiesObserver::AddEntity("a", 100, 0, 7);
  EntitiesObserver::AddBuff(7, 3, "slow");
  // The same buff id again replaces the text, while log lines below accumulate.
  EntitiesObserver::AddBuff(7, 3, "slower");
  EntitiesObserver::AddProperty(7, VeskPropertyType::Hp, 5000);
  EntitiesObserver::AddLog(7, "hit");
  EntitiesObserver::AddLog(7, "miss");
  Entity* a = EntitiesObserver::GetEntity(7);
  EXPECT_EQ(a->buffDict, (std::map<int, std::string>{{3, "slower"}}));
  EXPECT_EQ(a->Properties.at(VeskPropertyType::Hp), 5000);
  EXPECT_EQ(a->logList, (std::vector<std::string>{"hit", "miss"}));
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);

  EntitiesObserver::AddLog(99, "lost");
  EntitiesObserver::AddLog(99, "lost");
  // Repeats are not merged: three failed calls give three errors, and none of them adds a record
  // to actor 7.
  EntitiesObserver::AddBuff(99, 1, "x");
  EXPECT_EQ(log.texts(engine::LogType::Error),
            std::vector<std::string>(3, "没有找到对应的VeskEntity  实体ID是:>>>99"));
  EXPECT_EQ(a->logList.size(), 2u);

  // Kept: a second Create leaves the earlier root in place.
  auto first = EntitiesObserver::Root;
  EntitiesObserver::Create();
  EXPECT_TRUE(first);
  EXPECT_NE(EntitiesObserver::Root.get(), first.get());
}

}  // namespace
}  // namespace harbor::Vesk::Editor
