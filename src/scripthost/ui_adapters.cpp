#include "scripthost/ui_adapters.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <lua.hpp>

#include "platform/engine/texture.h"
#include "platform/script/binding.h"
#include "platform/script/script_error.h"
#include "platform/script/stack.h"
#include "scripthost/il_script_binder.h"
#include "scripthost/platform_bindings.h"

namespace harbor::scripthost {

// --- component kinds ---

template <class Base>
void ComponentKindAdaptor<Base>::dispose() {
  requireMainThread("Dispose");
  forward<void>(disMethod, "Dispose", kAnyCount, [this] {
    if constexpr (std::is_same_v<Base, ui::ProgressBar>) {
      Base::dispose();
    } else {
      ui::Container::dispose();
    }
  });
}

template <class Base>
void ComponentKindAdaptor<Base>::constructedFrom(const engine::JsonNode& description) {
  requireMainThread("ConstructFromXML");
  forget(cfXmlMethod);
  if (!UiProxy::find(cfXmlMethod, "ConstructFromXML", 1) || cfXmlMethod.called || !scriptPresent()) return;
  if constexpr (!std::is_same_v<Base, ui::Container>) ui::Container::constructedFrom(description);
  forward<void>(cfXmlMethod, "ConstructFromXML", 1, [] {}, engine::JsonNode(description));
}

template class ComponentKindAdaptor<ui::Container>;
template class ComponentKindAdaptor<ui::ScrollBar>;
template class ComponentKindAdaptor<ui::Button>;
template class ComponentKindAdaptor<ui::ProgressBar>;

// --- loader ---

using LoaderAdaptor = ILGLoaderAdapter::Adaptor;

void LoaderAdaptor::dispose() {
  requireMainThread("Dispose");
  forget(disMethod);
  // The loader's own dispose frees its content through freeExternal, so through this proxy.
  forward<void>(disMethod, "Dispose", 0, [this] { ui::Loader::dispose(); });
}

void LoaderAdaptor::loadExternal() {
  requireMainThread("LoadExternal");
  forget(loadExtMethod);
  forward<void>(loadExtMethod, "LoadExternal", 0, [] {});
}

void LoaderAdaptor::freeExternal(const std::shared_ptr<engine::Texture>& texture) {
  requireMainThread("FreeExternal");
  forget(freeExtMethod);
  forward<void>(freeExtMethod, "FreeExternal", 1, [] {}, texture);
}

// --- base object ---

using ObjectAdaptor = ILGObjectAdapter::Adaptor;

const std::string& ObjectAdaptor::filter() const {
  auto& self = const_cast<ObjectAdaptor&>(*this);
  self.requireMainThread("get_filter");
  m_filterText = self.forward<std::string>(mGetFilter, "get_filter", 0,
                                           [this]() -> std::string { return ui::Element::filter(); });
  return m_filterText;
}

void ObjectAdaptor::setFilter(std::string filter) {
  requireMainThread("set_filter");
  forward<void>(mSetFilter, "set_filter", 1, [&] { ui::Element::setFilter(filter); }, filter);
}

ui::BlendMode ObjectAdaptor::blendMode() const {
  auto& self = const_cast<ObjectAdaptor&>(*this);
  self.requireMainThread("get_blendMode");
  const int mode = self.forward<int>(mGetBlendMode, "get_blendMode", 0,
                                     [this] { return static_cast<int>(ui::Element::blendMode()); });
  if (mode < 0 || mode > static_cast<int>(ui::BlendMode::Off))
    throw script::ScriptError("Failed to call script method 'get_blendMode': no blend mode " + std::to_string(mode) + ".");
  return static_cast<ui::BlendMode>(mode);
}

void ObjectAdaptor::setBlendMode(ui::BlendMode mode) {
  requireMainThread("set_blendMode");
  forward<void>(mSetBlendMode, "set_blendMode", 1, [&] { ui::Element::setBlendMode(mode); }, static_cast<int>(mode));
}

void ObjectAdaptor::handleControllerChanged(ui::Controller& controller) {
  requireMainThread("HandleControllerChanged");
  forward<void>(mCtrlChanged, "HandleControllerChanged", 1, [&] { ui::Element::handleControllerChanged(controller); },
                controller);
}

const std::string& ObjectAdaptor::text() const {
  auto& self = const_cast<ObjectAdaptor&>(*this);
  self.requireMainThread("get_text");
  m_text = self.forward<std::string>(mGetText, "get_text", 0, [this]() -> std::string { return ui::Element::text(); });
  return m_text;
}

void ObjectAdaptor::setText(std::string text) {
  requireMainThread("set_text");
  forward<void>(mSetText, "set_text", 1, [&] { ui::Element::setText(text); }, text);
}

const std::string& ObjectAdaptor::icon() const {
  auto& self = const_cast<ObjectAdaptor&>(*this);
  self.requireMainThread("get_icon");
  m_icon = self.forward<std::string>(mGetIcon, "get_icon", 0, [this]() -> std::string { return ui::Element::icon(); });
  return m_icon;
}

void ObjectAdaptor::setIcon(std::string icon) {
  requireMainThread("set_icon");
  forward<void>(mSetIcon, "set_icon", 1, [&] { ui::Element::setIcon(icon); }, icon);
}

void ObjectAdaptor::dispose() {
  requireMainThread("Dispose");
  forward<void>(mDispose, "Dispose", 0, [this] { ui::Element::dispose(); });
}

void ObjectAdaptor::createDisplayObject() {
  requireMainThread("CreateDisplayObject");
  forward<void>(mCreateDisplay, "CreateDisplayObject", 0, [this] { ui::Element::createDisplayObject(); });
}

void ObjectAdaptor::handlePositionChanged() {
  requireMainThread("HandlePositionChanged");
  forward<void>(mPosChanged, "HandlePositionChanged", 0, [this] { ui::Element::handlePositionChanged(); });
}

void ObjectAdaptor::handleSizeChanged() {
  requireMainThread("HandleSizeChanged");
  forward<void>(mSizeChanged, "HandleSizeChanged", 0, [this] { ui::Element::handleSizeChanged(); });
}

void ObjectAdaptor::handleScaleChanged() {
  requireMainThread("HandleScaleChanged");
  forward<void>(mScaleChanged, "HandleScaleChanged", 0, [this] { ui::Element::handleScaleChanged(); });
}

void ObjectAdaptor::handleGrayedChanged() {
  requireMainThread("HandleGrayedChanged");
  forward<void>(mGrayChanged, "HandleGrayedChanged", 0, [this] { ui::Element::handleGrayedChanged(); });
}

void ObjectAdaptor::handleAlphaChanged() {
  requireMainThread("HandleAlphaChanged");
  forward<void>(mAlphaChanged, "HandleAlphaChanged", 0, [this] { ui::Element::handleAlphaChanged(); });
}

void ObjectAdaptor::constructFromDescription(const engine::JsonNode& description) {
  requireMainThread("ConstructFromResource");
  forward<void>(mFromResource, "ConstructFromResource", 1,
                [&] { ui::Element::constructFromDescription(description); }, engine::JsonNode(description));
}

// --- registration and ownership ---

namespace {

// The host box of a script-made element: it owns the element until a tree takes it, then
// follows it weakly, reading as gone once the tree frees it.
class ElementOwnerBox {
 public:
  virtual ~ElementOwnerBox() = default;
  // The element, now the caller's; null when a tree has it already.
  virtual std::unique_ptr<ui::Element> release() = 0;
};

template <class Base>
class ScriptElementBox final : public script::HostBox, public ElementOwnerBox {
 public:
  ScriptElementBox(std::unique_ptr<Base> element, std::weak_ptr<const void> life)
      : HostBox(&script::typeOf<Base>()), m_owned(std::move(element)), m_raw(m_owned.get()), m_life(std::move(life)) {}
  void* get() const override { return m_owned || !m_life.expired() ? m_raw : nullptr; }
  std::unique_ptr<ui::Element> release() override { return std::unique_ptr<ui::Element>(m_owned.release()); }

 private:
  std::unique_ptr<Base> m_owned;
  Base* m_raw;
  std::weak_ptr<const void> m_life;
};

// Registers Proxy as the element through which script classes derive from Base: owned by its
// script object (see ScriptElementBox) until adopted.
template <class Base, class Proxy>
void registerElementAdapter(script::Domain& domain) {
  domain.registerAdapter(&script::typeOf<Base>(), [](lua_State* L, int object) {
    auto proxy = std::make_unique<Proxy>();
    proxy->link(L, object, script::Ownership::Script);
    std::weak_ptr<const void> life = proxy->lifeToken();
    script::stack_detail::pushBox<ScriptElementBox<Base>>(L, &script::typeOf<Base>(), std::unique_ptr<Base>(std::move(proxy)),
                                                          std::move(life));
  });
}

}  // namespace

std::unique_ptr<ui::Element> adoptScriptElement(lua_State* L, int index) {
  index = lua_absindex(L, index);
  auto* owner = dynamic_cast<ElementOwnerBox*>(lua_istable(L, index) ? script::stack_detail::toBox(L, index) : nullptr);
  if (!owner) throw std::runtime_error("a script UI object expected");
  std::unique_ptr<ui::Element> element = owner->release();
  if (!element) throw std::runtime_error("the script UI object belongs to a tree already");
  // From here the element keeps its script object alive.
  dynamic_cast<script::ScriptInstance&>(*element).link(L, index, script::Ownership::Engine);
  return element;
}

void ILGComponentAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::Container, Adaptor>(domain);
}

void ILGLoaderAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  // FreeExternal's argument.
  script::bindClass<engine::Asset>(domain, "engine.Asset");
  script::bindClass<engine::Texture, engine::Asset>(domain, "engine.Texture")
      .property("width", [](const engine::Texture& t) { return t.width(); })
      .property("height", [](const engine::Texture& t) { return t.height(); });
  registerElementAdapter<ui::Loader, Adaptor>(domain);
}

void ILGScrollBarAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::ScrollBar, Adaptor>(domain);
}

void ILGButtonAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::Button, Adaptor>(domain);
}

void ILGProgressBarAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::ProgressBar, Adaptor>(domain);
}

void ILFGUIEvtDispatcherAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  // Not an element: no tree takes it, its script object owns it.
  script::registerAdapter<ui::EventDispatcher, Adaptor>(domain);
}

void ILGComboxAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::ComboBox, Adaptor>(domain);
}

void ILGLabelAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::Label, Adaptor>(domain);
}

void ILGObjectAdapter::Register(script::Domain& domain) {
  declareUiClasses(domain);
  registerElementAdapter<ui::Element, Adaptor>(domain);
}

void installUiAdapters() {
  ILScriptBinder::SetAdapter("ILGComponentAdapter", &ILGComponentAdapter::Register);
  ILScriptBinder::SetAdapter("ILGLoaderAdapter", &ILGLoaderAdapter::Register);
  ILScriptBinder::SetAdapter("ILGScrollBarAdapter", &ILGScrollBarAdapter::Register);
  ILScriptBinder::SetAdapter("ILGButtonAdapter", &ILGButtonAdapter::Register);
  ILScriptBinder::SetAdapter("ILGProgressBarAdapter", &ILGProgressBarAdapter::Register);
  ILScriptBinder::SetAdapter("ILFGUIEvtDispatcherAdapter", &ILFGUIEvtDispatcherAdapter::Register);
  ILScriptBinder::SetAdapter("ILGComboxAdapter", &ILGComboxAdapter::Register);
  ILScriptBinder::SetAdapter("ILGLabelAdapter", &ILGLabelAdapter::Register);
}

}  // namespace harbor::scripthost
