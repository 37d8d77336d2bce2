#include "startup/version_config_checker.h"

#include <gtest/gtest.h>

#include "support/startup_fixture.h"

namespace harbor {
namespace {

using Bytes = WWWLoader::Bytes;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class VersionConfigCheckerTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  VersionConfigChecker& checker() { return VersionConfigChecker::Singleton(); }
};

TEST_F(VersionConfigCheckerTest, CallsBackOnlyWhenAnUpdateIsNeeded) {
  struct Case {
    const char* name;
    int localApp, localForce;
    std::string doc;
    bool success, called;
  } cases[] = {
      {"newer application", 3, 5, R"({"app":4,"forceRes":5})", true, true},
      {"same application", 4, 5, R"({"app":4,"forceRes":5})", true, false},
      {"newer resources with the tip", 4, 5, R"({"app":4,"forceRes":6,"tipForceRes":true})", true, true},
      {"newer resources without the tip", 4, 5, R"({"app":4,"forceRes":6,"forceForceRes":true})", true,
       false},
      {"older server", 9, 9, R"({"app":4,"forceRes":6,"tipForceRes":true})", true, false},
      {"no app", 0, 0, R"({"forceRes":6,"tipForceRes":true})", false, false},
      {"not an object", 0, 0, R"([{"app":9}])", false, false},
      {"does not parse", 0, 0, R"({"app":9)", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionConfigCheckerTestAccess::reset();
    LocalConfig::Singleton().LocalAppVersion = c.localApp;
    LocalConfig::Singleton().LocalForceResVersion = c.localForce;
    int called = 0;
    checker().mCallback = [&] { ++called; };
    Bytes bytes = bytesOf(c.doc);
    checker().onLoadCmp("p", true, &bytes);
    EXPECT_EQ(checker().Success, c.success);
    EXPECT_EQ(called, c.called ? 1 : 0);
    EXPECT_EQ(checker().Content, c.doc);
  }
}

TEST_F(VersionConfigCheckerTest, FetchesFromTheListWithoutDialogsAndKeepsTheContentWhole) {
  testing::HttpServer server;
  const std::string doc = R"({"app":7,"forceApp":true,"appStore":"http://store","codeKey":"Pk-unseen-77"})";
  server.serve("/c", doc);
  LocalConfig::Singleton().LocalAppVersion = 1;
  int called = 0;
  checker().SetUrlList({server.url("/gone"), server.url("/c")});
  checker().CheckUpdate([&] { ++called; }, false);
  ASSERT_TRUE(web.runUntil([&] { return called > 0; }, 0.05f));
  EXPECT_EQ(checker().Content, doc);
  EXPECT_TRUE(checker().IsForceUpdateApp);
  EXPECT_TRUE(checker().AppStoreUpdateApp);
  EXPECT_EQ(allLines().find("Pk-unseen-77"), std::string::npos);

  // Every address failing: no retry round and no dialog.
  called = 0;
  checker().SetUrlList({server.url("/gone")});
  checker().CheckUpdate([&] { ++called; }, false);
  ASSERT_TRUE(web.runUntil([&] { return checker().Loaded && requests(server, "/gone") == 2; }, 0.05f));
  web.runFor(0.5f, 0.05f);
  EXPECT_EQ(requests(server, "/gone"), 2);
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(checker().Success);
  EXPECT_TRUE(tip->calls.empty());
}

}  // namespace
}  // namespace harbor
