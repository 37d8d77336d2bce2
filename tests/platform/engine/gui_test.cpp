/*
 * Draws one window through the immediate-mode Gui on each frame of a virtual world, then looks up
 * the recorded items by text and feeds back a press and a drag.
 */
#include "platform/engine/gui.h"

#include <gtest/gtest.h>

#include "support/virtual_world.h"

namespace harbor::engine {
namespace {

struct Panel : Component {
  int presses = 0;
  Rect rect{10, 10, 200, 200};
  void onGUI() override {
    // The returned rectangle must be stored, because a drag reaches the panel through it and would
    // be lost on the next frame otherwise.
    rect = Gui::window(3, rect, [this](int) {
      Gui::beginHorizontal();
      if (Gui::button("Go", {gui::minWidth(60), gui::minHeight(60)})) ++presses;
      Gui::space(5);
      Gui::button("Other");
      Gui::endHorizontal();
      Gui::label("hello", GuiStyle{18, true, Color::red()});
      Gui::dragWindow({0, 0, 1000, 1000});
    }, "Title");
  }
};

TEST(Gui, RecordsLayoutAndPressesTheNamedButtonOnce) {
  harbor::testing::VirtualWorld vw;
  auto obj = vw.createObject();
  auto& panel = obj->addComponent<Panel>();
  vw.step();
  const GuiItem* go = Gui::find("Go");
  const GuiItem* other = Gui::find("Other");
  ASSERT_TRUE(go && other);
  EXPECT_EQ(go->windowId, 3);
  // The height comes from minHeight(60), while the width is 100, above its minimum of 60. "Other"
  // therefore starts at 10 + 100 + 5 = 115, and the label sits below the row at 10 + 60 = 70.
  EXPECT_EQ(go->rect, (Rect{10, 10, 100, 60}));
  EXPECT_FLOAT_EQ(other->rect.x, 10 + 100 + 5);
  EXPECT_FLOAT_EQ(Gui::find("hello")->rect.y, 70);
  EXPECT_EQ(Gui::find("hello")->style.textColor, Color::red());
  EXPECT_EQ(Gui::find("Title")->kind, GuiItem::Kind::Window);

  Gui::press("Go");
  // The press is used up by the first frame; the second shows that it does not repeat.
  vw.step();
  vw.step();
  EXPECT_EQ(panel.presses, 1);

  Gui::drag(3, 5, -5);
  vw.step();
  EXPECT_EQ(panel.rect, (Rect{15, 5, 200, 200}));
}

}  // namespace
}  // namespace harbor::engine
