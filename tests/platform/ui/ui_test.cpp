/*
 * Checks the UI layer from registering a package to showing its window in a panel. Packages::Add
 * asks a callback for the description and the textures it lists, a package or buildElement() turns
 * JSON into an element tree, and a Panel finds its package by name and puts the window on the
 * screen. A registration lasts as long as its handle, and the package goes with the last one.
 * Element creators, the loader's content callbacks and the screen size are shared by the whole
 * process. Tests that change them therefore put them back at the end, or later tests would run
 * with them.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"
#include "platform/engine/screen.h"
#include "platform/engine/texture.h"
#include "platform/ui/element_factory.h"
#include "platform/ui/package.h"
#include "platform/ui/panel.h"
#include "support/virtual_world.h"

namespace harbor::ui {
namespace {

using engine::JsonNode;

// Text that does not parse fails the test but still yields an empty node, so the caller can go on
// without a null check.
JsonNode json(const std::string& text) {
  auto j = JsonNode::parse(text);
  EXPECT_TRUE(j) << text;
  return j ? *j : JsonNode();
}

// One texture is listed, so registering asks for two resources. The body sits one level down
// inside group, which separates a deep search from a look at direct children.
const char* kDialog = R"({"textures": ["dlg_atlas"], "windows": {"Dialog": {"width": 400, "height": 300, "children": [
  {"type": "text", "name": "title", "text": "Hello"},
  {"type": "button", "name": "ok", "text": "OK", "x": 10, "y": 20},
  {"name": "group", "children": [{"type": "richtext", "name": "body"}]},
  {"type": "list", "name": "list", "item": {"type": "button", "name": "item", "width": 50}},
  {"type": "image", "name": "bar", "fill": "horizontal", "fillAmount": 0.25}]}}})";

// A resource callback over named texts that records what it was asked.
struct Resources {
  std::map<std::string, std::string> texts;
  std::vector<std::string> asked;
  // The returned callback keeps a pointer to this object, so the Resources must outlive its use.
  // Names are noted before the lookup, so misses are recorded too. The method is handed back
  // through the reference parameter and tells the registration what to do with the asset.
  LoadResource loader(DestroyMethod method = DestroyMethod::None) {
    return [this, method](const std::string& name, DestroyMethod& m) -> std::shared_ptr<engine::Asset> {
      asked.push_back(name);
      m = method;
      auto it = texts.find(name);
      if (it == texts.end()) return nullptr;
      return std::make_shared<engine::Asset>(engine::AssetType::Text, name, it->second);
    };
  }
};

TEST(UiPackage, SecondRegistrationSharesTheDocumentAndAsksItsOwnCallback) {
  Resources first, second;
  first.texts = {{"Dlg_fui", kDialog}, {"dlg_atlas", "pixels"}};
  // This text cannot be parsed, so the second registration succeeds only if it takes over the
  // document that is already loaded.
  second.texts = {{"Dlg_fui", "not even json"}, {"dlg_atlas", "pixels"}};
  auto a = Packages::Add("Dlg", first.loader());
  ASSERT_TRUE(a);
  auto b = Packages::Add("Dlg", second.loader());
  ASSERT_TRUE(b) << "the registered document is shared, the second description is not parsed";
  EXPECT_EQ(first.asked, (std::vector<std::string>{"Dlg_fui", "dlg_atlas"}));
  // Sharing the document does not spare the second callback: it is asked for the same names in the
  // same order.
  EXPECT_EQ(second.asked, first.asked);
  EXPECT_EQ(&a->package(), &b->package());
  EXPECT_EQ(Packages::Find("Dlg")->registrations(), 2u);
  // Dropping the first handle must not take the package away from the second; it disappears only
  // with the last one.
  a.reset();
  ASSERT_TRUE(Packages::Find("Dlg"));
  b.reset();
  EXPECT_EQ(Packages::Find("Dlg"), nullptr);
}

TEST(UiPackage, DestroyMethodDecidesWhetherTheRegistrationDestroysItsAssets) {
  for (DestroyMethod method : {DestroyMethod::None, DestroyMethod::Destroy}) {
    SCOPED_TRACE(static_cast<int>(method));
    // The extra reference keeps the object in memory after the registration has gone. What alive()
    // then reports is whether the asset was destroyed, not whether somebody still refers to it.
    std::shared_ptr<engine::Asset> kept;
    LoadResource load = [&](const std::string& name, DestroyMethod& m) {
      m = method;
      auto asset = std::make_shared<engine::Asset>(engine::AssetType::Text, name, name == "D_fui" ? kDialog : "");
      if (name == "D_fui") kept = asset;
      return asset;
    };
    auto reg = Packages::Add("D", load);
    ASSERT_TRUE(reg);
    reg.reset();
    EXPECT_EQ(kept->alive(), method == DestroyMethod::None);
  }
}

TEST(UiPackage, MissingOrBrokenDescriptionFailsWithOneErrorLine) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> texts;
  };
  // The three cases fail at different stages: the callback gives nothing, the text is cut off, and
  // valid JSON lacks its windows.
  for (const Case& c : {Case{"missing", {}}, Case{"not json", {{"P_fui", "{"}}}, Case{"no windows", {{"P_fui", "{}"}}}}) {
    SCOPED_TRACE(c.name);
    // The capture is made afresh for each case, so a count of 1 means one line for this failure
    // and not a total.
    engine::LogCapture log;
    Resources res;
    res.texts = c.texts;
    EXPECT_FALSE(Packages::Add("P", res.loader()));
    EXPECT_EQ(Packages::Find("P"), nullptr);
    EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  }
}

TEST(UiElements, WindowTreeFromItsDescription) {
  Resources res;
  // The texture dlg_atlas is left out, and registering still succeeds: a missing texture does not
  // stop the package, while a missing description does.
  res.texts = {{"Dlg_fui", kDialog}};
  auto reg = Packages::Add("Dlg", res.loader());
  ASSERT_TRUE(reg);
  std::unique_ptr<Container> root = reg->package().createWindow("Dialog");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->width(), 400);
  auto* ok = dynamic_cast<Button*>(root->find("ok"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->title(), "OK");
  EXPECT_EQ(ok->x(), 10);
  EXPECT_EQ(ok->y(), 20);
  EXPECT_TRUE(dynamic_cast<RichText*>(root->find("body"))) << "found below a nested component";
  // child() looks only at direct children, whereas find() also goes down into nested containers.
  EXPECT_EQ(root->child("body"), nullptr);
  auto* bar = dynamic_cast<Image*>(root->find("bar"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->fillable());
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f);
  std::string error;
  // An unknown window gives null, with the name asked for in the error text.
  EXPECT_FALSE(reg->package().createWindow("Nope", &error));
  EXPECT_NE(error.find("Nope"), std::string::npos);
}

TEST(UiElements, UnknownTypeOrDeepNestingDoesNotBuild) {
  std::string error;
  EXPECT_FALSE(buildElement(json(R"({"children": [{"type": "video", "name": "v"}]})"), &error));
  EXPECT_NE(error.find("video"), std::string::npos);
  std::string deep = R"({"name": "leaf"})";
  // Each round wraps the text in one more container, so the leaf ends up 100 levels deep, beyond
  // what the builder accepts.
  for (int i = 0; i < 100; ++i) deep = R"({"children": [)" + deep + "]}";
  EXPECT_FALSE(buildElement(json(deep), &error));
  EXPECT_TRUE(buildElement(json(R"({"children": [{"type": "text"}]})"))) << "the depth is counted afresh";
}

// A button that records the steps of its building.
struct Traced : Button {
  // The list belongs to the test and must outlive the button.
  std::vector<std::string>* steps;
  explicit Traced(std::vector<std::string>* s) : steps(s) {}
  void createDisplayObject() override {
    steps->push_back("display");
    Button::createDisplayObject();
  }
  void constructFromDescription(const JsonNode& d) override {
    steps->push_back("description");
    Button::constructFromDescription(d);
  }
  void constructedFrom(const JsonNode& d) override {
    // The child count shows how far the building has come: "hook star 1" means that the one
    // described child was already in place when the hook ran.
    steps->push_back("hook " + d.get("name").asString() + " " + std::to_string(numChildren()));
    // Lets a description ask for a failure, to see that the exception turns into an error text
    // instead of leaving buildElement().
    if (d.get("fail").asBool()) throw std::runtime_error("hook failed");
  }
};

TEST(UiElements, FactoryCreatorsMakeTheirItemsAndLoaders) {
  std::vector<std::string> steps, urls;
  ElementFactory::setPackageItemExtension("ui://pkg/star", [&](const std::string& url) {
    urls.push_back(url);
    return std::make_unique<Traced>(&steps);
  });
  // A creator that returns nothing, used further down to see that the element and the window
  // around it both fail.
  ElementFactory::setPackageItemExtension("ui://pkg/none", [](const std::string&) { return nullptr; });
  std::string error;
  auto root = buildElement(json(R"({"children": [
      {"name": "star", "type": "button", "resource": "ui://pkg/star", "children": [{"name": "c"}]},
      {"name": "other", "type": "button", "resource": "ui://pkg/other"},
      {"name": "box", "type": "loader"}]})"),
                           &error);
  ASSERT_TRUE(root) << error;
  auto& window = static_cast<Container&>(*root);
  EXPECT_TRUE(dynamic_cast<Traced*>(window.child("star")));
  // No creator is registered for this URL, so the element is an ordinary button, complete with its
  // display object.
  EXPECT_FALSE(dynamic_cast<Traced*>(window.child("other")));
  EXPECT_TRUE(window.child("other")->hasDisplayObject());
  EXPECT_EQ(steps, (std::vector<std::string>{"display", "description", "hook star 1"}));
  EXPECT_EQ(urls, (std::vector<std::string>{"ui://pkg/star"}));

  // Every loader from the loader creator, given no URL.
  ElementFactory::setLoaderExtension([&](const std::string& url) {
    // The URL given to a loader creator is empty, so the entry reads just "loader".
    urls.push_back("loader" + url);
    return std::make_unique<Loader>();
  });
  EXPECT_TRUE(buildElement(json(R"({"type": "loader"})")));
  EXPECT_EQ(urls.back(), "loader");

  // A creator that gives nothing, or a hook that throws, fails the element and its window.
  EXPECT_FALSE(buildElement(json(R"({"children": [{"name": "n", "resource": "ui://pkg/none"}]})"), &error));
  EXPECT_NE(error.find("gave no element"), std::string::npos) << error;
  EXPECT_FALSE(buildElement(json(R"({"name": "s", "resource": "ui://pkg/star", "fail": true})"), &error));
  EXPECT_NE(error.find("hook failed"), std::string::npos) << error;
  EXPECT_TRUE(buildElement(json(R"({"children": [{"type": "text"}]})"))) << "the depth is counted afresh";
  // The creators refer to variables of this test. Left registered, they would be called by later
  // tests after those variables are gone.
  ElementFactory::clear();
  EXPECT_FALSE(dynamic_cast<Traced*>(buildElement(json(R"({"type": "button", "resource": "ui://pkg/star"})")).get()));
}

TEST(UiElements, LoaderFreesWhatItShowedOnANewUrlAndOnDispose) {
  std::vector<std::string> log;
  // The first callback supplies a texture for a URL, and the second takes it back once the loader
  // no longer shows it.
  Loader::setExternalContent(
      {[&](const std::string& url) -> std::shared_ptr<engine::Texture> {
         log.push_back("load " + url);
         if (url == "none") return nullptr;
         return std::make_shared<engine::Texture>(url, engine::Texture::Encode(1, 1), 1, 1);
       },
       [&](const std::shared_ptr<engine::Texture>& t) { log.push_back("free " + t->name()); }});
  auto loader = buildElement(json(R"({"type": "loader", "url": "a"})"));
  auto& l = static_cast<Loader&>(*loader);
  ASSERT_TRUE(l.texture());
  // The old texture is freed before the new URL is loaded. As "none" yields no texture, there is
  // nothing to free later, and the log goes straight on to "load b".
  l.setUrl("none");
  EXPECT_EQ(l.texture(), nullptr);
  l.setUrl("b");
  l.dispose();
  EXPECT_EQ(l.texture(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"load a", "free a", "load none", "load b", "free b"}));
  // Both callbacks write to this test's log, so they must not stay installed after it.
  Loader::setExternalContent({});
}

TEST(UiElements, ControllerChangeReachesEveryChild) {
  struct Follower : Element {
    std::string* seen;
    explicit Follower(std::string* s) : seen(s) {}
    // Adds the name and the index on every call, so "tabs2 " appears once for each child that was
    // told.
    void handleControllerChanged(Controller& c) override { *seen += c.name() + std::to_string(c.selectedIndex()) + " "; }
  };
  std::string seen;
  Container page;
  page.addChild(std::make_unique<Follower>(&seen));
  page.addChild(std::make_unique<Follower>(&seen));
  Controller& tabs = page.addController("tabs");
  // Adding a name that exists returns the controller already there instead of a second one.
  EXPECT_EQ(&page.addController("tabs"), &tabs);
  EXPECT_EQ(page.controller("tabs"), &tabs);
  tabs.setSelectedIndex(2);
  tabs.setSelectedIndex(2);  // no change
  EXPECT_EQ(seen, "tabs2 tabs2 ");
}

TEST(UiElements, HiddenOrDisposedButtonTakesNoClick) {
  auto root = std::make_unique<Container>();
  // The container owns the button from here on; the reference stays good because only the owning
  // pointer moves, not the button.
  auto& button = static_cast<Button&>(root->addChild(std::make_unique<Button>()));
  int clicks = 0;
  button.on(EventType::Click, [&](const Event&) { ++clicks; });
  EXPECT_TRUE(button.click());
  root->setVisible(false);
  EXPECT_FALSE(button.click()) << "an ancestor hides it";
  // The window is shown again first, so that only the disposal can explain the refused click
  // below.
  root->setVisible(true);
  button.dispose();
  EXPECT_FALSE(button.click());
  EXPECT_EQ(clicks, 1);
}

TEST(UiElements, ListItemsComeFromThePoolAndAClickSelects) {
  List list;
  // Every item the list makes is built from this description, hence the width of 50 below.
  list.setItemTemplate(json(R"({"type": "button", "width": 50})"));
  std::vector<int> clicked;
  // The event carries the clicked item as its data, from which the index is worked out.
  list.on(EventType::ClickItem, [&](const Event& e) { clicked.push_back(list.indexOf(e.data)); });
  Button* first = &list.addItemFromPool();
  Button& second = list.addItemFromPool();
  EXPECT_EQ(first->width(), 50);
  EXPECT_TRUE(second.click()) << "pressing the item button clicks the item";
  EXPECT_EQ(list.selectedIndex(), 1);
  // Both items move to the pool, and the selection is cleared because it would point at an item no
  // longer in the list.
  list.removeChildrenToPool();
  EXPECT_EQ(list.numChildren(), 0u);
  EXPECT_EQ(list.poolSize(), 2u);
  EXPECT_EQ(list.selectedIndex(), -1);
  // The two additions use up the two pooled items instead of building new ones, which leaves the
  // pool empty.
  list.addItemFromPool();
  list.addItemFromPool();
  EXPECT_EQ(list.poolSize(), 0u);
  EXPECT_TRUE(list.clickItem(0));
  // An index with no item is refused and raises no event, so clicked holds only 1 and 0.
  EXPECT_FALSE(list.clickItem(5));
  EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
  // An index out of range clears the selection; it is not moved to the nearest item.
  list.setSelectedIndex(7);
  EXPECT_EQ(list.selectedIndex(), -1);
}

TEST(UiElements, ImageFromTextureTakesItsSizeAndInsertsFirst) {
  auto texture = engine::Texture::FromBytes("bg", engine::Texture::Encode(640, 360));
  ASSERT_TRUE(texture);
  Container root;
  root.addChild(std::make_unique<TextField>());
  // Index 0 puts the image in front of the text field that was added earlier, and its size of 640
  // by 360 comes from the texture alone.
  Element& image = root.addChildAt(Image::fromTexture(texture), 0);
  EXPECT_EQ(root.childAt(0), &image);
  EXPECT_EQ(image.width(), 640);
  EXPECT_EQ(image.height(), 360);
  // Seven bytes are not enough for a texture, and the result is null.
  EXPECT_FALSE(engine::Texture::FromBytes("short", "1234567"));
}

TEST(UiPanel, CreateUiFitsTheScreenAndLiveListsBySortingOrder) {
  testing::VirtualWorld world;
  // The size differs from the dialog's 400 by 300, so the width shows whether a panel was fitted
  // to the screen or kept its own size.
  engine::Screen::setSize(1000, 500);
  Resources res;
  res.texts = {{"Dlg_fui", kDialog}};
  auto reg = Packages::Add("Dlg", res.loader());
  auto high = world.createObject("high");
  Panel& top = high->addComponent<Panel>();
  top.packageName = "Dlg";
  top.componentName = "Dialog";
  // This panel is created first but has the higher order, so its last place in Live() can only
  // come from the sorting.
  top.sortingOrder = 10;
  top.fitMode = FitMode::FitSize;
  auto low = world.createObject("low");
  Panel& bottom = low->addComponent<Panel>();
  bottom.packageName = "Dlg";
  bottom.componentName = "Dialog";
  bottom.sortingOrder = 1;
  ASSERT_TRUE(top.createUI());
  ASSERT_TRUE(bottom.createUI());
  EXPECT_EQ(top.ui()->width(), 1000);
  EXPECT_EQ(top.ui()->height(), 500);
  EXPECT_EQ(bottom.ui()->width(), 400);
  EXPECT_EQ(Panel::Live(), (std::vector<Panel*>{&bottom, &top}));
  EXPECT_TRUE(top.findChild<Button>("ok"));
  top.hide();
  EXPECT_FALSE(top.showing());
  top.show();
  EXPECT_TRUE(top.showing());

  // The pointer is fetched before the panel is destroyed, since findChild() on that panel is no
  // option afterwards.
  Button* ok = top.findChild<Button>("ok");
  engine::destroyImmediate(high.get());
  EXPECT_EQ(Panel::Live(), (std::vector<Panel*>{&bottom}));
  EXPECT_FALSE(ok->click()) << "the window of a destroyed panel is disposed";

  engine::LogCapture log;
  Panel& unregistered = low->addComponent<Panel>();
  // No package of this name is registered, so createUI() returns false and logs one error.
  unregistered.packageName = "Other";
  EXPECT_FALSE(unregistered.createUI());
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  engine::Screen::setSize(1280, 720);
}

}  // namespace
}  // namespace harbor::ui
