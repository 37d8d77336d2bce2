// Lighting holders switched by tag, dynamic items in range, late lightmap records, the script
// hooks and tracked delayed calls, on virtual time.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/console_log.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_query.h"
#include "scene/prefab_scene_holder.h"
#include "scene/scene_hooks.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using engine::Vec3;
using Holder = PrefabSceneHolder;

// Builds lighting holders in a virtual world and reads the result back from the global lighting
// state and the captured log. VirtualWorld is a base class, so tests call createObject, step and
// stepFor directly. Holder keeps its map, current holder and temporary-change flags in statics,
// which is why each test starts by clearing them.
class HoldersTest : public ::testing::Test, public testing::VirtualWorld {
 protected:
  // These statics outlive a test. A holder left in the map could be taken as the fallback, and a
  // temporary change left on would make ResetCurrentScene only record its tag.
  void SetUp() override {
    Debuger::reset();
    Debuger::able = false;
    // The tests read error messages back from the captured console log.
    Debuger::logToConsole = true;
    engine::GlobalLighting::reset();
    Holder::currentHolder.reset();
    Holder::holderMap.clear();
    Holder::temporariy = false;
    Holder::hasReal = false;
    Holder::realTag.clear();
  }
  void TearDown() override { Debuger::reset(); }

  // A holder made while its object is inactive, so configure runs before it wakes.
  Holder& holder(const std::string& tag, float fogDensity, const std::function<void(Holder&)>& configure = {}) {
    auto go = createObject("holder " + tag);
    go->setActive(false);
    auto& h = go->addComponent<Holder>();
    h.holderTag = tag;
    h.fogDensity = fogDensity;
    if (configure) configure(h);
    // Waking enters the holder in holderMap under its tag, and with autoSet also makes it current
    // and applies it, so the tag and the settings must be in place by now.
    go->setActive(true);
    return h;
  }
  static float appliedFog() { return engine::GlobalLighting::current().fogDensity; }
  // Counts since the test began or since the last log.clear().
  size_t errors() const { return log.count(engine::LogType::Error); }

  engine::LogCapture log;
};

// None of the three sets autoSet, so registering them leaves no current holder. An unknown tag
// then reports an error and takes the first one registered.
TEST_F(HoldersTest, SetTagPicksTheHolderOfATagAndFallsBackToTheFirst) {
  Holder& a = holder("a", 1);
  Holder& b = holder("b", 2);
  Holder& c = holder("c", 3);
  EXPECT_FALSE(Holder::currentHolder);

  Holder::setTag("zzz");
  EXPECT_EQ(Holder::currentHolder.get(), &a);
  EXPECT_EQ(appliedFog(), 1);
  EXPECT_EQ(log.texts(engine::LogType::Error),
            std::vector<std::string>{"配置错误 --------- 当前场景找不到光照信息标签 > zzz强制设置为空"});

  // errors is the running total and already includes the one caused by "zzz".
  struct Step {
    const char* tag;
    Holder* expected;
    float fog;
    size_t errors;
  };
  // The rows build on each other: each starts from the holder the last one left. "" and "a" keep
  // a, "c" and "b" switch, and "nope" goes from b back to a with a second error.
  for (const Step& s : {Step{"", &a, 1, 1}, Step{"a", &a, 1, 1}, Step{"c", &c, 3, 1}, Step{"b", &b, 2, 1},
                        Step{"nope", &a, 1, 2}}) {
    SCOPED_TRACE(s.tag);
    engine::GlobalLighting::current().fogDensity = -1;  // a holder kept is not applied again
    Holder::setTag(s.tag);
    EXPECT_EQ(Holder::currentHolder.get(), s.expected);
    // The marker -1 survives when a was already current, as for "" and "a". "nope" also ends at a
    // but arrives from b, so a is applied again and the fog becomes 1.
    EXPECT_EQ(appliedFog(), s.expected == &a && std::string(s.tag) != "nope" ? -1 : s.fog);
    EXPECT_EQ(errors(), s.errors);
  }

  // Outside play the map is rebuilt from the holders in the scene.
  engine::Application::setPlaying(false);
  // Emptied so that finding "b" proves the rebuild; the size of 3 below shows that all the holders
  // came back, not just the one asked for.
  Holder::holderMap.clear();
  Holder::setTag("b");
  // Play mode is shared state, so it is switched back straight after the call.
  engine::Application::setPlaying(true);
  EXPECT_EQ(Holder::currentHolder.get(), &b);
  EXPECT_EQ(Holder::holderMap.size(), 3u);
}

TEST_F(HoldersTest, WithoutLiveHoldersAnUnknownTagEndsQuietly) {
  Holder& a = holder("a", 1);
  engine::destroy(&a.sceneObject());
  // destroy takes effect during the step, so the holder has left by the time the map is used.
  step();
  // An entry whose reference is empty: the map has an element but nothing to fall back to. The
  // search must skip it and leave the current holder empty, with no error.
  Holder::holderMap.emplace_back("ghost", engine::Ref<Holder>());
  Holder::setTag("x");
  EXPECT_FALSE(Holder::currentHolder);
  EXPECT_EQ(errors(), 0u);
}

// A temporary change shows another tag and remembers the real one; ending it applies the
// remembered tag and clears both flags.
TEST_F(HoldersTest, TemporaryChangeGivesBackTheLatestRealTag) {
  holder("a", 1);
  Holder& b = holder("b", 2);
  Holder& c = holder("c", 3);
  Holder::ResetCurrentScene("a");
  Holder::ChangeTagTemporarily(true, "c");
  EXPECT_EQ(Holder::currentHolder.get(), &c);
  Holder::ResetCurrentScene("b");  // only recorded while the change lasts
  EXPECT_EQ(Holder::currentHolder.get(), &c);
  Holder::ChangeTagTemporarily(false, "");
  // The tag recorded during the change wins: the scene was at "a" before it but goes back to "b".
  EXPECT_EQ(Holder::currentHolder.get(), &b);
  EXPECT_FALSE(Holder::hasReal);
  EXPECT_FALSE(Holder::temporariy);

  // With no current holder nothing is recorded, so going back applies nothing.
  Holder::currentHolder.reset();
  Holder::ChangeTagTemporarily(true, "c");
  Holder::ChangeTagTemporarily(false, "");
  EXPECT_EQ(Holder::currentHolder.get(), &c);
}

TEST_F(HoldersTest, AReplacedHolderGoingLeavesTheLiveOneInItsPlace) {
  // Puts "a" at index 1 instead of the front, so the checks below can tell replacing in place from
  // removing and appending.
  holder("x", 0);
  Holder& first = holder("a", 1);
  holder("b", 2);
  // The same tag again takes over the existing entry, so four holders make three entries.
  Holder& second = holder("a", 5);
  ASSERT_EQ(Holder::holderMap.size(), 3u);
  EXPECT_EQ(Holder::holderMap[1].first, "a");
  EXPECT_EQ(Holder::holderMap[1].second.get(), &second);

  // The first holder shares its tag with the entry but no longer owns it. Removing by tag alone
  // would take the live second holder out of the map.
  engine::destroy(&first.sceneObject());
  step();
  ASSERT_EQ(Holder::holderMap.size(), 3u);
  Holder::setTag("a");
  EXPECT_EQ(Holder::currentHolder.get(), &second);
  EXPECT_EQ(appliedFog(), 5);

  engine::destroy(&second.sceneObject());
  step();
  // The second holder both owned its entry and was current, so its going clears both; "x" and "b"
  // remain.
  EXPECT_FALSE(Holder::currentHolder);
  EXPECT_EQ(Holder::holderMap.size(), 2u);
}

TEST_F(HoldersTest, ApplyingSetsObjectsLightmapsAmbientAndFog) {
  auto image = [](int i) { return std::make_shared<engine::Texture>("lm" + std::to_string(i), "", 4, 4); };
  auto shown = createObject("shown");
  // Starts inactive while hidden starts active, so applying has to flip both.
  shown->setActive(false);
  auto hidden = createObject("hidden");
  auto gone = createObject("gone");
  auto drawn = createObject("drawn");
  auto& mesh = drawn->addComponent<engine::Drawable>();
  auto lost = createObject("lost");
  auto& lostMesh = lost->addComponent<engine::Drawable>();
  engine::destroy(gone);
  engine::destroy(lost);
  std::vector<std::shared_ptr<engine::Texture>> images;
  // Lightmaps take the images in threes: color, direction, shadow mask. Seven make two lightmaps,
  // the second from images 3 to 5, and the seventh is left over.
  for (int i = 0; i < 7; ++i) images.push_back(image(i));

  holder("a", 0.25f, [&](Holder& h) {
    // Makes the holder current as it wakes, so no setTag call is needed.
    h.autoSet = true;
    h.enableObjs = {shown, gone};
    // The destroyed object comes before the live one here and after it in enableObjs, so applying
    // has to carry on past a dead entry.
    h.disableObjs = {gone, hidden};
    h.lightMapTexArr = images;
    // Each record holds a renderer, its lightmap index and its scale and offset. The second names
    // a destroyed renderer and must be passed over.
    h.lightMapRenderArr = {{&mesh, 1, {2, 2, 0.5f, 0.5f}}, {&lostMesh, 0, {}}};
    h.lmMode = engine::LightmapMode::CombinedDirectional;
    h.ambientMode = engine::AmbientMode::Flat;
    h.ambientLight = {0.1f, 0.2f, 0.3f, 1};
    h.ambientIntensity = 1.5f;
    h.fog = true;
    h.fogMode = engine::FogMode::Linear;
    h.fogEndDistance = 80;
  });
  const auto& lighting = engine::GlobalLighting::current();
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  ASSERT_EQ(lighting.lightmaps.size(), 2u);
  EXPECT_EQ(lighting.lightmaps[1].color, images[3]);
  EXPECT_EQ(lighting.lightmaps[1].direction, images[4]);
  EXPECT_EQ(lighting.lightmaps[1].shadowMask, images[5]);
  EXPECT_EQ(mesh.lightmapIndex, 1);
  EXPECT_EQ(mesh.lightmapScaleOffset, (engine::Vec4{2, 2, 0.5f, 0.5f}));
  EXPECT_EQ(lighting.lightmapMode, engine::LightmapMode::CombinedDirectional);
  EXPECT_EQ(lighting.ambientMode, engine::AmbientMode::Flat);
  EXPECT_EQ(lighting.ambientLight.b, 0.3f);
  EXPECT_EQ(lighting.ambientIntensity, 1.5f);
  EXPECT_TRUE(lighting.fog);
  EXPECT_EQ(lighting.fogMode, engine::FogMode::Linear);
  EXPECT_EQ(lighting.fogEndDistance, 80);
  EXPECT_EQ(lighting.fogDensity, 0.25f);
}

TEST_F(HoldersTest, ItemsShowInRangeOnceLoaded) {
  auto near = createObject("near");
  auto far = createObject("far");
  auto twin = createObject("twin");
  auto gone = createObject("gone");
  // Hidden at the start, so an active object later on can only come from UpdateItems.
  for (auto* go : {near.get(), far.get(), twin.get()}) go->setActive(false);
  Holder& h = holder("a", 0, [&](Holder& h) {
    h.autoSet = true;
    // Squared distances from the origin: near 81 (box face at x 9), far 400.
    h.sceneItems = {{false, false, near, {{10, 0, 0}, {2, 2, 2}}, "near"},
                    {false, false, far, {{21, 0, 0}, {2, 2, 2}}, "far"},
                    {false, false, twin, {{0, 0, 0}, {2, 2, 2}}, "near"},
                    {false, false, gone, {{0, 0, 0}, {2, 2, 2}}, "gone"}};
  });
  // Four items but three names: the second "near" is refused with a warning.
  EXPECT_EQ(h.dynamicMap.size(), 3u);
  EXPECT_EQ(log.count(engine::LogType::Warning), 1u);
  // Its entry stays in the map with a dead object, at distance 0 and so in range of the updates
  // below.
  engine::destroy(gone);
  step();

  // Loaded but still out of range, so far stays hidden at first. An unknown name has to be
  // ignored.
  Holder::OnItemLoaded("far");
  Holder::OnItemLoaded("unknown");
  // Comes into range before it has loaded: marked showing, object still hidden.
  Holder::UpdateItems(Vec3::zero(), 82);
  // showing follows the range alone, whether or not the object has loaded. Objects are switched
  // only when it changes, so loading near afterwards does not reveal it.
  EXPECT_TRUE(h.dynamicMap["near"].showing);
  EXPECT_FALSE(near->activeSelf());
  EXPECT_FALSE(far->activeSelf());
  Holder::OnItemLoaded("near");
  Holder::UpdateItems(Vec3::zero(), 82);
  EXPECT_FALSE(near->activeSelf());  // kept: stays hidden until it leaves and comes back

  struct Pass {
    float distance;
    bool nearShown, farShown;
  };
  // The distance given is compared with the squared distance to the box, and a tie changes
  // nothing. near, at 81, leaves at 80, is not shown again at 81, and appears at 82. far, at 400,
  // appears at 401 and stays at 400. At 10 both are out of range.
  for (const Pass& p : {Pass{81, false, false}, Pass{80, false, false}, Pass{81, false, false}, Pass{82, true, false},
                        Pass{401, true, true}, Pass{400, true, true}, Pass{10, false, false}}) {
    SCOPED_TRACE(p.distance);
    Holder::UpdateItems(Vec3::zero(), p.distance);
    EXPECT_EQ(near->activeSelf(), p.nearShown);
    EXPECT_EQ(far->activeSelf(), p.farShown);
  }
  EXPECT_FALSE(twin->activeSelf());  // the repeated name kept the first item
}

// An item holder arriving after the lighting was set applies its renderer records itself, provided
// its tag is the current one.
TEST_F(HoldersTest, ALateItemHolderAppliesOnlyUnderTheCurrentTag) {
  holder("day", 0, [](Holder& h) { h.autoSet = true; });
  struct Case {
    const char* tag;
    int index;
  };
  for (const Case& c : {Case{"day", 3}, Case{"night", -1}, Case{"default", -1}}) {
    SCOPED_TRACE(c.tag);
    auto go = createObject("late");
    auto& mesh = go->addComponent<engine::Drawable>();
    auto& late = go->addComponent<PrefabSceneItemHolder>();
    EXPECT_EQ(late.holderTag, "default");
    // The last case keeps the tag the component starts with, which does not match "day" either.
    if (std::string(c.tag) != "default") late.holderTag = c.tag;
    late.lightMapRenderArr = {{&mesh, 3, {}}};
    // The item holder acts in this step, not when it is added, which leaves time to set its tag
    // and records.
    step();
    EXPECT_EQ(mesh.lightmapIndex, c.index);
  }
}

// A scene as a bundle carries it: two lighting set-ups of one harbour and a boat loaded later,
// written by the content tool.
TEST_F(HoldersTest, ABundledTemplateCarriesLightmapsRendererRecordsAndColours) {
  // The test runs the real tool, so its output format and the loader are checked against each
  // other. Testing for the file first makes a missing tool fail by name instead of as a failed
  // command.
  const std::filesystem::path tool = std::filesystem::path(HARBOR_BINARY_DIR) / "tools" / "content_tool";
  ASSERT_TRUE(std::filesystem::exists(tool));
  // Instantiating looks components up by type name, so both must be registered before the bundle's
  // templates are copied.
  Holder::RegisterComponentType();
  PrefabSceneItemHolder::RegisterComponentType();
  testing::TempDir dir;
  // Both set-ups sit on the root without autoSet, so loading applies neither. Renderers are named
  // by child path. "day" ends its texture list with null, "night" has a seventh texture too many
  // and a path that matches no child; these must load without an error.
  dir.write("harbour.json", R"({"name":"harbour","components":[
    {"type":"PrefabSceneHolder","fields":{"holderTag":"day","lmMode":1,"ambientMode":3,
      "ambientLight":{"r":0.5,"g":0.4,"b":0.3},"fog":true,"fogMode":1,"fogColor":{"r":0.2,"g":0.3,"b":0.4,"a":0.5},
      "lightMapTexArr":[{"name":"day_color","width":64,"height":32},{"name":"day_dir","width":64,"height":32},null],
      "lightMapRenderArr":[{"render":"quay","lightMapIdx":0,"lightMapScaleOffset":{"x":0.5,"y":0.5,"z":0.25,"w":0}}]}},
    {"type":"PrefabSceneHolder","fields":{"holderTag":"night","ambientMode":1,"ambientSkyColor":{"r":0,"g":0,"b":0.1},
      "lightMapTexArr":[{"name":"n0"},{"name":"n1"},{"name":"n2"},{"name":"n3"},{"name":"n4"},{"name":"n5"},{"name":"n6"}],
      "lightMapRenderArr":[{"render":"quay","lightMapIdx":1},{"render":"quay/lamp","lightMapIdx":0},
                           {"render":"nowhere","lightMapIdx":3}]}}],
    "children":[{"name":"quay","components":[{"type":"Drawable"}],
                 "children":[{"name":"lamp","components":[{"type":"Drawable","fields":{"kind":"other"}}]}]}]})");
  // The empty path stands for the boat's own object, which carries the renderer.
  dir.write("boat.json", R"({"name":"boat","components":[{"type":"Drawable"},
    {"type":"PrefabSceneItemHolder","fields":{"holderTag":"night","lightMapRenderArr":[{"render":"","lightMapIdx":2}]}}]})");
  // The single quotes keep each path one argument if the temporary directory's name contains
  // spaces.
  const std::string command = "'" + tool.string() + "' bundle '" + (dir.path() / "scene.9").string() + "' scene template:'" +
                              (dir.path() / "harbour.json").string() + "' template:'" + (dir.path() / "boat.json").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto bundle = engine::Bundle::LoadFromMemory(testing::readFile(dir.path() / "scene.9"));
  ASSERT_TRUE(bundle);
  // Returns an empty reference when the asset is missing or is not a template, so the caller's
  // ASSERT_TRUE stops the test before anything is dereferenced.
  auto copyOf = [&](const char* name) {
    auto asset = std::dynamic_pointer_cast<engine::SceneTemplate>(bundle->LoadAsset(name, engine::AssetType::Template));
    return asset ? engine::instantiate(*asset) : engine::Ref<engine::SceneObject>();
  };
  auto harbour = copyOf("harbour");
  ASSERT_TRUE(harbour);
  EXPECT_EQ(errors(), 0u) << ::testing::PrintToString(log.texts(engine::LogType::Error));
  auto* quay = engine::findChildByPath(*harbour, "quay")->getComponent<engine::Drawable>();
  auto* lamp = engine::findChildByPath(*harbour, "quay/lamp")->getComponent<engine::Drawable>();
  ASSERT_TRUE(quay && lamp);
  EXPECT_EQ(lamp->kind(), engine::DrawableKind::Other);
  EXPECT_EQ(quay->lightmapIndex, -1);  // nothing applied before a holder becomes current

  // A reference to the shared lighting, so the checks after each setTag see the new state without
  // fetching it again.
  const auto& lighting = engine::GlobalLighting::current();
  Holder::setTag("day");
  ASSERT_EQ(lighting.lightmaps.size(), 1u);
  ASSERT_TRUE(lighting.lightmaps[0].color && lighting.lightmaps[0].direction);
  EXPECT_EQ(lighting.lightmaps[0].color->name(), "day_color");
  EXPECT_EQ(lighting.lightmaps[0].direction->width(), 64u);
  EXPECT_EQ(lighting.lightmaps[0].direction->height(), 32u);
  // The null third texture keeps its place: the lightmap exists, only without a shadow mask.
  EXPECT_FALSE(lighting.lightmaps[0].shadowMask);
  EXPECT_EQ(quay->lightmapIndex, 0);
  EXPECT_EQ(quay->lightmapScaleOffset, (engine::Vec4{0.5f, 0.5f, 0.25f, 0}));
  EXPECT_EQ(lighting.lightmapMode, engine::LightmapMode::CombinedDirectional);
  EXPECT_EQ(lighting.ambientMode, engine::AmbientMode::Flat);
  EXPECT_EQ(lighting.ambientLight, (engine::Color{0.5f, 0.4f, 0.3f, 1}));
  EXPECT_TRUE(lighting.fog);
  EXPECT_EQ(lighting.fogMode, engine::FogMode::Linear);
  EXPECT_EQ(lighting.fogColor, (engine::Color{0.2f, 0.3f, 0.4f, 0.5f}));

  // Switching replaces the settings as a whole. "night" gives no mode, fog or scale, so those go
  // back to their defaults and nothing from "day" shines through.
  Holder::setTag("night");
  ASSERT_EQ(lighting.lightmaps.size(), 2u);
  // The second lightmap takes n3 to n5; n6 does not fill a third.
  EXPECT_EQ(lighting.lightmaps[1].shadowMask->name(), "n5");
  EXPECT_EQ(quay->lightmapIndex, 1);
  EXPECT_EQ(quay->lightmapScaleOffset, (engine::Vec4{1, 1, 0, 0}));
  EXPECT_EQ(lamp->lightmapIndex, 0);
  EXPECT_EQ(lighting.lightmapMode, engine::LightmapMode::NonDirectional);
  EXPECT_EQ(lighting.ambientMode, engine::AmbientMode::Trilight);
  // Alpha was left out of the template and becomes 1, while the fog colour of "day" kept its
  // explicit 0.5.
  EXPECT_EQ(lighting.ambientSkyColor, (engine::Color{0, 0, 0.1f, 1}));
  EXPECT_FALSE(lighting.fog);

  // Copied while "night" is current, so its own records apply in the next step, as for any late
  // item holder.
  auto boat = copyOf("boat");
  ASSERT_TRUE(boat);
  step();
  EXPECT_EQ(boat->getComponent<engine::Drawable>()->lightmapIndex, 2);
  EXPECT_EQ(errors(), 0u);
  bundle->Unload(true);
}

// One bad field drops only the holder: the object is still built, and exactly one error names the
// field.
TEST_F(HoldersTest, ATemplateFieldOfTheWrongFormLeavesTheHolderOutWithAnError) {
  Holder::RegisterComponentType();
  // The cases are an enum value out of range, one between the accepted 1 and 3, a string for a
  // number, a string for a colour, a string inside a colour, an object for a list, a negative size
  // and a list where x, y, z and w are expected.
  for (const char* fields : {R"({"fogMode":9})", R"({"ambientMode":2})", R"({"lmMode":"1"})", R"({"fogColor":"red"})",
                             R"({"ambientLight":{"r":"high"}})", R"({"lightMapTexArr":{"name":"x"}})",
                             R"({"lightMapTexArr":[{"width":-4}]})",
                             R"({"lightMapRenderArr":[{"render":"","lightMapScaleOffset":[1,1,0,0]}]})"}) {
    SCOPED_TRACE(fields);
    // Each case expects exactly one error, so earlier ones must not be counted.
    log.clear();
    engine::TemplateNode root;
    root.name = "lit";
    root.components.push_back({"PrefabSceneHolder", *engine::JsonNode::parse(fields)});
    auto copy = engine::instantiate(engine::SceneTemplate("lit", "", root));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getComponent<Holder>(), nullptr);
    ASSERT_EQ(errors(), 1u);
    // The text stops right after the opening quote, so the same check fits each of the field
    // names.
    EXPECT_TRUE(log.contains("Failed to build component 'PrefabSceneHolder' of 'lit': field '"));
  }
}

// One call as a script would receive it. The transform is compared by address and not followed, so
// a record can still be compared after its object is destroyed.
struct Handed {
  engine::Transform* transform;
  int kind;
  std::string param;
  bool operator==(const Handed&) const = default;
};

TEST_F(HoldersTest, LoadWrapperHandsItsObjectToTheScripts) {
  std::vector<Handed> awoken, destroyed;
  // The actions are static while the lambdas hold references to this test's vectors, so both are
  // cleared at the end; otherwise a later wrapper would write into vectors that no longer exist.
  LoadWrapper::WrapperAwakeAction = [&](engine::Transform& t, int kind, const std::string& param) {
    awoken.push_back({&t, kind, param});
  };
  LoadWrapper::WrapperDesroyAction = [&](engine::Transform& t, int kind, const std::string& param) {
    destroyed.push_back({&t, kind, param});
    // An exception from a script must not escape the step. The wrapper's destruction still
    // completes, and the message turns up in the log.
    throw std::runtime_error("boom");
  };
  auto go = createObject("role");
  auto& wrapper = go->addComponent<LoadWrapper>();
  EXPECT_EQ(wrapper.wrapperType, MonoType::RoleModel);
  wrapper.wrapperType = MonoType::Shadow;
  wrapper.param = "p";
  // The awake action runs in this step and not in addComponent, so it gets the type and param set
  // just above. Shadow arrives as the integer 2.
  step();
  // The wrapper switches itself off once it has handed over its object.
  EXPECT_FALSE(wrapper.enabled());
  EXPECT_EQ(awoken, (std::vector<Handed>{{&go->transform(), 2, "p"}}));
  engine::destroy(go);
  step();
  EXPECT_EQ(destroyed, (std::vector<Handed>{{awoken[0].transform, 2, "p"}}));
  EXPECT_TRUE(log.contains("boom"));

  // Destroyed before its start: the destroy action alone.
  auto early = createObject("early");
  early->addComponent<LoadWrapper>();
  engine::destroyImmediate(early);
  step();
  EXPECT_EQ(awoken.size(), 1u);
  // The destroy action does not depend on the awake action having run: one object was handed over,
  // two were reported destroyed.
  EXPECT_EQ(destroyed.size(), 2u);
  LoadWrapper::WrapperAwakeAction = nullptr;
  LoadWrapper::WrapperDesroyAction = nullptr;
}

TEST_F(HoldersTest, DelayedCallsLeaveTheRecordWhenRunOrStopped) {
  // The delayed calls need a CoroutineManager in the scene to run them.
  createObject("scheduler")->addComponent<CoroutineManager>();
  auto go = createObject("wave");
  auto& wave = go->addComponent<WaveTrigger>();
  EXPECT_EQ(&wave.TransformExt(), &go->transform());
  std::vector<std::string> ran;
  const int64_t soon = wave.delayCall(0.5f, [&] { ran.push_back("soon"); });
  const int64_t later = wave.delayCall(1.0f, [&] { ran.push_back("later"); });
  // A negative delay runs the call at once, before delayCall returns, so it never enters the
  // record.
  wave.delayCall(-1, [&] { ran.push_back("now"); });
  const int64_t last = wave.delayCall(2.0f, [&] { ran.push_back("last"); });
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
  // The ids stay in the order in which the calls were made.
  EXPECT_EQ(wave.mCoroutines, (std::vector<int64_t>{soon, later, last}));

  // Past the 0.5 second call and short of the one at 1.0. A finished call removes its own id, so
  // the record lists only what is still pending.
  stepFor(0.6);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "soon"}));
  EXPECT_EQ(wave.mCoroutines, (std::vector<int64_t>{later, last}));
  // Stopping removes the id at once, and the call must not run later.
  wave.stopCoroutine(later);
  EXPECT_EQ(wave.mCoroutines, std::vector<int64_t>{last});
  engine::destroy(go);
  // Three seconds go well past the last call at 2.0, so its absence shows that destroying the
  // object cancelled it.
  stepFor(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "soon"}));
}

}  // namespace
}  // namespace harbor
