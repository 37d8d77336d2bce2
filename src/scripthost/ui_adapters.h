#pragma once
// Script classes deriving from the UI package's kinds: ui.GComponent, ui.GLoader, ui.GScrollBar,
// ui.GButton, ui.GProgressBar, ui.EventDispatcher, ui.GComboBox and ui.GLabel. Each adapter's
// Adaptor is the element of one script object: it derives from the kind and forwards the kind's
// overridable operations to the script class's methods, or runs the fallback named below.
//
// Component, button, progress bar and scroll bar: "Dispose" (looked up once, by name only, any
// parameter count; guarded; else the component's dispose, the progress bar's own for the
// progress bar) and the construction hook "ConstructFromXML" (one parameter, the element's
// description as an engine.JsonNode copy; looked up at every call; guarded; else nothing).
// The button, progress bar and scroll bar run the component's own hook before the script's.
// Loader: "Dispose" (else the loader's own, which frees its content through the proxy),
// "LoadExternal" and "FreeExternal" (one parameter, the texture; else nothing), each looked up
// at every call and guarded. Event dispatcher, combo box and label forward nothing.
//
// A script-made element belongs to its script object until a tree takes it: the element
// factory's creators (ui.UIObjectFactory) hand it to the package, which then owns it; the
// element keeps its script object alive from there, and a script's reference to the element
// reads as gone once the tree frees it. A proxy whose script object is gone (domain closed)
// runs its fallbacks. Main thread only: a forwarded call off it raises ScriptError.
//
//   -- script: Star = class('Star', ui.GButton)
//   --         function Star:ConstructFromXML(node) self.icon = self:GetChild('icon') end
//   --         ui.UIObjectFactory.SetPackageItemExtension('ui://Common/Star', function() return Star.new() end)

#include <memory>
#include <type_traits>

#include "platform/script/domain.h"
#include "platform/script/host_object.h"
#include "platform/ui/element.h"
#include "platform/ui/event_dispatcher.h"
#include "scripthost/script_adapters.h"

struct lua_State;

namespace harbor::scripthost {

// The proxy part of every UI adaptor: the text form, and the token by which a script's handle
// to the element learns that the element is gone.
class UiProxy : public TextFormProxy {
 public:
  std::weak_ptr<const void> lifeToken() const { return m_life; }

 private:
  std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};

// The adaptor of the component kinds: Base is ui::Container or one of its kinds.
template <class Base>
class ComponentKindAdaptor : public Base, public UiProxy {
 public:
  void dispose() override;
  void constructedFrom(const engine::JsonNode& description) override;

 private:
  Method disMethod, cfXmlMethod;  // their in-call flags: disCalled, cfXmlCalled
};

class ILGComponentAdapter {
 public:
  class Adaptor final : public ComponentKindAdaptor<ui::Container> {};
  static void Register(script::Domain& domain);
};

class ILGScrollBarAdapter {
 public:
  class Adaptor final : public ComponentKindAdaptor<ui::ScrollBar> {};
  static void Register(script::Domain& domain);
};

class ILGButtonAdapter {
 public:
  class Adaptor final : public ComponentKindAdaptor<ui::Button> {};
  static void Register(script::Domain& domain);
};

class ILGProgressBarAdapter {
 public:
  class Adaptor final : public ComponentKindAdaptor<ui::ProgressBar> {};
  static void Register(script::Domain& domain);
};

class ILGLoaderAdapter {
 public:
  class Adaptor final : public ui::Loader, public UiProxy {
   public:
    void dispose() override;
    void loadExternal() override;
    void freeExternal(const std::shared_ptr<engine::Texture>& texture) override;

   private:
    Method loadExtMethod, freeExtMethod, disMethod;  // in-call flags: loadExtCalled, freeExtCalled, disCalled
  };
  static void Register(script::Domain& domain);
};

class ILFGUIEvtDispatcherAdapter {
 public:
  class Adaptor final : public ui::EventDispatcher, public UiProxy {};
  static void Register(script::Domain& domain);
};

class ILGComboxAdapter {
 public:
  class Adaptor final : public ui::ComboBox, public UiProxy {};
  static void Register(script::Domain& domain);
};

class ILGLabelAdapter {
 public:
  class Adaptor final : public ui::Label, public UiProxy {};
  static void Register(script::Domain& domain);
};

// The base object's 17 overridable operations, each guarded and looked up once, falling back to
// the object's own: "get_filter", "set_filter", "get_blendMode", "set_blendMode" (an integer),
// "HandleControllerChanged", "get_text", "set_text", "get_icon", "set_icon", "Dispose",
// "CreateDisplayObject", "HandlePositionChanged", "HandleSizeChanged", "HandleScaleChanged",
// "HandleGrayedChanged", "HandleAlphaChanged", "ConstructFromResource" (the description).
// Not among the binder's adapters: no script class is backed by it unless registered by hand.
class ILGObjectAdapter {
 public:
  class Adaptor final : public ui::Element, public UiProxy {
   public:
    const std::string& filter() const override;
    void setFilter(std::string filter) override;
    ui::BlendMode blendMode() const override;
    void setBlendMode(ui::BlendMode mode) override;
    void handleControllerChanged(ui::Controller& controller) override;
    const std::string& text() const override;
    void setText(std::string text) override;
    const std::string& icon() const override;
    void setIcon(std::string icon) override;
    void dispose() override;
    void createDisplayObject() override;
    void constructFromDescription(const engine::JsonNode& description) override;

   protected:
    void handlePositionChanged() override;
    void handleSizeChanged() override;
    void handleScaleChanged() override;
    void handleGrayedChanged() override;
    void handleAlphaChanged() override;

   private:
    // The getters are const for the element's callers; forwarding updates the handles.
    mutable Method mGetFilter, mSetFilter, mGetBlendMode, mSetBlendMode, mCtrlChanged, mGetText, mSetText,
        mGetIcon, mSetIcon, mDispose, mCreateDisplay, mPosChanged, mSizeChanged, mScaleChanged, mGrayChanged,
        mAlphaChanged, mFromResource;
    mutable std::string m_filterText, m_text, m_icon;  // what the getters hand out
  };
  static void Register(script::Domain& domain);
};

// Takes the script-made element of the script object at `index` of L out of its script's
// hands: the caller owns it from here and it keeps its script object alive. Throws
// std::runtime_error when the value is not a script-made element that no tree owns yet.
std::unique_ptr<ui::Element> adoptScriptElement(lua_State* L, int index);

// The UI adapters into ILScriptBinder's slots 10 to 17.
void installUiAdapters();

}  // namespace harbor::scripthost
