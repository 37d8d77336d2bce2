#include "platform/engine/gui.h"

#include <algorithm>
#include <map>

namespace harbor::engine {
namespace {

struct Group {
  Rect area;
  bool horizontal = false;
  float x = 0, y = 0;  // cursor
  float extent = 0;    // height of a horizontal row so far / width of a vertical column
};

struct State {
  GuiSkin skin;
  std::vector<GuiItem> recording;
  std::vector<GuiItem> drawn;
  std::vector<Group> groups;
  std::vector<std::string> presses;
  std::map<int, Vector2> drags;
  int window = -1;
  bool windowDragged = false;
};

State& state() {
  static State s;
  return s;
}

constexpr float kDefaultWidth = 100;
constexpr float kDefaultHeight = 20;

Group& top() {
  auto& g = state().groups;
  if (g.empty()) g.push_back({});
  return g.back();
}

Rect place(float w, float h) {
  Group& g = top();
  Rect r{g.area.x + g.x, g.area.y + g.y, w, h};
  if (g.horizontal) {
    g.x += w;
    g.extent = std::max(g.extent, h);
  } else {
    g.y += h;
    g.extent = std::max(g.extent, w);
  }
  return r;
}

Rect sized(float defaultWidth, Gui::Options options) {
  float w = defaultWidth, h = kDefaultHeight;
  float minW = 0, minH = 0, maxW = 1e9f, maxH = 1e9f;
  bool fixedW = false, fixedH = false;
  for (const auto& o : options) {
    switch (o.kind) {
      case GuiOption::Kind::Width: w = o.value; fixedW = true; break;
      case GuiOption::Kind::Height: h = o.value; fixedH = true; break;
      case GuiOption::Kind::MinWidth: minW = o.value; break;
      case GuiOption::Kind::MinHeight: minH = o.value; break;
      case GuiOption::Kind::MaxWidth: maxW = o.value; break;
      case GuiOption::Kind::MaxHeight: maxH = o.value; break;
    }
  }
  if (!fixedW) w = std::clamp(w, minW, std::max(minW, maxW));
  if (!fixedH) h = std::clamp(h, minH, std::max(minH, maxH));
  return place(w, h);
}

void record(GuiItem item) {
  item.windowId = state().window;
  state().recording.push_back(std::move(item));
}

}  // namespace

bool Gui::button(const std::string& text, Options options) {
  Rect r = sized(std::max(kDefaultWidth, 8.0f * static_cast<float>(text.size()) + 8), options);
  record({GuiItem::Kind::Button, text, r, -1, {}, {}});
  auto& presses = state().presses;
  auto it = std::find(presses.begin(), presses.end(), text);
  if (it == presses.end()) return false;
  presses.erase(it);
  return true;
}

void Gui::label(const std::string& text, const GuiStyle& style, Options options) {
  float lineHeight = style.fontSize > 0 ? static_cast<float>(style.fontSize) + 4 : kDefaultHeight;
  Rect r = sized(kDefaultWidth, options);
  r.height = std::max(r.height, lineHeight);
  record({GuiItem::Kind::Label, text, r, -1, style, {}});
}

void Gui::space(float pixels) {
  Group& g = top();
  (g.horizontal ? g.x : g.y) += pixels;
  record({GuiItem::Kind::Space, {}, {0, 0, pixels, pixels}, -1, {}, {}});
}

void Gui::beginHorizontal() {
  Group& parent = top();
  Group row;
  row.area = {parent.area.x + parent.x, parent.area.y + parent.y, 0, 0};
  row.horizontal = true;
  state().groups.push_back(row);
  record({GuiItem::Kind::Horizontal, {}, row.area, -1, {}, {}});
}

void Gui::endHorizontal() {
  auto& groups = state().groups;
  if (groups.size() < 2) return;
  Group row = groups.back();
  groups.pop_back();
  place(row.x, row.extent);
}

void Gui::beginArea(const Rect& rect) {
  Group area;
  area.area = rect;
  Group& parent = top();
  area.area.x += parent.area.x;
  area.area.y += parent.area.y;
  state().groups.push_back(area);
  record({GuiItem::Kind::Area, {}, area.area, -1, {}, {}});
}

void Gui::endArea() {
  if (state().groups.size() >= 2) state().groups.pop_back();
}

Vector2 Gui::beginScrollView(Vector2 position, Options options) {
  Rect r = sized(kDefaultWidth, options);
  GuiItem item{GuiItem::Kind::ScrollView, {}, r, -1, {}, position};
  record(item);
  Group view;
  view.area = {r.x, r.y - position.y, r.width, 0};
  state().groups.push_back(view);
  return position;
}

void Gui::endScrollView() {
  if (state().groups.size() >= 2) state().groups.pop_back();
}

Rect Gui::window(int id, const Rect& rect, const std::function<void(int)>& contents, const std::string& title) {
  auto& s = state();
  Rect r = rect;
  record({GuiItem::Kind::Window, title, r, id, {}, {}});
  s.recording.back().windowId = id;
  int outer = s.window;
  s.window = id;
  s.windowDragged = false;
  Group body;
  body.area = r;
  s.groups.push_back(body);
  size_t depth = s.groups.size();
  if (contents) contents(id);
  s.groups.resize(depth - 1);
  s.window = outer;
  auto drag = s.drags.find(id);
  if (drag != s.drags.end() && s.windowDragged) {
    r.x += drag->second.x;
    r.y += drag->second.y;
    s.drags.erase(drag);
  }
  return r;
}

void Gui::dragWindow(const Rect& area) {
  state().windowDragged = true;
  record({GuiItem::Kind::DragArea, {}, area, -1, {}, {}});
}

GuiSkin& Gui::skin() { return state().skin; }

void Gui::press(const std::string& buttonText) { state().presses.push_back(buttonText); }
void Gui::drag(int windowId, float dx, float dy) { state().drags[windowId] = {dx, dy}; }
const std::vector<GuiItem>& Gui::drawn() { return state().drawn; }

const GuiItem* Gui::find(const std::string& text) {
  for (const auto& item : state().drawn)
    if (item.text == text) return &item;
  return nullptr;
}
bool Gui::drew(const std::string& text) { return find(text) != nullptr; }

void Gui::reset() { state() = State{}; }

void Gui::beginPass() {
  auto& s = state();
  s.recording.clear();
  s.groups.clear();
  s.window = -1;
}

void Gui::endPass() {
  auto& s = state();
  s.drawn.swap(s.recording);
  s.recording.clear();
  s.groups.clear();
  // A press no button took is dropped, so it cannot fire on a later, unrelated pass.
  s.presses.clear();
}

}  // namespace harbor::engine
