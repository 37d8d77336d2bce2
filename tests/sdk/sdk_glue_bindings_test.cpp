/*
 * Drives the SDK glue from Lua. The fixture starts an Android platform, puts a component into the
 * script domain as a plain pointer under the global name glue, and a script then calls its
 * methods. Results come back as script globals turned into text, or as the Java calls that were
 * recorded.
 */
#include "sdk/sdk_glue_bindings.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "platform/script/stack.h"
#include "sdk/orvex_event_handle.h"
#include "sdk/orvex_fixture.h"
#include "support/script_run.h"

namespace harbor::sdk {
namespace {

class SdkGlueBindings : public OrvexFixture {
 protected:
  void SetUp() override {
    OrvexFixture::SetUp();
    start(engine::RuntimePlatform::Android);
    bindSdkGlue(domain);
    auto object = world.createObject("SDKGlue");
    handle = &object->addComponent<OrvexSDKEventHandle>();
    handle->orvexProductId = "1024";
    script::Stack<OrvexSDKEventHandle>::pushPointer(domain.state(), handle);
    lua_setglobal(domain.state(), "glue");
  }
  std::string global(const char* name) { return testing::globalText(domain, name); }
  script::Domain domain;
  OrvexSDKEventHandle* handle = nullptr;
};

// The pcall keeps the refused onPay inside the script, so run itself still succeeds and ok ends as
// the text false.
TEST_F(SdkGlueBindings, ScriptsReachTheOperationsAndBadJsonIsALuaError) {
  ASSERT_TRUE(domain.run(
      "id = glue:GetGameId()\n"
      "glue:onLogin()\n"
      "glue:onEnterGame('{\"roleId\":\"r1\"}')\n"
      "ok, err = pcall(function() glue:onPay('not json') end)\n"
      "ok = tostring(ok)\n"));
  EXPECT_EQ(global("id"), "1024");
  EXPECT_EQ(global("ok"), "false");
  EXPECT_NE(global("err").find("not an object"), std::string::npos);
  std::vector<std::string> methods;
  for (const native::JavaCall& c : calls()) methods.push_back(c.method);
  // onPay is absent because its text is refused before a Java call is made.
  EXPECT_EQ(methods, (std::vector<std::string>{"requestOrvexSdkEnterLoginView", "requestOrvexSdkEnterGame"}));
}

}  // namespace
}  // namespace harbor::sdk
