/*
 * Runs a TerminalPresenter over real panels in a virtual world and checks both the text it writes
 * and the buttons it presses. Screens builds the panels from one JSON description, and its helpers
 * change them the way start-up code would. Each call of frame() on the presenter then looks at the
 * panels, writes to a string stream and may press a button, whose click handler records the answer
 * and usually hides the panel. Timing comes from the world's clock, so output is held back or let
 * through according to how far a test steps the world. Interactive tests queue characters in Keys
 * for the presenter to poll.
 */
#include <deque>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/package.h"
#include "platform/ui/panel.h"
#include "platform/ui/terminal/terminal_presenter.h"
#include "support/virtual_world.h"

namespace harbor::ui::terminal {
namespace {

// The tests find elements by these names. The order of the popup's buttons matters too, since the
// visible ones are numbered in it: X is 1, Quit 2 and Retry 3. The button centerYes starts hidden
// and serves the one-button form of the popup.
const char* kWindows = R"({"windows": {
  "Loading": {"children": [
    {"type": "image", "name": "bgBar"},
    {"type": "image", "name": "loadingBar", "fill": "horizontal", "visible": false},
    {"type": "text", "name": "tip"}]},
  "Popup": {"visible": false, "children": [
    {"type": "text", "name": "txtTitle", "text": "Notice"},
    {"type": "richtext", "name": "tipLabel"},
    {"type": "button", "name": "close", "text": "X"},
    {"type": "button", "name": "cancelBtn", "text": "Quit"},
    {"type": "button", "name": "confirmBtn", "text": "Retry"},
    {"type": "button", "name": "centerYes", "text": "OK", "visible": false}]},
  "Choice": {"visible": false, "children": [
    {"type": "text", "name": "txtTitle", "text": "Language"},
    {"type": "list", "name": "list"},
    {"type": "button", "name": "selectBtn", "text": "Select"}]}}})";

class Keys : public KeySource {
 public:
  std::deque<char> typed;
  // Hands out one character per call in typing order; an empty result means that no key is
  // waiting.
  std::optional<char> poll() override {
    if (typed.empty()) return std::nullopt;
    char c = typed.front();
    typed.pop_front();
    return c;
  }
};

// Three panels of one package, as the start-up views lay them out.
class Screens {
 public:
  // The package is registered before the panels are made, because createUI() looks it up by name.
  // Only "Screens_fui" gets the description, any other resource an empty text. Popup and Choice
  // get a higher sorting order than Loading, so they rank above it when shown together.
  Screens() {
    m_package = Packages::Add("Screens", [](const std::string& name, DestroyMethod&) {
      return std::make_shared<engine::Asset>(engine::AssetType::Text, name, name == "Screens_fui" ? kWindows : "");
    });
    loading = make("Loading", 1);
    popup = make("Popup", 10);
    choice = make("Choice", 10);
  }
  // Callers use the result without a check, so the name and the type must match an element of
  // kWindows.
  template <class T = Element>
  T* at(Panel* p, const std::string& name) { return p->findChild<T>(name); }
  // A negative fill means that there is no progress to show: the bar is hidden and only the tip is
  // left to write.
  void progress(const std::string& tip, float fill) {
    at(loading, "tip")->setText(tip);
    at(loading, "loadingBar")->setVisible(fill >= 0);
    at<Image>(loading, "loadingBar")->setFillAmount(fill);
  }
  void ask(const std::string& text) {
    at(popup, "tipLabel")->setText(text);
    popup->show();
  }
  // The title is what the user reads, while the data holds the language code that is matched and
  // returned. The selection is set after the items are added, as an index with no item behind it
  // would select nothing.
  void offer(const std::vector<std::pair<std::string, std::string>>& entries, int selected) {
    auto* list = at<List>(choice, "list");
    list->removeChildrenToPool();
    for (const auto& [lan, desc] : entries) {
      Button& item = list->addItemFromPool();
      item.setTitle(desc);
      item.setData(lan);
    }
    list->setSelectedIndex(selected);
    choice->show();
  }

  testing::VirtualWorld world;
  Panel* loading;
  Panel* popup;
  Panel* choice;

 private:
  // The package and component names must be set before createUI(), which reads them to find the
  // window. The returned pointer is good as long as the world keeps the object.
  Panel* make(const std::string& window, int order) {
    auto object = world.createObject(window);
    Panel& panel = object->addComponent<Panel>();
    panel.packageName = "Screens";
    panel.componentName = window;
    panel.sortingOrder = order;
    EXPECT_TRUE(panel.createUI());
    return &panel;
  }
  std::shared_ptr<PackageRegistration> m_package;
};

TEST(TerminalPresenter, ScriptedStartupGivesOneGoldenTextAndGivesUpOnARepeatedQuestion) {
  Screens s;
  std::ostringstream out;
  PresenterOptions options;
  options.language = "Chinese";  // the item's data, in any case
  TerminalPresenter presenter(options, out, s.world.clock());
  // Time moves first and the presenter looks afterwards, so each frame sees the clock already
  // advanced.
  auto frame = [&](double seconds = 0.1) {
    s.world.stepFor(seconds);
    presenter.frame();
  };
  std::vector<std::string> answers;
  for (const char* name : {"close", "cancelBtn", "confirmBtn"}) {
    // The name is captured by value, since the loop variable is gone by the time the button is
    // pressed.
    s.at<Button>(s.popup, name)->on(EventType::Click, [&, name](const Event&) {
      s.popup->hide();
      answers.push_back(name);
      // Asking again from inside the handler puts the same question back up for the next frame. It
      // works because hide() came first; the other way round the new question would be hidden at
      // once.
      if (std::string(name) == "confirmBtn") s.ask("No network\r\n(retrying)");  // the server stays away
    });
  }
  std::string chosen;
  s.at<Button>(s.choice, "selectBtn")->on(EventType::Click, [&](const Event&) {
    s.choice->hide();
    auto* list = s.at<List>(s.choice, "list");
    chosen = list->childAt(static_cast<size_t>(list->selectedIndex()))->data();
  });

  frame();  // nothing to show yet
  s.progress("Checking for updates", -1);
  frame();
  frame();  // unchanged: not written again
  s.progress("Updating 1.5/6 KB", 0.25f);
  frame();
  s.at<Image>(s.loading, "loadingBar")->setFillAmount(0.3f);
  // The 25% line was written 0.5 seconds ago, so 30% is skipped and never appears in the text. The
  // next frame comes 1.1 seconds after that line, and 50% is written.
  frame(0.5);  // the same tip within a second: held back
  s.at<Image>(s.loading, "loadingBar")->setFillAmount(0.5f);
  frame(0.6);
  // Escape, bell and the two-byte control character U+009B must not reach the terminal; the
  // printable characters around them stay. The literal is split because "31" would otherwise be
  // read as more hex digits of the escape before it.
  s.progress("Evil\x1b[2J\x07 tip\xc2\x9b" "31m", 1);
  frame();
  // English is selected at first, and the language option makes the presenter choose the second
  // entry instead.
  s.offer({{"english", "English"}, {"chinese", "中文"}}, 0);
  frame();
  EXPECT_EQ(chosen, "chinese");
  s.ask("No network\r\n(retrying)");
  // The first three frames press Retry, and the fourth presses Quit because the same question
  // keeps coming back. The Quit handler does not ask again, so the frames left over find no popup.
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_TRUE(presenter.gaveUp());
  EXPECT_EQ(answers, (std::vector<std::string>{"confirmBtn", "confirmBtn", "confirmBtn", "cancelBtn"}));

  // A bar is 20 characters wide, so 25% fills 5 of them. The line break in the question becomes
  // two spaces, one for each of its two characters. Once the popup has gone, the progress line is
  // written again although it has not changed.
  const char* golden =
      "Checking for updates\n"
      "Updating 1.5/6 KB [#####---------------] 25%\n"
      "Updating 1.5/6 KB [##########----------] 50%\n"
      "Evil[2J tip31m [####################] 100%\n"
      "== Language ==\n"
      "> 1. English\n"
      "  2. 中文\n"
      "[Enter] Select\n"
      "> Select\n"
      "== Notice ==\n"
      "No network  (retrying)\n"
      "[1] X  [2] Quit  [3] Retry\n"
      "> Retry\n"
      "== Notice ==\n"
      "No network  (retrying)\n"
      "[1] X  [2] Quit  [3] Retry\n"
      "> Retry\n"
      "== Notice ==\n"
      "No network  (retrying)\n"
      "[1] X  [2] Quit  [3] Retry\n"
      "> Retry\n"
      "== Notice ==\n"
      "No network  (retrying)\n"
      "[1] X  [2] Quit  [3] Retry\n"
      "> Quit\n"
      "Evil[2J tip31m [####################] 100%\n";
  EXPECT_EQ(out.str(), golden);
}

TEST(TerminalPresenter, PolicyPressesTheRightButton) {
  struct Case {
    const char* name;
    Answer answer;
    bool single;
    const char* pressed;
  };
  // In the one-button cases only centerYes is visible, and it is pressed whichever answer the
  // policy asks for, as there is nothing else to choose.
  const Case cases[] = {
      {"confirm", Answer::Confirm, false, "confirmBtn"},
      {"cancel", Answer::Cancel, false, "cancelBtn"},
      {"confirm, one button", Answer::Confirm, true, "centerYes"},
      {"cancel, one button", Answer::Cancel, true, "centerYes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own panels, so no handler or visibility carries over from the case
    // before.
    Screens s;
    std::ostringstream out;
    PresenterOptions options;
    options.answer = c.answer;
    TerminalPresenter presenter(options, out, s.world.clock());
    std::string pressed;
    for (const char* name : {"close", "cancelBtn", "confirmBtn", "centerYes"}) {
      s.at(s.popup, name)->setVisible(std::string(name) == "centerYes" ? c.single : !c.single);
      s.at<Button>(s.popup, name)->on(EventType::Click, [&, name](const Event&) {
        pressed = name;
        s.popup->hide();
      });
    }
    s.ask("Update?");
    presenter.frame();
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_FALSE(presenter.gaveUp());
  }
}

TEST(TerminalPresenter, InteractiveKeysPressButtonsAndChooseItems) {
  Screens s;
  std::ostringstream out;
  Keys keys;
  PresenterOptions options;
  options.tty = true;
  options.interactive = true;
  TerminalPresenter presenter(options, out, s.world.clock(), &keys);
  std::string pressed;
  s.at<Button>(s.popup, "cancelBtn")->on(EventType::Click, [&](const Event&) { pressed = "cancel"; s.popup->hide(); });
  s.progress("Loading", 0.5f);
  presenter.frame();
  // On a terminal the line starts with a carriage return and ends with the sequence that erases
  // the rest of the line, without a line feed. The next update can then overwrite it in place, and
  // a shorter text leaves no remains.
  EXPECT_EQ(out.str(), "\rLoading [##########----------] 50%\x1b[K");
  s.ask("Quit?");
  presenter.frame();
  EXPECT_TRUE(pressed.empty()) << "waits for a key";
  // No button answers to x, so it must be passed over. Quit is the second visible button, hence 2.
  keys.typed = {'x', '2', '\n'};
  presenter.frame();
  EXPECT_EQ(pressed, "cancel");

  std::string chosen;
  s.at<Button>(s.choice, "selectBtn")->on(EventType::Click, [&](const Event&) {
    auto* list = s.at<List>(s.choice, "list");
    chosen = list->childAt(static_cast<size_t>(list->selectedIndex()))->data();
  });
  s.offer({{"english", "English"}, {"chinese", "中文"}}, 0);
  // A digit only moves the selection here, and the list is drawn again with item 2 marked. Enter,
  // in a later frame, presses Select.
  keys.typed = {'2'};
  presenter.frame();
  keys.typed = {'\n'};
  presenter.frame();
  EXPECT_EQ(chosen, "chinese");
  EXPECT_NE(out.str().find("> 2. 中文"), std::string::npos) << "redrawn with the new selection";
}

}  // namespace
}  // namespace harbor::ui::terminal
