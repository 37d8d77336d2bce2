/*
 * Checks how the in-app web view passes page messages to registered handlers and where it sends
 * the pages it is asked to load. With a back end set in ulite the calls go to it; without one,
 * accepted addresses open in the system browser and refused ones leave an error line. The page
 * fixture sets up a package folder with a file beside it that must stay out of reach. The
 * remaining tests follow the shared instance from creation or discovery through scene loads to
 * disposal, and build object paths.
 */
#include "sdk/in_app_web_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "platform/engine/transform.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"

namespace harbor::sdk {
namespace {

using Heard = std::optional<std::string>;

// A back end that records what reaches it.
struct RecordingBackEnd : InAppWebViewPlatform {
  // Points to a vector in the test, because the view destroys its back end on Dispose and the
  // calls are read after that.
  std::vector<std::string>* calls;
  explicit RecordingBackEnd(std::vector<std::string>* c) : calls(c) {}
  void Show(int, int, int, int) override { calls->push_back("Show"); }
  void LoadUrl(const std::string& url) override { calls->push_back("LoadUrl " + url); }
  void CallJS(const std::string& f, const std::string& m) override { calls->push_back("CallJS " + f + " " + m); }
  void Close() override { calls->push_back("Close"); }
};

// A world whose package holds StreamingAssets/index.html; the system browser starts empty.
class InAppWebViewPages : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Device::reset();
    dir.write("StreamingAssets/index.html", "<html></html>");
    dir.write("StreamingAssets/help/faq.html", "<html></html>");
    // Lies beside StreamingAssets, so a path with ".." can reach a file that really exists; a
    // refusal is then not just a missing file.
    dir.write("secret.txt", "x");
    engine::Application::setStreamingAssetsPath(dir.path() / "StreamingAssets");
    engine::Application::setPersistentDataPath(dir.path() / "data");
  }
  void TearDown() override {
    engine::Application::reset();
    engine::Device::reset();
  }
  // path has to bring its own leading "/", since nothing is put between the folder and it.
  std::string page(const std::string& path) const { return "file://" + (dir.path() / "StreamingAssets").string() + path; }
  // After act(): `url` opened without an error line, or (none) nothing opened and one error line.
  void expectOpened(const std::function<void()>& act, const std::optional<std::string>& url) {
    log.clear();
    const size_t before = engine::Device::openedURLs().size();
    act();
    ASSERT_EQ(engine::Device::openedURLs().size(), before + (url ? 1 : 0));
    EXPECT_EQ(log.count(engine::LogType::Error), url ? 0u : 1u);
    if (url) {
      EXPECT_EQ(engine::Device::openedURLs().back(), *url);
    }
  }

  testing::TempDir dir;
  testing::VirtualWorld world;
  engine::LogCapture log;
};

TEST(InAppWebViewTest, PageMessagesCallTheRegisteredNameWithItsArgument) {
  testing::VirtualWorld world;
  engine::LogCapture log;
  InAppWebView& view = world.createObject("WebView")->addComponent<InAppWebView>();
  std::vector<Heard> heard;
  view.RegistJsInterfaceAction("close", [&](Heard a) { heard.push_back(a); });
  view.RegistJsInterfaceAction("a", [&](Heard a) { heard.push_back(a); });
  view.RegistJsInterfaceAction("boom", [](Heard) { throw std::runtime_error("x"); });
  // Removes its own entry and then still uses its captures, so the view has to keep the running
  // function alive apart from the entry. A second "self" message finds nobody.
  view.RegistJsInterfaceAction("self", [&](Heard a) {
    view.UnregistJsInterfaceAction("self", {});
    heard.push_back(a);
  });
  EXPECT_FALSE(view.RegistJsInterfaceAction("nil", nullptr));
  struct Case {
    const char* msg;
    std::vector<Heard> expected;
  };
  // The name ends at the first "?", so "a?b?c" calls a with "b?c". No "?" means no argument at
  // all, while "close?" passes an empty string.
  const Case cases[] = {
      {"close?now", {"now"}}, {"close", {std::nullopt}}, {"a?b?c", {"b?c"}}, {"nobody?x", {}},
      {"self?1", {"1"}},      {"self?2", {}},            {"close?", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    heard.clear();
    view.OnJsCall(c.msg);
    EXPECT_EQ(heard, c.expected);
  }
  // The handler's exception stops at OnJsCall and becomes a log line; the braces have to come out
  // as typed, not be taken for format placeholders.
  view.OnJsCall("boom?{0}{1}");
  EXPECT_TRUE(log.contains("Wrong JS Msg [boom?{0}{1}]"));
  view.Dispose();  // no back end: nothing to close
  view.Show(0, 0, 0, 0);
  EXPECT_EQ(view.ulite, nullptr);
}

TEST_F(InAppWebViewPages, WithoutABackEndOnlyWebAddressesAndPackagedPagesOpen) {
  InAppWebView& view = world.createObject("WebView")->addComponent<InAppWebView>();
  struct Case {
    std::string url;
    bool opened;
  };
  // page("/../secret.txt") begins with the allowed folder yet ends outside it, and page("/") names
  // the folder itself rather than a page.
  const Case cases[] = {
      {"http://example.org/page", true},
      {"https://example.org/pay?token=1", true},
      {page("/index.html"), true},
      {"javascript:alert(document.cookie)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"market://details?id=com.example", false},
      {"mailto:someone@example.org", false},
      {"tel:+123456", false},
      {"file://" + (dir.path() / "secret.txt").string(), false},
      {page("/../secret.txt"), false},
      {page("/"), false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    expectOpened([&] { view.LoadUrl(c.url); }, c.opened ? std::optional(c.url) : std::nullopt);
  }
}

TEST_F(InAppWebViewPages, LoadLocalOpensOnlyASafeNameInsideTheStreamingAssets) {
  InAppWebView& view = world.createObject("WebView")->addComponent<InAppWebView>();
  struct Case {
    std::string path;
    bool opened;
  };
  // The length 13 keeps the NUL and the "x" behind the 11 characters of "/index.html"; without it
  // the string would stop at the NUL and equal the first, accepted row. "/./index.html" and
  // "/help//faq.html" lead to existing files but are refused for their spelling.
  const Case cases[] = {
      {"/index.html", true}, {"/help/faq.html", true}, {"/../secret.txt", false}, {"/../x", false},
      {"/./index.html", false}, {"/help//faq.html", false}, {"/help\\faq.html", false},
      {std::string("/index.html\0x", 13), false}, {"/index\n.html", false}, {"/", false}, {"", false},
      // Without the leading "/" the concatenation would name a file beside the folder.
      {"index.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    expectOpened([&] { view.LoadLocal(c.path); }, c.opened ? std::optional(page(c.path)) : std::nullopt);
  }
}

TEST_F(InAppWebViewPages, ABackEndTakesEveryCallAndIsClosedOnce) {
  InAppWebView& view = world.createObject("WebView")->addComponent<InAppWebView>();
  std::vector<std::string> calls;
  view.ulite = std::make_unique<RecordingBackEnd>(&calls);
  view.Show(1, 2, 3, 4);
  view.LoadUrl("https://example.org");
  view.LoadLocal("/index.html");
  view.LoadLocal("/../x");
  view.CallJS("f", "m");
  view.Close();
  view.Dispose();
  view.Dispose();
  // The two Close entries come from Close() and from the first Dispose(), which drops the back
  // end, so the second finds none. "/../x" leaves no entry because it is refused before the back
  // end is asked.
  EXPECT_EQ(calls, (std::vector<std::string>{"Show", "LoadUrl https://example.org", "LoadUrl " + page("/index.html"),
                                             "CallJS f m", "Close", "Close"}));
  EXPECT_EQ(view.ulite, nullptr);
  EXPECT_TRUE(engine::Device::openedURLs().empty());
}

TEST(InAppWebViewIns, FindsOrMakesOneViewThatSurvivesSceneLoads) {
  EXPECT_EQ(InAppWebView::Ins(), nullptr);  // no world
  InAppWebView::DisposeIns();               // no instance: nothing to do
  {
    testing::VirtualWorld world;
    InAppWebView* made = InAppWebView::Ins();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->sceneObject().name(), "InAppWebView");
    EXPECT_EQ(InAppWebView::Ins(), made);
    world->loadScene();
    world.step();
    EXPECT_EQ(InAppWebView::Ins(), made);
    EXPECT_EQ(world->find("InAppWebView"), &made->sceneObject());

    InAppWebView::DisposeIns();  // no back end: nothing to close
    world.step();
    EXPECT_EQ(world->find("InAppWebView"), nullptr);
    InAppWebView::DisposeIns();
  }
  {
    testing::VirtualWorld world;
    auto placed = world.createObject("Placed");
    InAppWebView& existing = placed->addComponent<InAppWebView>();
    std::vector<std::string> calls;
    existing.ulite = std::make_unique<RecordingBackEnd>(&calls);
    // A view already in the scene is adopted, whatever its object is called, and then survives a
    // scene load like one made by Ins.
    ASSERT_EQ(InAppWebView::Ins(), &existing);
    world->loadScene();
    ASSERT_TRUE(placed);
    InAppWebView::DisposeIns();
    // Read before the step: the back end is closed at once, while the object itself is checked
    // after the step.
    EXPECT_EQ(calls, std::vector<std::string>{"Close"});
    EXPECT_EQ(existing.ulite, nullptr);
    world.step();
    EXPECT_FALSE(placed);
    EXPECT_NE(InAppWebView::Ins(), nullptr);  // made again on the next use
  }
}

TEST(InAppWebViewIns, FullNameIsThePathOfParents) {
  testing::VirtualWorld world;
  auto ui = world.createObject("UI");
  auto web = world.createObject("Web");
  auto view = world.createObject("View");
  web->transform().setParent(&ui->transform());
  view->transform().setParent(&web->transform());
  // Starts at the topmost parent; an object without one gives just its name.
  EXPECT_EQ(InAppWebView::getFullName(*view), "UI/Web/View");
  EXPECT_EQ(InAppWebView::getFullName(*ui), "UI");
  EXPECT_EQ(InAppWebView::getFullName(view->addComponent<InAppWebView>()), "UI/Web/View");
}

}  // namespace
}  // namespace harbor::sdk
