#pragma once
// A headless immediate-mode GUI: components call it from onGUI, it lays the widgets out and
// records what was drawn, and tests read the record and press buttons. Main thread only.
//
// Layout is a simple flow: widgets stack downwards, or rightwards inside a horizontal group;
// a widget's size comes from its options (fixed, minimum, maximum), else a default.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/input.h"

namespace harbor::engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter };

struct GuiStyle {
  int fontSize = 0;
  bool wordWrap = false;
  Color textColor = Color::white();
  float fixedWidth = 0;
  bool stretchWidth = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool operator==(const GuiStyle&) const = default;
};

struct GuiSkin {
  GuiStyle verticalScrollbar{0, false, Color::white(), 15, false, TextAnchor::UpperLeft};
  GuiStyle verticalScrollbarThumb{0, false, Color::white(), 15, false, TextAnchor::UpperLeft};
};

struct GuiOption {
  enum class Kind { Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight };
  Kind kind;
  float value;
};
namespace gui {
inline GuiOption width(float v) { return {GuiOption::Kind::Width, v}; }
inline GuiOption height(float v) { return {GuiOption::Kind::Height, v}; }
inline GuiOption minWidth(float v) { return {GuiOption::Kind::MinWidth, v}; }
inline GuiOption minHeight(float v) { return {GuiOption::Kind::MinHeight, v}; }
inline GuiOption maxWidth(float v) { return {GuiOption::Kind::MaxWidth, v}; }
inline GuiOption maxHeight(float v) { return {GuiOption::Kind::MaxHeight, v}; }
}  // namespace gui

struct GuiItem {
  enum class Kind { Button, Label, Window, Area, Space, Horizontal, ScrollView, DragArea };
  Kind kind;
  std::string text;  // button and label text, window title
  Rect rect;
  int windowId = -1;  // the window it was drawn in, or -1
  GuiStyle style;
  Vector2 scroll;  // scroll views: the position drawn
};

class Gui {
 public:
  using Options = std::initializer_list<GuiOption>;

  // Widgets (inside onGUI).
  static bool button(const std::string& text, Options options = {});
  static void label(const std::string& text, const GuiStyle& style, Options options = {});
  static void space(float pixels);
  static void beginHorizontal();
  static void endHorizontal();
  static void beginArea(const Rect& rect);
  static void endArea();
  static Vector2 beginScrollView(Vector2 position, Options options = {});
  static void endScrollView();
  // Draws window `id` at rect, filling it with contents(id); gives the rectangle after any drag.
  static Rect window(int id, const Rect& rect, const std::function<void(int)>& contents, const std::string& title);
  // Inside a window: the part of the window (window coordinates) that drags it.
  static void dragWindow(const Rect& area);

  static GuiSkin& skin();

  // Test side. A press is taken by the first button with that text in the next pass; a drag
  // moves window `id` by (dx, dy) in the next pass if the window set a drag area.
  static void press(const std::string& buttonText);
  static void drag(int windowId, float dx, float dy);
  // What the last completed pass drew, in drawing order.
  static const std::vector<GuiItem>& drawn();
  static bool drew(const std::string& text);
  static const GuiItem* find(const std::string& text);
  static void reset();

  // The world's GUI pass.
  static void beginPass();
  static void endPass();
};

}  // namespace harbor::engine
