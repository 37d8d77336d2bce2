#include "scripthost/platform_bindings.h"

#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/script/binding.h"
#include "platform/ui/element.h"
#include "platform/ui/element_factory.h"
#include "platform/ui/event_dispatcher.h"
#include "scripthost/host_callbacks.h"
#include "scripthost/ui_adapters.h"

namespace harbor::scripthost {
namespace {

// An element handed to scripts as its own kind (a button as ui.GButton), whatever the static type.
struct AnyElement {
  ui::Element* element;
};

}  // namespace
}  // namespace harbor::scripthost

namespace harbor::script {

template <>
struct Stack<scripthost::AnyElement> {
  static constexpr bool kObject = false;
  static const char* expected() { return "UI object"; }
  static void push(lua_State* L, const scripthost::AnyElement& any) {
    ui::Element* e = any.element;
    if (!e) return lua_pushnil(L);
    switch (e->kind()) {
      case ui::ElementKind::Component: return script::push(L, static_cast<ui::Container*>(e));
      case ui::ElementKind::TextField: return script::push(L, static_cast<ui::TextField*>(e));
      case ui::ElementKind::RichText: return script::push(L, static_cast<ui::RichText*>(e));
      case ui::ElementKind::Image: return script::push(L, static_cast<ui::Image*>(e));
      case ui::ElementKind::Button: return script::push(L, static_cast<ui::Button*>(e));
      case ui::ElementKind::List: return script::push(L, static_cast<ui::List*>(e));
      case ui::ElementKind::Loader: return script::push(L, static_cast<ui::Loader*>(e));
      case ui::ElementKind::ProgressBar: return script::push(L, static_cast<ui::ProgressBar*>(e));
      case ui::ElementKind::ComboBox: return script::push(L, static_cast<ui::ComboBox*>(e));
      case ui::ElementKind::Label: return script::push(L, static_cast<ui::Label*>(e));
      case ui::ElementKind::ScrollBar: return script::push(L, static_cast<ui::ScrollBar*>(e));
      case ui::ElementKind::Object: break;
    }
    script::push(L, e);
  }
};

}  // namespace harbor::script

namespace harbor::scripthost {
namespace {

using script::bindClass;

ui::EventType eventType(int type) {
  if (type < 0 || type > static_cast<int>(ui::EventType::Changed))
    throw std::invalid_argument("unknown UI event type " + std::to_string(type));
  return static_cast<ui::EventType>(type);
}

// A listener from either converted callback form: with the event context, or without arguments.
uint64_t listen(ui::EventDispatcher& element, ui::EventType type, EventCallback1 callback) {
  if (!callback) return 0;
  return element.on(type, [callback](const ui::Event& event) { callback(event); });
}
uint64_t listen0(ui::EventDispatcher& element, ui::EventType type, EventCallback0 callback) {
  if (!callback) return 0;
  return element.on(type, [callback](const ui::Event&) { callback(); });
}

// A factory creator from a converted script creator: the element of the script object it gives.
template <class Creator>
ui::ElementCreator elementCreator(Creator creator) {
  if (!creator) return {};
  return [creator](const std::string& url) -> std::unique_ptr<ui::Element> {
    script::LuaRef made;
    if constexpr (std::is_invocable_v<Creator, std::string>) {
      made = creator(url);
    } else {
      made = creator();
    }
    lua_State* L = made.state();
    if (!L) return nullptr;
    made.push(L);
    struct Pop {
      lua_State* L;
      ~Pop() { lua_pop(L, 1); }
    } pop{L};
    if (lua_isnil(L, -1)) return nullptr;
    return adoptScriptElement(L, -1);
  };
}

void bindFactory(script::Domain& domain) {
  bindClass<ui::ElementFactory>(domain, "ui.UIObjectFactory")
      .staticMethod("SetPackageItemExtension",
                    [](std::string url, ComponentCreator creator) {
                      ui::ElementFactory::setPackageItemExtension(url, elementCreator(std::move(creator)));
                    },
                    {"url", "creator"})
      .staticMethod("SetLoaderExtension",
                    [](LoaderCreator creator) { ui::ElementFactory::setLoaderExtension(elementCreator(std::move(creator))); },
                    {"creator"});
}

void bindElements(script::Domain& domain) {
  declareUiClasses(domain);
  bindClass<ui::Controller>(domain, "ui.Controller")
      .property("name", [](const ui::Controller& c) { return c.name(); })
      .property("selectedIndex", [](const ui::Controller& c) { return c.selectedIndex(); },
                [](ui::Controller& c, int index) { c.setSelectedIndex(index); });
  // A copy: a script may keep the context past the dispatch.
  script::bindValue<ui::Event>(domain, "ui.EventContext")
      .property("type", [](const ui::Event& e) { return static_cast<int>(e.type); })
      .property("sender", [](const ui::Event& e) { return AnyElement{e.sender}; })
      .property("data", [](const ui::Event& e) { return AnyElement{e.data}; });

  // Listeners: the id removes them again.
  bindClass<ui::EventDispatcher>(domain, "ui.EventDispatcher")
      .method("On", [](ui::EventDispatcher& d, int type, EventCallback1 cb) { return listen(d, eventType(type), std::move(cb)); },
              {"type", "callback"})
      .method("On", [](ui::EventDispatcher& d, int type, EventCallback0 cb) { return listen0(d, eventType(type), std::move(cb)); },
              {"type", "callback"})
      .method("Off", [](ui::EventDispatcher& d, std::uint64_t id) { d.off(id); }, {"id"});
  bindClass<ui::Element, ui::EventDispatcher>(domain, "ui.GObject")
      .property("name", [](const ui::Element& e) { return e.name(); },
                [](ui::Element& e, std::string name) { e.setName(std::move(name)); })
      .property("parent", [](const ui::Element& e) { return AnyElement{e.parent()}; })
      .property("visible", [](const ui::Element& e) { return e.visible(); },
                [](ui::Element& e, bool visible) { e.setVisible(visible); })
      .property("x", [](const ui::Element& e) { return e.x(); }, [](ui::Element& e, float x) { e.setX(x); })
      .property("y", [](const ui::Element& e) { return e.y(); }, [](ui::Element& e, float y) { e.setPosition(e.x(), y); })
      .property("width", [](const ui::Element& e) { return e.width(); })
      .property("height", [](const ui::Element& e) { return e.height(); })
      .property("scale", [](const ui::Element& e) { return e.scale(); }, [](ui::Element& e, float s) { e.setScale(s); })
      .property("alpha", [](const ui::Element& e) { return e.alpha(); }, [](ui::Element& e, float a) { e.setAlpha(a); })
      .property("grayed", [](const ui::Element& e) { return e.grayed(); },
                [](ui::Element& e, bool grayed) { e.setGrayed(grayed); })
      .property("text", [](const ui::Element& e) { return e.text(); },
                [](ui::Element& e, std::string text) { e.setText(std::move(text)); })
      .property("icon", [](const ui::Element& e) { return e.icon(); },
                [](ui::Element& e, std::string icon) { e.setIcon(std::move(icon)); })
      .property("data", [](const ui::Element& e) { return e.data(); },
                [](ui::Element& e, std::string data) { e.setData(std::move(data)); })
      .property("isDisposed", [](const ui::Element& e) { return e.disposed(); })
      .method("SetPosition", [](ui::Element& e, float x, float y) { e.setPosition(x, y); }, {"x", "y"})
      .method("SetSize", [](ui::Element& e, float w, float h) { e.setSize(w, h); }, {"width", "height"})
      .method("SetPivot",
              [](ui::Element& e, float x, float y, std::optional<bool> asAnchor) { e.setPivot(x, y, asAnchor.value_or(false)); },
              {"x", "y", "asAnchor"})
      .method("Dispose", [](ui::Element& e) { e.dispose(); })
      .method("onClick", [](ui::Element& e, EventCallback1 cb) { return listen(e, ui::EventType::Click, std::move(cb)); },
              {"callback"})
      .method("onClick", [](ui::Element& e, EventCallback0 cb) { return listen0(e, ui::EventType::Click, std::move(cb)); },
              {"callback"});

  bindClass<ui::Container, ui::Element>(domain, "ui.GComponent")
      .property("numChildren", [](const ui::Container& c) { return static_cast<int>(c.numChildren()); })
      .method("GetChildAt", [](const ui::Container& c, int index) {
        return AnyElement{index < 0 ? nullptr : c.childAt(static_cast<size_t>(index))};
      }, {"index"})
      .method("GetChild", [](const ui::Container& c, std::string name) { return AnyElement{c.child(name)}; }, {"name"})
      .method("Find", [](const ui::Container& c, std::string name) { return AnyElement{c.find(name)}; }, {"name"})
      .method("GetChildIndex", [](const ui::Container& c, const ui::Element* child) { return c.indexOf(child); },
              {"child"})
      .method("GetController", [](const ui::Container& c, std::string name) { return c.controller(name); }, {"name"})
      .method("AddController", [](ui::Container& c, std::string name) { return &c.addController(name); }, {"name"});
  bindClass<ui::TextField, ui::Element>(domain, "ui.GTextField");
  bindClass<ui::RichText, ui::TextField>(domain, "ui.GRichTextField");
  bindClass<ui::Image, ui::Element>(domain, "ui.GImage")
      .property("fillAmount", [](const ui::Image& i) { return i.fillAmount(); },
                [](ui::Image& i, float amount) { i.setFillAmount(amount); });
  bindClass<ui::Button, ui::Container>(domain, "ui.GButton")
      .property("title", [](const ui::Button& b) { return b.title(); },
                [](ui::Button& b, std::string title) { b.setTitle(std::move(title)); })
      .method("FireClick", [](ui::Button& b) { return b.click(); });
  bindClass<ui::List, ui::Container>(domain, "ui.GList")
      .property("selectedIndex", [](const ui::List& l) { return l.selectedIndex(); },
                [](ui::List& l, int index) { l.setSelectedIndex(index); })
      .method("AddItemFromPool", [](ui::List& l) { return AnyElement{&l.addItemFromPool()}; })
      .method("RemoveChildrenToPool", &ui::List::removeChildrenToPool)
      .method("ClickItem", [](ui::List& l, int index) { return index >= 0 && l.clickItem(static_cast<size_t>(index)); },
              {"index"});
  bindClass<ui::Loader, ui::Element>(domain, "ui.GLoader")
      .property("url", [](const ui::Loader& l) { return l.url(); }, [](ui::Loader& l, std::string url) { l.setUrl(std::move(url)); });
  bindClass<ui::ProgressBar, ui::Container>(domain, "ui.GProgressBar")
      .property("value", [](const ui::ProgressBar& p) { return p.value(); }, [](ui::ProgressBar& p, double v) { p.setValue(v); })
      .property("max", [](const ui::ProgressBar& p) { return p.max(); }, [](ui::ProgressBar& p, double v) { p.setMax(v); });
  bindClass<ui::ComboBox, ui::Container>(domain, "ui.GComboBox")
      .property("items", [](const ui::ComboBox& c) { return c.items(); },
                [](ui::ComboBox& c, std::vector<std::string> items) { c.setItems(std::move(items)); })
      .property("selectedIndex", [](const ui::ComboBox& c) { return c.selectedIndex(); },
                [](ui::ComboBox& c, int index) { c.setSelectedIndex(index); });
  bindClass<ui::Label, ui::Container>(domain, "ui.GLabel");
  bindClass<ui::ScrollBar, ui::Container>(domain, "ui.GScrollBar")
      .property("scrollPercent", [](const ui::ScrollBar& s) { return s.scrollPercent(); },
                [](ui::ScrollBar& s, float p) { s.setScrollPercent(p); });
}

void bindEventTypes(script::Domain& domain) {
  lua_State* L = domain.state();
  domain.pushNamespace("ui");
  lua_createtable(L, 0, 3);
  const std::pair<const char*, ui::EventType> types[] = {
      {"Click", ui::EventType::Click}, {"ClickItem", ui::EventType::ClickItem}, {"Changed", ui::EventType::Changed}};
  for (const auto& [name, type] : types) {
    lua_pushinteger(L, static_cast<int>(type));
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "EventType");
  lua_pop(L, 1);
}

}  // namespace

void declareUiClasses(script::Domain& domain) {
  bindClass<ui::EventDispatcher>(domain, "ui.EventDispatcher");
  bindClass<ui::Element, ui::EventDispatcher>(domain, "ui.GObject");
  bindClass<ui::Container, ui::Element>(domain, "ui.GComponent");
  bindClass<ui::TextField, ui::Element>(domain, "ui.GTextField");
  bindClass<ui::RichText, ui::TextField>(domain, "ui.GRichTextField");
  bindClass<ui::Image, ui::Element>(domain, "ui.GImage");
  bindClass<ui::Button, ui::Container>(domain, "ui.GButton");
  bindClass<ui::List, ui::Container>(domain, "ui.GList");
  bindClass<ui::Loader, ui::Element>(domain, "ui.GLoader");
  bindClass<ui::ProgressBar, ui::Container>(domain, "ui.GProgressBar");
  bindClass<ui::ComboBox, ui::Container>(domain, "ui.GComboBox");
  bindClass<ui::Label, ui::Container>(domain, "ui.GLabel");
  bindClass<ui::ScrollBar, ui::Container>(domain, "ui.GScrollBar");
}

void bindUi(script::Domain& domain) {
  bindElements(domain);
  bindFactory(domain);
  bindEventTypes(domain);
}

}  // namespace harbor::scripthost
