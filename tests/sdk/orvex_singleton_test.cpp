#include "sdk/orvex_singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/device.h"
#include "sdk/orvex_fixture.h"

namespace harbor::sdk {
namespace {

class Plain : public OrvexMonoSingleton<Plain> {
 public:
  int inits = 0;
  void OnSingletonInit() override { ++inits; }
};

class Placed : public OrvexMonoSingleton<Placed> {
 public:
  static constexpr OrvexHMonoSingletonPath kHierarchyPath{"Root/Managers"};
};

class PlacedBase : public OrvexMonoSingleton<PlacedBase> {
 public:
  static constexpr OrvexHMonoSingletonPath kHierarchyPath{"Base/Spot"};
};
// Inherits its base's path.
class PlacedDerived : public OrvexMonoSingleton<PlacedDerived> {
 public:
  static constexpr OrvexHMonoSingletonPath kHierarchyPath = PlacedBase::kHierarchyPath;
};

struct Hooked : OrvexMonoSingleton<Hooked> {
  static inline int destroyed = 0;
  void OnSingletonDestroy() override { ++destroyed; }
};

class Singletons : public OrvexFixture {
 protected:
  void SetUp() override {
    OrvexFixture::SetUp();
    OrvexMonoSingletonTestAccess::reset<Plain>();
    OrvexMonoSingletonTestAccess::reset<Placed>();
    OrvexMonoSingletonTestAccess::reset<PlacedDerived>();
  }
  void TearDown() override {
    OrvexMonoSingletonTestAccess::reset<Plain>();
    OrvexMonoSingletonTestAccess::reset<Placed>();
    OrvexMonoSingletonTestAccess::reset<PlacedDerived>();
    OrvexFixture::TearDown();
  }
};

TEST_F(Singletons, FindSceneObjectBuildsAPathThenFindsIt) {
  using C = OrvexMonoSingletonCreator;
  EXPECT_EQ(C::FindSceneObject("A/B/C", false, true), nullptr);
  engine::SceneObject* c = C::FindSceneObject("A/B/C", true, true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "C");
  engine::SceneObject& b = c->transform().parent()->sceneObject();
  EXPECT_EQ(b.name(), "B");
  engine::SceneObject& a = b.transform().parent()->sceneObject();
  EXPECT_EQ(a.name(), "A");
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(a.survivesSceneLoad());
  EXPECT_EQ(C::FindSceneObject("A/B/C", true, true), c);
  EXPECT_EQ(world->roots().size(), 1u);
  EXPECT_EQ(C::FindSceneObject("", true, true), nullptr);
  EXPECT_EQ(C::FindSceneObject("A/X", false, false), nullptr);

  engine::SceneObject* other = C::FindSceneObject("D/E", true, false);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->survivesSceneLoad());
}

TEST_F(Singletons, ComponentSingletonsLiveOnTheirPathOrOnAnObjectNamedAfterTheClass) {
  Plain* plain = Plain::Instance();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->sceneObject().name(), "Plain");
  EXPECT_TRUE(plain->sceneObject().survivesSceneLoad());
  EXPECT_EQ(plain->inits, 1);
  EXPECT_EQ(Plain::Instance(), plain);

  Placed* placed = Placed::Instance();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->sceneObject().name(), "Managers");
  EXPECT_EQ(placed->transform().parent()->sceneObject().name(), "Root");
  EXPECT_TRUE(placed->sceneObject().survivesSceneLoad());

  PlacedDerived* derived = PlacedDerived::Instance();
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->sceneObject().name(), "Spot");
}

TEST_F(Singletons, AnExistingComponentIsTakenAndInitialised) {
  auto& existing = world.createObject("Elsewhere")->addComponent<Plain>();
  EXPECT_EQ(Plain::Instance(), &existing);
  EXPECT_EQ(existing.inits, 1);
  engine::destroy(&existing.sceneObject());
  world.step();
  Plain* fresh = Plain::Instance();  // the stored one went with its component
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->sceneObject().name(), "Elsewhere");
}

TEST_F(Singletons, UnitTestModeMakesOutsidePlayAndDisposesTheWholeAncestry) {
  engine::Application::setPlaying(false);
  EXPECT_EQ(Placed::Instance(), nullptr);
  OrvexMonoSingletonCreator::IsUnitTestMode = true;
  Placed* placed = Placed::Instance();
  ASSERT_NE(placed, nullptr);
  engine::SceneObject* root = world->find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->survivesSceneLoad());
  placed->Dispose();
  EXPECT_EQ(world->find("Root"), nullptr);
  EXPECT_EQ(world->find("Managers"), nullptr);
  Placed* again = Placed::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(world->find("Root"), nullptr);
}

TEST_F(Singletons, DisposeOutsideUnitTestsRunsTheHookAndDestroysTheObject) {
  OrvexMonoSingletonTestAccess::reset<Hooked>();
  Hooked* h = Hooked::Instance();
  ASSERT_NE(h, nullptr);
  h->Dispose();
  EXPECT_EQ(Hooked::destroyed, 1);
  world.step();
  EXPECT_EQ(world->find("Hooked"), nullptr);
  OrvexMonoSingletonTestAccess::reset<Hooked>();
}

TEST_F(Singletons, AfterTheQuitNoticeInstanceIsNoneForGood) {
  Plain* plain = Plain::Instance();
  ASSERT_NE(plain, nullptr);
  engine::SendApplicationQuit();
  EXPECT_TRUE(Plain::IsApplicationQuit());
  EXPECT_EQ(Plain::Instance(), nullptr);
  world.step();
  EXPECT_EQ(world->find("Plain"), nullptr);
  EXPECT_EQ(Plain::Instance(), nullptr);
}

class PublicCtor : public OrvexLockSingleton<PublicCtor> {
 public:
  PublicCtor() = default;
};

class NoMark : public OrvexLockSingleton<NoMark> {
 protected:
  NoMark() = default;
};

class Locked : public OrvexLockSingleton<Locked> {
  ORVEX_NON_PUBLIC_CONSTRUCTOR(Locked)
  Locked() { ++made; }

 public:
  static inline std::atomic<int> made{0};
  std::atomic<int> inits{0};
  std::atomic<int> destroyed{0};
  void OnSingletonInit() override { ++inits; }
  void OnSingletonDestroy() override { ++destroyed; }
};

TEST(LockSingleton, CreateSingletonNeedsAMarkedNonPublicConstructor) {
  struct Case {
    std::function<void()> create;
    const char* message;
  };
  const Case cases[] = {
      {[] { OrvexSingletonCreator::CreateSingleton<PublicCtor>(); },
       "Non-Public Constructor() not found! in harbor::sdk::(anonymous namespace)::PublicCtor"},
      {[] { OrvexSingletonCreator::CreateSingleton<NoMark>(); },
       "Non-Public Constructor() not found! in harbor::sdk::(anonymous namespace)::NoMark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.create();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(PublicCtor::Instance(), std::runtime_error);
  EXPECT_THROW(PublicCtor::Instance(), std::runtime_error);  // nothing was stored
}

TEST(LockSingleton, TwoThreadsGetOneInstanceAndDisposeLeavesHeldObjectsAlive) {
  const int before = Locked::made;
  std::shared_ptr<Locked> a, b;
  std::thread t1([&] { a = Locked::Instance(); });
  std::thread t2([&] { b = Locked::Instance(); });
  t1.join();
  t2.join();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Locked::made - before, 1);
  EXPECT_EQ(a->inits, 1);

  std::thread disposer([&] { Locked::Instance()->Dispose(); });
  std::thread user([&] { (void)a->inits.load(); });
  disposer.join();
  user.join();
  EXPECT_EQ(a->destroyed, 1);
  std::shared_ptr<Locked> next = Locked::Instance();
  EXPECT_NE(next, a);  // a new one after Dispose; a is still valid while held
  EXPECT_EQ(a->inits, 1);
  next->Dispose();
}

}  // namespace
}  // namespace harbor::sdk
