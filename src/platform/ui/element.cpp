/*
 * Builds trees of UI elements from JSON descriptions and carries out their state changes, clicks
 * and content loading. buildElement takes an element from the factory or, failing that, from
 * makeOfType, then runs its construction hooks; a container's hook calls buildElement again for
 * each child, so the two recurse through the tree. The static BuildContext carries the depth and
 * the first child error across that recursion. Setters store the new value before calling a change
 * handler or dispatching an event, so the code they reach reads the new state.
 */
#include "platform/ui/element.h"

#include <algorithm>
#include <exception>

#include "platform/ui/element_factory.h"

namespace harbor::ui {

namespace {

// The outermost element is built at depth 0, so 64 levels are built and a 65th is refused.
constexpr int kMaxDepth = 64;

// The element tree being built (main thread only): its depth, and the first error met below it.
struct BuildContext {
  int depth = 0;
  std::string error;
};
BuildContext& context() {
  static BuildContext c;
  return c;
}

float number(const engine::JsonNode& d, std::string_view key, float fallback) {
  const engine::JsonNode* n = d.find(key);
  return n && n->isScalar() ? n->asFloat() : fallback;
}

bool flag(const engine::JsonNode& d, std::string_view key, bool fallback) {
  const engine::JsonNode* n = d.find(key);
  return n && n->isScalar() ? n->asBool() : fallback;
}

std::unique_ptr<Element> makeOfType(const std::string& type) {
  if (type == "component") return std::make_unique<Container>();
  if (type == "text") return std::make_unique<TextField>();
  if (type == "richtext") return std::make_unique<RichText>();
  if (type == "image") return std::make_unique<Image>();
  if (type == "button") return std::make_unique<Button>();
  if (type == "list") return std::make_unique<List>();
  if (type == "loader") return std::make_unique<Loader>();
  if (type == "progressbar") return std::make_unique<ProgressBar>();
  if (type == "combobox") return std::make_unique<ComboBox>();
  if (type == "label") return std::make_unique<Label>();
  if (type == "scrollbar") return std::make_unique<ScrollBar>();
  return nullptr;
}

}  // namespace

// --- Element -------------------------------------------------------------------------------

bool Element::visibleInTree() const {
  for (const Element* e = this; e; e = e->m_parent)
    if (!e->m_visible || e->m_disposed) return false;
  return true;
}

// Equal values return early, so the handler runs for real changes only; the size, scale, alpha and
// grayed setters do likewise.
void Element::setPosition(float x, float y) {
  if (x == m_x && y == m_y) return;
  m_x = x;
  m_y = y;
  handlePositionChanged();
}

void Element::setSize(float width, float height) {
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  handleSizeChanged();
}

void Element::setPivot(float x, float y, bool asAnchor) {
  m_pivotX = x;
  m_pivotY = y;
  m_pivotAsAnchor = asAnchor;
}

void Element::setScale(float scale) {
  if (scale == m_scale) return;
  m_scale = scale;
  handleScaleChanged();
}

void Element::setAlpha(float alpha) {
  if (alpha == m_alpha) return;
  m_alpha = alpha;
  handleAlphaChanged();
}

void Element::setGrayed(bool grayed) {
  if (grayed == m_grayed) return;
  m_grayed = grayed;
  handleGrayedChanged();
}

void Element::dispose() {
  m_disposed = true;
  clearListeners();
}

// Writes the fields directly, so no change handler runs from here while an element is being built.
// Text and icon do go through their virtual setters, but only when their keys are present.
void Element::constructFromDescription(const engine::JsonNode& d) {
  m_name = d.get("name").asString();
  m_visible = flag(d, "visible", true);
  m_x = number(d, "x", 0);
  m_y = number(d, "y", 0);
  m_width = number(d, "width", 0);
  m_height = number(d, "height", 0);
  m_pivotX = number(d, "pivotX", 0);
  m_pivotY = number(d, "pivotY", 0);
  m_pivotAsAnchor = flag(d, "pivotAsAnchor", false);
  m_scale = number(d, "scale", 1);
  m_alpha = number(d, "alpha", 1);
  m_grayed = flag(d, "grayed", false);
  if (d.contains("text")) setText(d.get("text").asString());
  if (d.contains("icon")) setIcon(d.get("icon").asString());
}

// --- Controller ----------------------------------------------------------------------------

void Controller::setSelectedIndex(int index) {
  // Choosing the page already selected notifies nobody. The index isn't checked against a page
  // count, and only direct children are told.
  if (index == m_selectedIndex) return;
  m_selectedIndex = index;
  for (size_t i = 0; i < m_owner.numChildren(); ++i) m_owner.childAt(i)->handleControllerChanged(*this);
}

// --- Container -----------------------------------------------------------------------------

Element* Container::child(const std::string& name) const {
  for (const auto& c : m_children)
    if (c->name() == name) return c.get();
  return nullptr;
}

Element* Container::find(const std::string& name) const {
  if (Element* direct = child(name)) return direct;
  // Each child's whole subtree is searched before the next child's: with one match deep below the
  // first child and another just below the second, the first wins.
  for (const auto& c : m_children)
    if (auto* sub = dynamic_cast<Container*>(c.get()))
      if (Element* found = sub->find(name)) return found;
  return nullptr;
}

// The child must not be null. Children are held by pointer, so the returned reference stays good
// when the vector grows or shifts, for as long as the element lives.
Element& Container::addChildAt(std::unique_ptr<Element> child, size_t index) {
  if (child->m_parent) child = child->m_parent->removeChild(child.get());
  child->m_parent = this;
  index = std::min(index, m_children.size());
  auto it = m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  return **it;
}

std::unique_ptr<Element> Container::removeChild(Element* child) {
  auto it = std::find_if(m_children.begin(), m_children.end(), [child](const auto& c) { return c.get() == child; });
  if (it == m_children.end()) return nullptr;
  std::unique_ptr<Element> out = std::move(*it);
  m_children.erase(it);
  // Without this, visibleInTree would go on walking up into the former parent.
  out->m_parent = nullptr;
  return out;
}

int Container::indexOf(const Element* child) const {
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i].get() == child) return static_cast<int>(i);
  return -1;
}

Controller& Container::addController(const std::string& name) {
  if (Controller* existing = controller(name)) return *existing;
  return *m_controllers.emplace_back(std::make_unique<Controller>(*this, name));
}

Controller* Container::controller(const std::string& name) const {
  for (const auto& c : m_controllers)
    if (c->name() == name) return c.get();
  return nullptr;
}

void Container::dispose() {
  for (const auto& c : m_children) c->dispose();
  Element::dispose();
}

void Container::constructFromDescription(const engine::JsonNode& d) {
  Element::constructFromDescription(d);
  for (const engine::JsonNode& c : d.get("children").children()) {
    std::string error;
    if (auto child = buildElement(c, &error)) {
      // The child is attached only once fully built, so parent() is still null inside its own
      // construction hooks.
      addChild(std::move(child));
    } else if (context().error.empty()) {
      // A child that fails is left out and its siblings are still built; only the first error is
      // kept, for the outermost buildElement call to return.
      context().error = error;
    }
  }
}

// --- the other kinds -----------------------------------------------------------------------

std::unique_ptr<Image> Image::fromTexture(std::shared_ptr<engine::Texture> texture) {
  auto image = std::make_unique<Image>();
  if (texture) image->setSize(static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  image->m_texture = std::move(texture);
  return image;
}

void Image::setFillAmount(float amount) { m_fillAmount = amount; }

void Image::constructFromDescription(const engine::JsonNode& d) {
  Element::constructFromDescription(d);
  m_fillable = d.contains("fill") && d.get("fill").asString() != "none";
  m_fillAmount = number(d, "fillAmount", 1);
}

bool Button::click() {
  if (!visibleInTree()) return false;
  dispatch(Event{EventType::Click, this});
  return true;
}

Button& List::addItemFromPool() {
  std::unique_ptr<Element> item;
  if (!m_pool.empty()) {
    item = std::move(m_pool.back());
    m_pool.pop_back();
  } else {
    item = m_itemTemplate.isObject() ? buildElement(m_itemTemplate) : nullptr;
    // A missing template, one that fails to build or one that makes something other than a button
    // gives a plain Button, so the cast below holds.
    if (!dynamic_cast<Button*>(item.get())) item = std::make_unique<Button>();
    Button* raw = static_cast<Button*>(item.get());
    // Attached once, when the item is made: a pooled item keeps its listener, and adding another
    // on reuse would handle one click twice. The index is looked up at click time because items
    // shift, and is -1 for an item not in the list. The lambda holds the list's pointer, so the
    // list must outlive the item.
    raw->on(EventType::Click, [this, raw](const Event&) {
      int index = indexOf(raw);
      if (index >= 0) clickItem(static_cast<size_t>(index));
    });
  }
  return static_cast<Button&>(addChild(std::move(item)));
}

// Takes children from the end, so the old first child lies at the pool's back: A, B, C are pooled
// as C, B, A, and the next addItemFromPool calls give A, B, C again. Items keep their text and
// data, so callers must set them anew.
void List::removeChildrenToPool() {
  while (numChildren() > 0) m_pool.push_back(removeChild(childAt(numChildren() - 1)));
  m_selectedIndex = -1;
}

void List::setSelectedIndex(int index) {
  // With three items, 2 is kept while 3 and -5 both become -1. No event is dispatched.
  m_selectedIndex = index >= 0 && static_cast<size_t>(index) < numChildren() ? index : -1;
}

bool List::clickItem(size_t index) {
  Element* item = childAt(index);
  if (!item || !visibleInTree() || !item->visibleInTree()) return false;
  m_selectedIndex = static_cast<int>(index);
  dispatch(Event{EventType::ClickItem, this, item});
  return true;
}

void List::constructFromDescription(const engine::JsonNode& d) {
  Container::constructFromDescription(d);
  if (d.get("item").isObject()) m_itemTemplate = d.get("item");
}

namespace {
ExternalContent& externalContent() {
  static ExternalContent content;
  return content;
}
}  // namespace

// Loaders already showing a texture are not reloaded, and the base freeExternal later hands it to
// whichever release is set at that time.
void Loader::setExternalContent(ExternalContent content) { externalContent() = std::move(content); }

// The old content is freed before the new is loaded, and the URL is stored first because
// loadExternal reads it. The same URL again doesn't reload; an empty one only clears.
void Loader::setUrl(std::string url) {
  if (url == m_url) return;
  clearContent();
  m_url = std::move(url);
  if (!m_url.empty()) loadExternal();
}

void Loader::loadExternal() {
  const ExternalContent& content = externalContent();
  if (content.load) m_texture = content.load(m_url);
}

void Loader::freeExternal(const std::shared_ptr<engine::Texture>& texture) {
  const ExternalContent& content = externalContent();
  if (texture && content.release) content.release(texture);
}

void Loader::clearContent() {
  // The member is emptied before freeExternal runs, so a second clear finds nothing to free.
  if (std::shared_ptr<engine::Texture> texture = std::move(m_texture)) freeExternal(texture);
}

void Loader::dispose() {
  clearContent();
  Element::dispose();
}

void Loader::constructFromDescription(const engine::JsonNode& d) {
  Element::constructFromDescription(d);
  setUrl(d.get("url").asString());
}

void ProgressBar::constructFromDescription(const engine::JsonNode& d) {
  Container::constructFromDescription(d);
  m_value = number(d, "value", 0);
  m_max = number(d, "max", 100);
}

void ComboBox::setSelectedIndex(int index) {
  if (index == m_selectedIndex) return;
  m_selectedIndex = index;
  dispatch(Event{EventType::Changed, this});
}

void ComboBox::constructFromDescription(const engine::JsonNode& d) {
  Container::constructFromDescription(d);
  for (const engine::JsonNode& item : d.get("items").children()) m_items.push_back(item.asString());
  // Set directly, so building dispatches no Changed.
  m_selectedIndex = d.contains("selectedIndex") ? d.get("selectedIndex").asInt() : -1;
}

void ScrollBar::setScrollPercent(float percent) { m_percent = std::clamp(percent, 0.0f, 1.0f); }

// --- building ------------------------------------------------------------------------------

std::unique_ptr<Element> buildElement(const engine::JsonNode& d, std::string* error) {
  BuildContext& ctx = context();
  auto fail = [&](std::string why) -> std::unique_ptr<Element> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!d.isObject()) return fail("element description is not an object");
  if (ctx.depth >= kMaxDepth) return fail("elements nested too deeply");
  const std::string type = d.contains("type") ? d.get("type").asString() : "component";
  const std::string name = d.get("name").asString();
  std::unique_ptr<Element> element;
  try {
    element = ElementFactory::create(d, type);
  } catch (const std::exception& e) {
    return fail("element '" + name + "' could not be made: " + e.what());
  }
  if (!element) element = makeOfType(type);
  if (!element) return fail("unknown element type '" + type + "' of '" + name + "'");
  const bool outermost = ctx.depth == 0;
  if (outermost) ctx.error.clear();
  ++ctx.depth;
  try {
    element->createDisplayObject();
    element->constructFromDescription(d);
    element->constructedFrom(d);
  } catch (const std::exception& e) {
    // An exception is caught at the element it came from, so its parent goes on with the other
    // children. The depth has to come back down here too, or later builds would no longer count as
    // outermost.
    --ctx.depth;
    if (outermost) ctx.error.clear();
    return fail("element '" + name + "' could not be built: " + e.what());
  }
  --ctx.depth;
  // A child's error fails the whole tree, although this element itself was built; the exchange
  // also empties the shared error.
  if (outermost && !ctx.error.empty()) return fail(std::exchange(ctx.error, {}));
  return element;
}

}  // namespace harbor::ui
