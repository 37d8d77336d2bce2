/*
 * Runs the marker check against a loopback server for a table of replies, from a marked client to
 * a failed fetch, and checks that each calls back once, logs the expected line and sets the
 * auditing flag in the marked case alone.
 */
#include "startup/special_marker.h"

#include <gtest/gtest.h>

#include "support/startup_fixture.h"

namespace harbor {
namespace {

class SpecialMarkerTest : public ::testing::Test, public testing::StartupFixture {};

TEST_F(SpecialMarkerTest, EveryReplyCallsBack) {
  struct Case {
    const char* name;
    const char* body;  // nullptr: the fetch fails
    bool auditing;
    const char* line;
  } cases[] = {
      {"review mark", R"({"ip":"10.1.2.3","auditing":true})", true, "SpecialMarker 标记成功"},
      {"no mark", R"({"ip":"10.1.2.3","auditing":false})", false, "SpecialMarker--------->>"},
      {"parse failure", R"({"ip":)", false, "SpecialMarker 解析json失败>"},
      {"not an object", R"(["auditing"])", false, "SpecialMarker 解析json失败>"},
      {"failed fetch", nullptr, false, "SpecialMarker 失败>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpecialMarkerTestAccess::reset();
    VersionConfig::IsInAuditing = false;
    log.clear();
    testing::HttpServer server;
    // The route is matched on the decoded path, while targets() holds the request as sent, with
    // %20 for the space and the slash kept. Without a body no route exists and the fetch fails.
    if (c.body) server.serve("/mark/c9/dev 1/x", c.body);
    ChannelManager::curChannel = "c9";
    engine::Device::setUniqueIdentifier("dev 1/x");
    int called = 0;
    SpecialMarker::Singleton().SetUrlList({server.url("/mark/{0}/{1}")});
    SpecialMarker::Singleton().CheckUpdate([&] { ++called; }, false);
    ASSERT_TRUE(web.runUntil([&] { return called > 0; }, 0.05f));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(VersionConfig::IsInAuditing, c.auditing);
    EXPECT_TRUE(log.contains(c.line)) << allLines();
    // The identifier is encoded; the template is not; the reply carries no cache version.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/mark/c9/dev%201/x"}));
  }
  // Looks at the last case, the failed fetch, since each pass starts with a reset.
  EXPECT_EQ(SpecialMarker::Singleton().ip, "");
}

}  // namespace
}  // namespace harbor
