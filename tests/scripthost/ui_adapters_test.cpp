// Script classes deriving from the UI kinds: what each proxy forwards, its fallbacks, script-made
// elements built by the package through the element factory, and proxies whose script is gone.

#include "scripthost/ui_adapters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/json_tree.h"
#include "platform/engine/texture.h"
#include "platform/script/binding.h"
#include "platform/script/script_error.h"
#include "platform/ui/element_factory.h"
#include "scripthost/delegates.h"
#include "scripthost/il_script_binder.h"
#include "scripthost/platform_bindings.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {

// Exercises script classes derived from the UI kinds through plain host element pointers. The
// fixture registers the adapters and bindings in a fresh domain; scripts report what ran through
// note, and log() returns that record and empties it, so each check covers only the calls since
// the last one. Elements reach the tests either through host.Keep or through creators set on the
// element factory and run by ui::buildElement. The factory and the loader's external content are
// shared by the whole process, so TearDown clears them.
struct ILScriptBinderTestAccess {
  static void reset() { ILScriptBinder::reset(); }
};

namespace {

// Text that does not parse records a non-fatal failure and yields an empty node, so the caller
// continues with something it can dereference.
engine::JsonNode json(const std::string& text) {
  auto node = engine::JsonNode::parse(text);
  EXPECT_TRUE(node) << text;
  return node ? *node : engine::JsonNode();
}

class UiAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    domain = std::make_unique<script::Domain>();
    ILGComponentAdapter::Register(*domain);
    ILGLoaderAdapter::Register(*domain);
    ILGScrollBarAdapter::Register(*domain);
    ILGButtonAdapter::Register(*domain);
    ILGProgressBarAdapter::Register(*domain);
    ILFGUIEvtDispatcherAdapter::Register(*domain);
    ILGComboxAdapter::Register(*domain);
    ILGLabelAdapter::Register(*domain);
    bindJson(*domain);
    bindUi(*domain);
    registerDelegates(*domain);
    script::bindClass<UiAdaptersTest>(*domain, "Keep")
        .staticMethod("element", [this](ui::Element* e) { element = e; }, {"e"})
        .staticMethod("dispatcher", [this](std::shared_ptr<ui::EventDispatcher> d) { dispatcher = std::move(d); }, {"d"});
    ASSERT_TRUE(domain->run("log = {} function note(s) log[#log + 1] = s end"));
  }
  // Creators refer to this test's domain and the loader callbacks may capture locals of the test
  // body, so neither may remain for the next test.
  void TearDown() override {
    ui::ElementFactory::clear();
    ui::Loader::setExternalContent({});
  }

  // Runs `code`, which hands an element to host.Keep.element, and gives that element.
  ui::Element* make(const std::string& code) {
    // Cleared first, so a script that fails before reaching host.Keep.element gives null and not
    // the element of an earlier call.
    element = nullptr;
    EXPECT_TRUE(domain->run(code));
    return element;
  }
  // The result travels through the global logText. lua_tostring gives null for a value that is no
  // string, hence the check, and its pointer is only good while the value is on the stack, so the
  // text is copied before the pop.
  std::string log() {
    EXPECT_TRUE(domain->run("logText = table.concat(log, ' ') log = {}"));
    lua_State* L = domain->state();
    lua_getglobal(L, "logText");
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  }

  testing::VirtualWorld world;
  // Held by pointer so that a test can close the domain while elements made in it are still alive.
  std::unique_ptr<script::Domain> domain;
  // Not owning. The scripts that hand an element over here keep its script object in a global.
  ui::Element* element = nullptr;
  std::shared_ptr<ui::EventDispatcher> dispatcher;
};

struct ComponentKind {
  const char* cls;   // the script-visible class
  const char* type;  // the description's type
  std::function<bool(ui::Element*)> isAdaptor;
};

// Also gives false for a null pointer, so a child that was not found fails the check and does not
// crash it.
template <class A>
bool is(ui::Element* e) {
  return dynamic_cast<A*>(e) != nullptr;
}

const ComponentKind kComponentKinds[] = {
    {"ui.GComponent", "component", &is<ILGComponentAdapter::Adaptor>},
    {"ui.GButton", "button", &is<ILGButtonAdapter::Adaptor>},
    {"ui.GProgressBar", "progressbar", &is<ILGProgressBarAdapter::Adaptor>},
    {"ui.GScrollBar", "scrollbar", &is<ILGScrollBarAdapter::Adaptor>},
};

TEST_F(UiAdaptersTest, ComponentKindsForwardTheHookAndDispose) {
  for (const ComponentKind& kind : kComponentKinds) {
    SCOPED_TRACE(kind.cls);
    // All kinds share one domain, so the type is appended to the class names, as in Full_button.
    // The two factory URLs are reused, and each round's creators replace the last ones.
    const std::string k = kind.cls, n = std::string(kind.type);
    // Full: the hook sees the built children and the element's description; Dispose calls the
    // base's dispose, which comes back into the proxy and runs the kind's own. Bare: neither.
    ASSERT_TRUE(domain->run("Full_" + n + " = class('Full_" + n + "', " + k + ")\n" +
                            "function Full_" + n + ":ConstructFromXML(node)\n"
                            "  note('hook ' .. node:Get('name'):AsString() .. ' ' .. self:GetChild('icon').name)\n"
                            "end\n"
                            "function Full_" + n + ":Dispose()\n"
                            "  note('script dispose') ui.GObject.Dispose(self) note('after base ' .. tostring(self.isDisposed))\n"
                            "end\n"
                            "function Full_" + n + ":ToString() return 'full ' .. self.name end\n"
                            "Bare_" + n + " = class('Bare_" + n + "', " + k + ")\n"
                            "ui.UIObjectFactory.SetPackageItemExtension('ui://t/full', function() return Full_" + n + ".new() end)\n"
                            "ui.UIObjectFactory.SetPackageItemExtension('ui://t/bare', function() return Bare_" + n + ".new() end)"));
    std::string error;
    auto full = ui::buildElement(
        json(R"({"type": ")" + n + R"(", "resource": "ui://t/full", "name": "hero", "children": [{"name": "icon", "type": "image"}]})"),
        &error);
    ASSERT_TRUE(full) << error;
    EXPECT_TRUE(kind.isAdaptor(full.get()));
    EXPECT_TRUE(full->hasDisplayObject());
    // The hook already finds the child icon, so it must run after the children are built.
    EXPECT_EQ(log(), "hook hero icon");
    // The script's Dispose calls the base's, which re-enters the proxy; as the script method is
    // still running, the kind's own dispose runs. Control then returns to the script, which sees
    // isDisposed as true.
    full->dispose();
    EXPECT_EQ(log(), "script dispose after base true");
    EXPECT_TRUE(static_cast<ui::Container&>(*full).child("icon")->disposed());
    // The text still comes from the script after disposal, since the object itself has not been
    // freed.
    EXPECT_EQ(dynamic_cast<UiProxy&>(*full).textForm(), "full hero");

    // Bare defines no methods, so disposal is the kind's own and nothing is noted.
    auto bare = ui::buildElement(json(R"({"type": ")" + n + R"(", "resource": "ui://t/bare", "name": "b"})"), &error);
    ASSERT_TRUE(bare) << error;
    EXPECT_TRUE(kind.isAdaptor(bare.get()));
    bare->dispose();
    EXPECT_TRUE(bare->disposed());
    EXPECT_EQ(log(), "");
    EXPECT_EQ(dynamic_cast<UiProxy&>(*bare).textForm(), "Bare_" + n);
  }
}

TEST_F(UiAdaptersTest, HookIsLookedUpAtEveryCallAndAScriptErrorClearsItsFlag) {
  ui::Element* e = make(R"(
    Late = class('Late', ui.GComponent)
    function Late:Dispose(...) note('dispose ' .. select('#', ...)) end
    late = Late.new()
    host.Keep.element(late)
  )");
  ASSERT_NE(e, nullptr);
  const engine::JsonNode node = json(R"({"name": "n"})");
  e->constructedFrom(node);  // no hook yet
  ASSERT_TRUE(domain->run(R"(
    function Late:ConstructFromXML(node)
      note('hook') if not self.ok then self.ok = true error('first time fails') end
    end)"));
  // The hook sets ok before it raises, so the second call succeeds. Had the running mark stayed
  // set after the error, that call would have skipped the script and the log would hold a single
  // "hook".
  EXPECT_THROW(e->constructedFrom(node), script::ScriptError);
  e->constructedFrom(node);
  // Dispose by name, whatever its parameters; a script Dispose that does not call the base's
  // leaves the element undisposed.
  e->dispose();
  // The 0 is the number of arguments Dispose received besides self.
  EXPECT_EQ(log(), "hook hook dispose 0");
  EXPECT_FALSE(e->disposed());
}

TEST_F(UiAdaptersTest, FactoryMadeElementBelongsToTheTree) {
  ASSERT_TRUE(domain->run(R"(
    Star = class('Star', ui.GButton)
    function Star:ConstructFromXML(node) self.seen = node:Get('name'):AsString() end
    function Star:Dispose() note('dispose ' .. self.seen) ui.GObject.Dispose(self) end
    ui.UIObjectFactory.SetPackageItemExtension('ui://Common/Star', function() made = Star.new() return made end)
  )"));
  std::string error;
  auto root = ui::buildElement(json(R"({"name": "root", "children": [
      {"name": "star", "type": "button", "resource": "ui://Common/Star"},
      {"name": "plain", "type": "button"}]})"),
                               &error);
  ASSERT_TRUE(root) << error;
  auto& window = static_cast<ui::Container&>(*root);
  // Only the child whose resource has a creator becomes a script proxy; the other button is the
  // host's own.
  EXPECT_TRUE(is<ILGButtonAdapter::Adaptor>(window.child("star")));
  EXPECT_FALSE(is<ILGButtonAdapter::Adaptor>(window.child("plain")));
  // The element keeps its script object: the script drops its reference and collects.
  ASSERT_TRUE(domain->run("keepMade = setmetatable({made}, {__mode = 'v'}) made = nil"));
  // By now made is nil and keepMade holds its entry weakly, so only the element itself can keep
  // the script object through this collection.
  domain->collectGarbage();
  ASSERT_TRUE(domain->run("assert(keepMade[1] ~= nil)"));
  // Disposal runs the script's method but frees no memory; that happens when root is reset below.
  window.dispose();
  EXPECT_EQ(log(), "dispose star");
  // Freed with its tree: the script's reference reads as gone, and host calls on it fail.
  ASSERT_TRUE(domain->run("made = keepMade[1]"));
  // The script has taken a strong reference to its object again, so the object outlives its
  // element, and IsNull is how the script can tell.
  root.reset();
  ASSERT_TRUE(domain->run(R"(
    assert(host.IsNull(made))
    assert(not pcall(function() return made.name end))
  )"));
}

TEST_F(UiAdaptersTest, FactoryCreatorThatGivesNoElementFailsTheElement) {
  struct Case {
    const char* creator;
    const char* error;
  };
  // The first three creators fail by themselves: nil, a table that is no UI object, and a raised
  // error. The last gives a valid element but the same one each time, which only fails on its
  // second use.
  const Case cases[] = {
      {"function() return nil end", "gave no element"},
      {"function() return {} end", "a script UI object expected"},
      {"function() error('no stars today') end", "no stars today"},
      {"function() shared = shared or Bare.new() return shared end", "belongs to a tree already"},
  };
  ASSERT_TRUE(domain->run("Bare = class('Bare', ui.GComponent)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creator);
    ASSERT_TRUE(domain->run(std::string("ui.UIObjectFactory.SetPackageItemExtension('ui://x', ") + c.creator + ")"));
    std::string error;
    // Has to stay alive during the second build. In the shared case it owns the element, and that
    // is why the second tree is refused.
    auto first = ui::buildElement(json(R"({"name": "a", "resource": "ui://x"})"), &error);
    // Here the failing element is a child, so the creator's error must also fail the whole tree
    // and reach the caller's text.
    auto second = ui::buildElement(json(R"({"name": "root", "children": [{"name": "a", "resource": "ui://x"}]})"), &error);
    EXPECT_FALSE(second);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(UiAdaptersTest, LoaderForwardsAtEveryCallAndFallsBackToItsOwnDispose) {
  int released = 0;
  auto texture = std::make_shared<engine::Texture>("t", engine::Texture::Encode(4, 2), 4, 2);
  // Loading knows just the address "pic", and freeing counts. The counter stays at 0 while script
  // loaders are tested, which shows that they do not reach this content when they free a texture.
  ui::Loader::setExternalContent({[&](const std::string& url) { return url == "pic" ? texture : nullptr; },
                                  [&](const std::shared_ptr<engine::Texture>&) { ++released; }});
  ASSERT_TRUE(domain->run(R"(
    OnlyLoad = class('OnlyLoad', ui.GLoader)
    function OnlyLoad:LoadExternal() note('load ' .. self.url) end
    Full = class('Full', ui.GLoader)
    function Full:FreeExternal(texture) note('free ' .. texture.width) end
    function Full:Dispose() note('dispose') ui.GObject.Dispose(self) end
    Bare = class('Bare', ui.GLoader)
    ui.UIObjectFactory.SetLoaderExtension(function() return OnlyLoad.new() end)
  )"));
  // Made by the loader creator; the description's URL loads through the script.
  std::string error;
  // The description names no resource, so the element comes from the loader creator. Its url is
  // already set when LoadExternal runs, as the noted "load pic" shows.
  auto only = ui::buildElement(json(R"({"type": "loader", "url": "pic"})"), &error);
  ASSERT_TRUE(only) << error;
  auto& onlyLoader = static_cast<ui::Loader&>(*only);
  EXPECT_TRUE(is<ILGLoaderAdapter::Adaptor>(only.get()));
  EXPECT_EQ(log(), "load pic");
  // No "FreeExternal": freeing does nothing, neither the script nor the loader's own.
  onlyLoader.setExternalTexture(texture);
  // The loader's own dispose still drops its texture, although the missing FreeExternal means that
  // nobody is told about it.
  onlyLoader.dispose();
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(onlyLoader.disposed());
  EXPECT_EQ(onlyLoader.texture(), nullptr);

  // Dispose through the script, then the loader's own, which frees through the script.
  auto* full = static_cast<ui::Loader*>(make("full = Full.new() host.Keep.element(full)"));
  full->setExternalTexture(texture);
  // Three layers run in turn: the script's Dispose, the loader's own through the base call, and
  // from there the script's FreeExternal, which notes the texture's width of 4.
  full->dispose();
  EXPECT_EQ(log(), "dispose free 4");
  EXPECT_TRUE(full->disposed());
  EXPECT_EQ(released, 0);

  // A loader method added later is found at the next call.
  auto* bare = static_cast<ui::Loader*>(make("bare = Bare.new() host.Keep.element(bare)"));
  // No LoadExternal exists yet, so this change of URL notes nothing; only the second one, made
  // after the method was added, appears in the log.
  bare->setUrl("pic");
  ASSERT_TRUE(domain->run("function Bare:LoadExternal() note('late load') end"));
  bare->setUrl("other");
  EXPECT_EQ(log(), "late load");

  // The host's own loader loads and frees through the external content.
  ui::Loader host;
  host.setUrl("pic");
  EXPECT_EQ(host.texture(), texture);
  host.dispose();
  EXPECT_EQ(released, 1);
}

TEST_F(UiAdaptersTest, DispatcherComboBoxAndLabelForwardNothing) {
  ASSERT_TRUE(domain->run(R"(
    Box = class('Box', ui.GComboBox)
    function Box:Dispose() note('box') end
    Tag = class('Tag', ui.GLabel)
    function Tag:Dispose() note('tag') end
    function Tag:ToString() return 'tag!' end
    Hub = class('Hub', ui.EventDispatcher)
    hub = Hub.new()
    hub:On(ui.EventType.Changed, function() note('heard') end)
    host.Keep.dispatcher(hub)
  )"));
  // The script's Dispose on a combo box or label is not forwarded: the element ends up disposed,
  // yet neither "box" nor "tag" is noted.
  ui::Element* box = make("box = Box.new() host.Keep.element(box)");
  box->dispose();
  EXPECT_TRUE(box->disposed());
  ui::Element* tag = make("tag = Tag.new() host.Keep.element(tag)");
  tag->dispose();
  EXPECT_TRUE(tag->disposed());
  EXPECT_EQ(log(), "");
  // ToString is still consulted for these kinds, and without one the class name is used.
  EXPECT_EQ(dynamic_cast<UiProxy&>(*tag).textForm(), "tag!");
  EXPECT_EQ(dynamic_cast<UiProxy&>(*box).textForm(), "Box");
  // The script dispatcher is the host's: host code dispatches to the script's listeners.
  ASSERT_TRUE(dispatcher);
  dispatcher->dispatch(ui::Event{ui::EventType::Changed, nullptr});
  EXPECT_EQ(log(), "heard");
  EXPECT_EQ(dynamic_cast<ILFGUIEvtDispatcherAdapter::Adaptor&>(*dispatcher).textForm(), "Hub");
}

TEST_F(UiAdaptersTest, ClosedDomainRunsTheFallbacks) {
  ASSERT_TRUE(domain->run(R"(
    Kept = class('Kept', ui.GButton)
    function Kept:Dispose() note('script') end
    function Kept:ConstructFromXML(node) note('hook') end
    ui.UIObjectFactory.SetPackageItemExtension('ui://k', function() return Kept.new() end)
  )"));
  std::string error;
  auto kept = ui::buildElement(json(R"({"type": "button", "resource": "ui://k"})"), &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(log(), "hook");
  // Closes the domain while the element lives on. From here on log() and make() cannot be used, as
  // both go through it.
  domain.reset();
  kept->constructedFrom(json("{}"));
  kept->dispose();
  EXPECT_TRUE(kept->disposed());
  // With the script gone there is neither a ToString nor a class name to give, so the text is
  // empty.
  EXPECT_EQ(dynamic_cast<UiProxy&>(*kept).textForm(), "");
  // The creator's domain is gone: the element fails, nothing crashes.
  EXPECT_FALSE(ui::buildElement(json(R"({"type": "button", "resource": "ui://k"})"), &error));
  EXPECT_NE(error.find("closed"), std::string::npos) << error;
}

TEST_F(UiAdaptersTest, ProxyRefusesCallsOffTheMainThread) {
  ui::Element* e = make("Some = class('Some', ui.GComponent) some = Some.new() host.Keep.element(some)");
  bool refused = false;
  // The error is caught within the thread, since one that escaped would end the process. The
  // element must still be undisposed afterwards, so the refusal comes before any part of the
  // disposal.
  std::thread([&] {
    try {
      e->dispose();
    } catch (const script::ScriptError&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(e->disposed());
}

TEST_F(UiAdaptersTest, BaseObjectForwardsItsSeventeenOperations) {
  // Registered for this test alone; SetUp leaves plain ui.GObject without this adapter.
  ILGObjectAdapter::Register(*domain);
  ASSERT_TRUE(domain->run(R"(
    Obj = class('Obj', ui.GObject)
    function Obj:get_filter() note('get_filter') return 'blur' end
    function Obj:set_filter(f) note('set_filter ' .. f) end
    function Obj:get_blendMode() note('get_blendMode') return 2 end
    function Obj:set_blendMode(m) note('set_blendMode ' .. m) end
    function Obj:HandleControllerChanged(c) note('controller ' .. c.name .. ' ' .. c.selectedIndex) end
    function Obj:get_text() note('get_text') return 'T' end
    -- Through the base's setter, which comes back into the proxy and keeps the text.
    function Obj:set_text(t) note('set_text ' .. t) self.text = t .. '!' end
    function Obj:get_icon() note('get_icon') return 'I' end
    function Obj:set_icon(i) note('set_icon ' .. i) end
    function Obj:Dispose() note('Dispose') end
    function Obj:CreateDisplayObject() note('CreateDisplayObject') end
    function Obj:HandlePositionChanged() note('position ' .. self.x) end
    function Obj:HandleSizeChanged() note('size') end
    function Obj:HandleScaleChanged() note('scale') end
    function Obj:HandleGrayedChanged() note('grayed') end
    function Obj:HandleAlphaChanged() note('alpha') end
    function Obj:ConstructFromResource(node) note('resource ' .. node:Get('name'):AsString()) end
    obj = Obj.new()
    host.Keep.element(obj)
    Plain = class('Plain', ui.GObject)
    plain = Plain.new()
  )"));
  // Copied because make() further down overwrites the element member.
  ui::Element* e = element;
  ASSERT_TRUE(is<ILGObjectAdapter::Adaptor>(e));
  ui::Container owner;
  ui::Controller& pages = owner.addController("pages");
  // Pairs an action with the exact text its script method notes.
  struct Op {
    const char* expected;
    std::function<void()> run;
  };
  const Op ops[] = {
      {"get_filter", [&] { EXPECT_EQ(e->filter(), "blur"); }},
      {"set_filter soft", [&] { e->setFilter("soft"); }},
      {"get_blendMode", [&] { EXPECT_EQ(e->blendMode(), ui::BlendMode::Add); }},
      {"set_blendMode 3", [&] { e->setBlendMode(ui::BlendMode::Multiply); }},
      {"controller pages 1", [&] {
         // The controller belongs to a separate container that e is not in, so changing the index
         // does not notify e. The direct call below is what produces the single note.
         pages.setSelectedIndex(1);
         e->handleControllerChanged(pages);
       }},
      {"get_text", [&] { EXPECT_EQ(e->text(), "T"); }},
      {"set_text hi", [&] {
         e->setText("hi");
         // The qualified call reads the stored text without passing through the proxy, so get_text
         // is not noted. The script's setter assigned "hi!" through the base, whose nested call
         // kept it.
         EXPECT_EQ(e->ui::Element::text(), "hi!");
       }},
      {"get_icon", [&] { EXPECT_EQ(e->icon(), "I"); }},
      {"set_icon x", [&] { e->setIcon("x"); }},
      {"Dispose", [&] {
         e->dispose();
         // Obj's Dispose does not call the base's, so the element stays usable for the operations
         // that follow.
         EXPECT_FALSE(e->disposed());
       }},
      {"CreateDisplayObject", [&] {
         e->createDisplayObject();
         // The script method replaces the object's own, so no display object is made unless the
         // script calls the base.
         EXPECT_FALSE(e->hasDisplayObject());
       }},
      {"position 3.0", [&] { e->setPosition(3, 4); }},
      {"size", [&] { e->setSize(5, 6); }},
      {"scale", [&] { e->setScale(2); }},
      {"grayed", [&] { e->setGrayed(true); }},
      {"alpha", [&] { e->setAlpha(0.5f); }},
      {"resource r", [&] { e->constructFromDescription(json(R"({"name": "r"})")); }},
  };
  // The whole log must equal one entry, so an operation that ran a second script method on the way
  // would fail here too.
  for (const Op& op : ops) {
    SCOPED_TRACE(op.expected);
    op.run();
    EXPECT_EQ(log(), op.expected);
  }

  // Without script methods every operation is the object's own.
  ui::Element* plain = make("host.Keep.element(plain)");
  plain->setText("own");
  plain->setBlendMode(ui::BlendMode::Screen);
  plain->constructFromDescription(json(R"({"name": "p", "icon": "i"})"));
  plain->dispose();
  EXPECT_EQ(plain->text(), "own");
  EXPECT_EQ(plain->blendMode(), ui::BlendMode::Screen);
  EXPECT_EQ(plain->name(), "p");
  EXPECT_EQ(plain->icon(), "i");
  EXPECT_TRUE(plain->disposed());
  EXPECT_EQ(log(), "");
}

TEST(UiAdaptersBinder, InstallFillsSlotsTenToSeventeen) {
  // The slots are static, so they are emptied before the check and again after it, to keep tests
  // independent of their order.
  ILScriptBinderTestAccess::reset();
  installUiAdapters();
  const char* expected[] = {"ILGComponentAdapter", "ILGLoaderAdapter",        "ILGScrollBarAdapter",
                            "ILGButtonAdapter",    "ILGProgressBarAdapter",   "ILFGUIEvtDispatcherAdapter",
                            "ILGComboxAdapter",    "ILGLabelAdapter"};
  const auto& slots = ILScriptBinder::adapters();
  // Fatal because the loop relies on it: with 17 slots the largest index into expected is 16 - 9 =
  // 7, the last of its eight names.
  ASSERT_EQ(slots.size(), 17u);
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(slots[i].name);
    // Slot ten has index 9. The nine slots before it must have no registration function, since
    // installUiAdapters fills only its own.
    const bool ui = i >= 9;
    if (ui) {
      EXPECT_EQ(slots[i].name, expected[i - 9]);
    }
    EXPECT_EQ(static_cast<bool>(slots[i].reg), ui);
  }
  ILScriptBinderTestAccess::reset();
}

}  // namespace
}  // namespace harbor::scripthost
