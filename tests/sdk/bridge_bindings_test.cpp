/*
 * Runs Lua chunks in a script domain and then compares the globals they set with the state of the
 * C++ purchase, support and web view objects behind the bindings. The fixture binds the engine and
 * JSON helpers as well as the bridges, and resets the purchase singleton and the fake device
 * around each test. Lua callbacks end up stored in C++ objects, so those objects have to let go of
 * them while the domain still exists. One test stands apart and checks the delegate signature
 * registered for purchase results.
 */
#include "sdk/bridge_bindings.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <typeindex>
#include <vector>

#include <lua.hpp>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "scripthost/platform_bindings.h"
#include "sdk/in_app_web_view.h"
#include "sdk/store_bridges.h"
#include "support/virtual_world.h"
#include "support/script_run.h"

namespace harbor::sdk {
namespace {

class BridgeBindings : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Device::reset();
    // The singleton outlives a test, so a list or listener left by an earlier one has to go before
    // storeList is counted.
    InAppPurchase::Singleton() = InAppPurchase();
    scripthost::bindEngine(domain);
    scripthost::bindJson(domain);
    bindBridges(domain);
  }
  void TearDown() override {
    InAppPurchase::Singleton() = InAppPurchase();  // drops the script listener before its domain
    engine::Device::reset();
  }
  std::string global(const char* name) { return testing::globalText(domain, name); }

  script::Domain domain;
  // Has to stay declared below domain: members are destroyed in reverse order of declaration.
  testing::VirtualWorld world;  // goes before the domain, with the views holding script callbacks
};

TEST_F(BridgeBindings, PurchaseFromScriptsNeverSucceedsNorCallsTheListenerAndNilKeepsTheList) {
  ASSERT_TRUE(domain.run(
      "local p = host.InAppPurchase.Singleton\n"
      "heard = 0\n"
      "p:SetBuyResultListenter(function(ok, item) heard = heard + 1 end)\n"
      "bought = p:Buy('gem')\n"
      "restored = p:Restore()\n"
      "local item = host.InAppPurchase.PurchaseItem.new()\n"
      "item.id = 'gem'; item.coin = 10; item.store = 2; item.productType = 1; item.extraData = 'bonus'\n"
      "p:Init({ item })\n"
      "p:Init(nil)\n"
      "p:Init()\n"
      "read = item.id .. ',' .. item.coin .. ',' .. item.store .. ',' .. item.productType .. ',' .. item.extraData\n"
      "available = host.AppleStore.IsProductAvailable()\n"));
  EXPECT_EQ(global("bought"), "false");
  EXPECT_EQ(global("restored"), "false");
  EXPECT_EQ(global("heard"), "0");
  EXPECT_EQ(global("read"), "gem,10,2,1,bonus");
  EXPECT_EQ(global("available"), "true");
  const InAppPurchase& p = InAppPurchase::Singleton();
  ASSERT_EQ(p.storeList.size(), 1u);
  EXPECT_EQ(p.storeList[0].id, "gem");
  EXPECT_EQ(p.storeList[0].coin, 10);
  EXPECT_EQ(static_cast<int>(p.storeList[0].store), 2);
  // any_cast throws unless the Lua string arrived as exactly std::string, so the type is checked
  // along with the text.
  EXPECT_EQ(std::any_cast<std::string>(p.storeList[0].extraData), "bonus");
  // Shows that the listener really was stored; without it, heard staying 0 would prove nothing.
  ASSERT_TRUE(p.resultListenter);
  EXPECT_FALSE(InAppPurchase::Singleton().Buy("gem"));
  EXPECT_EQ(global("heard"), "0");
}

// tostring makes an absent member readable: h.Init gives "nil", and the two AppleStore members
// joined give "nilnil".
TEST_F(BridgeBindings, SupportAnswersFromScriptsAndItsKeyedInitIsNotBound) {
  engine::LogCapture log;
  ASSERT_TRUE(domain.run(
      "local h = host.HelpShiftBridge.Singleton\n"
      "unread = h:GetUnreadMsgCount()\n"
      "h:ShowFAQs(); h:ShowFQASection('billing'); h:ShowSingleFAQ('7'); h:ShowConversation()\n"
      "h:UpdateUseInfo(engine.JsonNode.Parse('{\"uid\":\"1\"}'))\n"
      "init = tostring(h.Init)\n"
      "others = tostring(host.AppleStore.SDKInit) .. tostring(host.AppleStore.BuyProduct)\n"));
  EXPECT_EQ(global("unread"), "0");
  EXPECT_EQ(global("init"), "nil");
  EXPECT_EQ(global("others"), "nilnil");
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(BridgeBindings, ScriptsReachTheWebViewInstanceItsPagesAndItsCallbacks) {
  ASSERT_TRUE(domain.run(
      "local v = host.InAppWebView.Ins\n"
      "same = v == host.InAppWebView.Ins\n"
      "v:RegistJsInterfaceAction('close', function(arg) got = tostring(arg) end)\n"
      "v:RegistJsInterfaceAction('gone', function(arg) gone = true end)\n"
      "v:UnregistJsInterfaceAction('gone', nil)\n"
      "v:LoadUrl('https://example.org/help')\n"
      "v:LoadUrl('javascript:alert(1)')\n"
      "v:Show(0, 0, 0, 0); v:CallJS('f', 'x'); v:Close()\n"));
  InAppWebView* view = InAppWebView::Ins();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sceneObject().name(), "InAppWebView");
  EXPECT_EQ(global("same"), "true");
  view->OnJsCall("close?now");
  EXPECT_EQ(global("got"), "now");
  // Without a "?" the handler gets nil, while "close?now" above gave it "now".
  view->OnJsCall("close");
  EXPECT_EQ(global("got"), "nil");
  // The handler would set gone to true; the global stays unset because unregistering by name
  // worked even with nil as the handler.
  view->OnJsCall("gone");
  EXPECT_EQ(global("gone"), "nil");
  // One entry for two LoadUrl calls: the javascript address was refused.
  EXPECT_EQ(engine::Device::openedURLs(), std::vector<std::string>{"https://example.org/help"});
  ASSERT_TRUE(domain.run("host.InAppWebView.DisposeIns()"));
  world.step();
  EXPECT_EQ(world->find("InAppWebView"), nullptr);
}

TEST(BridgeDelegates, ThePurchaseResultSignatureIsAMethodOfSuccessAndItem) {
  script::DelegateManager manager;
  registerPurchaseResultSignature(manager);
  ASSERT_EQ(manager.signatures().size(), 1u);
  EXPECT_EQ(manager.signatures()[0].kind, script::DelegateManager::Kind::Method);
  // The comparison covers order too, so bool has to come before PurchaseItem.
  EXPECT_EQ(manager.signatures()[0].types,
            (std::vector<std::type_index>{typeid(bool), typeid(PurchaseItem)}));
}

}  // namespace
}  // namespace harbor::sdk
