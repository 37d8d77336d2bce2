#include "sdk/in_app_web_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/console_log.h"
#include "support/virtual_world.h"

namespace harbor::sdk {
namespace {

using Heard = std::optional<std::string>;

TEST(InAppWebViewTest, PageMessagesCallTheRegisteredNameWithItsArgument) {
  testing::VirtualWorld world;
  engine::LogCapture log;
  InAppWebView& view = world.createObject("WebView")->addComponent<InAppWebView>();
  std::vector<Heard> heard;
  view.RegistJsInterfaceAction("close", [&](Heard a) { heard.push_back(a); });
  view.RegistJsInterfaceAction("a", [&](Heard a) { heard.push_back(a); });
  view.RegistJsInterfaceAction("boom", [](Heard) { throw std::runtime_error("x"); });
  view.RegistJsInterfaceAction("self", [&](Heard a) {
    view.UnregistJsInterfaceAction("self", {});
    heard.push_back(a);
  });
  EXPECT_FALSE(view.RegistJsInterfaceAction("nil", nullptr));
  struct Case {
    const char* msg;
    std::vector<Heard> expected;
  };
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
  view.OnJsCall("boom?{0}{1}");
  EXPECT_TRUE(log.contains("Wrong JS Msg [boom?{0}{1}]"));
  view.Dispose();  // no back end: nothing to close
  view.Show(0, 0, 0, 0);
  EXPECT_EQ(view.ulite, nullptr);
}

}  // namespace
}  // namespace harbor::sdk
