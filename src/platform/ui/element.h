#pragma once
// The elements of a UI package's windows: a tree of named elements owned by their parent (the
// window root by its panel). Main thread only.
//
// Every element has the common object operations: name, visibility, position, size, pivot
// (optionally used as the anchor: the position then names where the pivot lies), uniform
// scale, alpha, grayed, text, icon, filter, blend mode, user data, dispose. The change
// handlers, the display-object creation and the construction hooks are virtual, so an adapter
// type can derive from any element and forward them. An element is built from its description
// (a JSON object, see buildElement): its display object is made, constructFromDescription
// reads the description (children included), and then the construction hook
// constructedFrom receives the same description (the base's does nothing).
//
// A disposed element stays in memory until its owner goes, reads as disposed, drops its
// listeners, and takes no clicks; so does a button that is hidden (itself or an ancestor).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/json_tree.h"
#include "platform/engine/texture.h"
#include "platform/ui/event_dispatcher.h"

namespace harbor::ui {

class Container;
class Controller;

enum class ElementKind : uint8_t {
  Component, TextField, RichText, Image, Button, List, Loader, ProgressBar, ComboBox, Label, ScrollBar, Object
};

// How an element is blended with what lies behind it when drawn.
enum class BlendMode : uint8_t { Normal, None, Add, Multiply, Screen, Erase, Mask, Off };

class Element : public EventDispatcher {
 public:
  // A plain object, of no kind of its own.
  Element() : Element(ElementKind::Object) {}
  explicit Element(ElementKind kind) : m_kind(kind) {}
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  ~Element() override = default;

  ElementKind kind() const { return m_kind; }
  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  Container* parent() const { return m_parent; }

  bool visible() const { return m_visible; }
  void setVisible(bool visible) { m_visible = visible; }
  // Visible itself and every ancestor visible, and not disposed.
  bool visibleInTree() const;

  float x() const { return m_x; }
  float y() const { return m_y; }
  void setPosition(float x, float y);
  void setX(float x) { setPosition(x, m_y); }
  float width() const { return m_width; }
  float height() const { return m_height; }
  void setSize(float width, float height);
  float pivotX() const { return m_pivotX; }
  float pivotY() const { return m_pivotY; }
  bool pivotAsAnchor() const { return m_pivotAsAnchor; }
  void setPivot(float x, float y, bool asAnchor = false);
  float scale() const { return m_scale; }
  void setScale(float scale);
  float alpha() const { return m_alpha; }
  void setAlpha(float alpha);
  bool grayed() const { return m_grayed; }
  void setGrayed(bool grayed);

  virtual const std::string& text() const { return m_text; }
  virtual void setText(std::string text) { m_text = std::move(text); }
  virtual const std::string& icon() const { return m_icon; }
  virtual void setIcon(std::string icon) { m_icon = std::move(icon); }
  // The filter the element is drawn through, by name ("" for none), and its blend mode.
  // Nothing draws here: both are kept for whoever reads them.
  virtual const std::string& filter() const { return m_filter; }
  virtual void setFilter(std::string filter) { m_filter = std::move(filter); }
  virtual BlendMode blendMode() const { return m_blendMode; }
  virtual void setBlendMode(BlendMode mode) { m_blendMode = mode; }
  // Free data for the element's owner (a list item's key, for example).
  const std::string& data() const { return m_data; }
  void setData(std::string data) { m_data = std::move(data); }

  bool disposed() const { return m_disposed; }
  // Disposes the element and its children: listeners dropped, no more clicks.
  virtual void dispose();

  // Construction hook: called once the element is built from its description, with that
  // description. The base reads the common keys; derived types read their own after it.
  virtual void constructFromDescription(const engine::JsonNode& description);
  // Called once the element is built from its description, children included, with that
  // description: the place for code of the element's own. The base does nothing.
  virtual void constructedFrom(const engine::JsonNode& /*description*/) {}

  // Makes the element's display object; buildElement calls it first. The stand-in draws
  // nothing and keeps only that it was made.
  virtual void createDisplayObject() { m_displayObject = true; }
  bool hasDisplayObject() const { return m_displayObject; }

  // A controller of the parent selected another page (Controller::setSelectedIndex).
  virtual void handleControllerChanged(Controller& /*controller*/) {}

 protected:
  virtual void handlePositionChanged() {}
  virtual void handleSizeChanged() {}
  virtual void handleScaleChanged() {}
  virtual void handleAlphaChanged() {}
  virtual void handleGrayedChanged() {}

 private:
  friend class Container;
  ElementKind m_kind;
  std::string m_name;
  Container* m_parent = nullptr;
  bool m_visible = true;
  float m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  float m_pivotX = 0, m_pivotY = 0;
  bool m_pivotAsAnchor = false;
  float m_scale = 1, m_alpha = 1;
  bool m_grayed = false;
  std::string m_text, m_icon, m_data, m_filter;
  BlendMode m_blendMode = BlendMode::Normal;
  bool m_disposed = false;
  bool m_displayObject = false;
};

// A component's named selection of one of its pages; its children follow it.
class Controller {
 public:
  Controller(Container& owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
  Container& owner() const { return m_owner; }
  const std::string& name() const { return m_name; }
  int selectedIndex() const { return m_selectedIndex; }
  // Another page: every child of the owner, in order, gets handleControllerChanged.
  void setSelectedIndex(int index);

 private:
  Container& m_owner;
  std::string m_name;
  int m_selectedIndex = 0;
};

// An element with ordered children (a plain component, and the base of the composite kinds).
class Container : public Element {
 public:
  explicit Container(ElementKind kind = ElementKind::Component) : Element(kind) {}

  size_t numChildren() const { return m_children.size(); }
  Element* childAt(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
  // The first child of that name, or null.
  Element* child(const std::string& name) const;
  // The first element of that name below this one, depth first (children before their own
  // children), or null.
  Element* find(const std::string& name) const;
  Element& addChild(std::unique_ptr<Element> child) { return addChildAt(std::move(child), m_children.size()); }
  // Index past the end appends; 0 puts the child first (behind its siblings).
  Element& addChildAt(std::unique_ptr<Element> child, size_t index);
  // Takes the child out of this container and hands it back.
  std::unique_ptr<Element> removeChild(Element* child);
  int indexOf(const Element* child) const;

  // Controllers by name; adding one of a name that exists gives the existing one.
  Controller& addController(const std::string& name);
  Controller* controller(const std::string& name) const;

  void dispose() override;
  void constructFromDescription(const engine::JsonNode& description) override;

 private:
  std::vector<std::unique_ptr<Element>> m_children;
  std::vector<std::unique_ptr<Controller>> m_controllers;
};

class TextField : public Element {
 public:
  explicit TextField(ElementKind kind = ElementKind::TextField) : Element(kind) {}
};

// Text with markup; the markup is kept as it stands.
class RichText : public TextField {
 public:
  RichText() : TextField(ElementKind::RichText) {}
};

class Image : public Element {
 public:
  Image() : Element(ElementKind::Image) {}
  // An image of the texture's size showing it.
  static std::unique_ptr<Image> fromTexture(std::shared_ptr<engine::Texture> texture);

  // A fillable image shows the first fillAmount (0..1) of itself, as a progress bar does.
  bool fillable() const { return m_fillable; }
  float fillAmount() const { return m_fillAmount; }
  void setFillAmount(float amount);
  const std::shared_ptr<engine::Texture>& texture() const { return m_texture; }

  void constructFromDescription(const engine::JsonNode& description) override;

 private:
  bool m_fillable = false;
  float m_fillAmount = 1;
  std::shared_ptr<engine::Texture> m_texture;
};

// A button; its title is its text. click() is what a press does.
class Button : public Container {
 public:
  explicit Button(ElementKind kind = ElementKind::Button) : Container(kind) {}
  const std::string& title() const { return text(); }
  void setTitle(std::string title) { setText(std::move(title)); }
  // Dispatches Click; false, doing nothing, when the button is disposed or not visible.
  bool click();
};

// A list of item buttons made from the item template, reusing items from its pool. A click on
// an item selects it, then dispatches ClickItem with the item.
class List : public Container {
 public:
  List() : Container(ElementKind::List) {}

  const engine::JsonNode& itemTemplate() const { return m_itemTemplate; }
  void setItemTemplate(engine::JsonNode description) { m_itemTemplate = std::move(description); }
  // A pooled item (or a new one from the template) added as the last child.
  Button& addItemFromPool();
  // Every child back to the pool; the selection is cleared.
  void removeChildrenToPool();
  size_t poolSize() const { return m_pool.size(); }

  // -1 when nothing is selected.
  int selectedIndex() const { return m_selectedIndex; }
  void setSelectedIndex(int index);
  // What a click on the item at `index` does; false when the list or the item cannot be clicked.
  bool clickItem(size_t index);

  void constructFromDescription(const engine::JsonNode& description) override;

 private:
  engine::JsonNode m_itemTemplate;
  std::vector<std::unique_ptr<Element>> m_pool;
  int m_selectedIndex = -1;
};

// Where loaders get external content: the texture of a URL (null when there is none), and
// what to do with one a loader no longer shows.
struct ExternalContent {
  std::function<std::shared_ptr<engine::Texture>(const std::string& url)> load;
  std::function<void(const std::shared_ptr<engine::Texture>& texture)> release;
};

// Shows external content named by its URL. A new URL frees what the loader showed and loads
// the new content; dispose frees it too. Loading and freeing are overridable: the base loads
// through the process's ExternalContent (setExternalContent) and hands freed textures back to
// it; an override that loads a texture of its own shows it with setExternalTexture.
class Loader : public Element {
 public:
  Loader() : Element(ElementKind::Loader) {}
  const std::string& url() const { return m_url; }
  void setUrl(std::string url);
  // The external texture shown, or null.
  const std::shared_ptr<engine::Texture>& texture() const { return m_texture; }
  void setExternalTexture(std::shared_ptr<engine::Texture> texture) { m_texture = std::move(texture); }
  virtual void loadExternal();
  virtual void freeExternal(const std::shared_ptr<engine::Texture>& texture);
  void dispose() override;
  void constructFromDescription(const engine::JsonNode& description) override;

  // Main thread; an empty one loads nothing.
  static void setExternalContent(ExternalContent content);

 private:
  // Frees the texture shown, if any.
  void clearContent();
  std::string m_url;
  std::shared_ptr<engine::Texture> m_texture;
};

class ProgressBar : public Container {
 public:
  ProgressBar() : Container(ElementKind::ProgressBar) {}
  double value() const { return m_value; }
  double max() const { return m_max; }
  void setValue(double value) { m_value = value; }
  void setMax(double max) { m_max = max; }
  void constructFromDescription(const engine::JsonNode& description) override;

 private:
  double m_value = 0, m_max = 100;
};

class ComboBox : public Container {
 public:
  ComboBox() : Container(ElementKind::ComboBox) {}
  const std::vector<std::string>& items() const { return m_items; }
  void setItems(std::vector<std::string> items) { m_items = std::move(items); }
  int selectedIndex() const { return m_selectedIndex; }
  // Dispatches Changed when the index changes.
  void setSelectedIndex(int index);
  void constructFromDescription(const engine::JsonNode& description) override;

 private:
  std::vector<std::string> m_items;
  int m_selectedIndex = -1;
};

// A title and an icon (the common text and icon).
class Label : public Container {
 public:
  Label() : Container(ElementKind::Label) {}
};

class ScrollBar : public Container {
 public:
  ScrollBar() : Container(ElementKind::ScrollBar) {}
  float scrollPercent() const { return m_percent; }
  void setScrollPercent(float percent);

 private:
  float m_percent = 0;
};

// The element a description names by its "type" ("component", "text", "richtext", "image",
// "button", "list", "loader", "progressbar", "combobox", "label", "scrollbar"), built with its
// children and given its description. Null, with *error set, for an unknown type or a tree
// nested too deeply.
//
// When the element factory (element_factory.h) has a creator for the description, the element
// is the creator's; an exception from a creator or from an element's construction fails the
// element with its text as the error.
//
// Description keys: "type", "resource" (the URL of the package item it is made from), "name", "visible", "x", "y", "width", "height", "pivotX", "pivotY",
// "pivotAsAnchor", "scale", "alpha", "grayed", "text" (a button's title), "icon", "children";
// image: "fill" ("none" or "horizontal"), "fillAmount"; list: "item" (the item's description,
// a button by default); loader: "url"; progress bar: "value", "max"; combo box: "items",
// "selectedIndex".
std::unique_ptr<Element> buildElement(const engine::JsonNode& description, std::string* error = nullptr);

}  // namespace harbor::ui
