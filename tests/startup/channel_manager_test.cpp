/*
 * Checks how the channel is read from the packaged channel.json: current gives the name, and the
 * entry under that name gives the id. The manager's results are static, so each table row resets
 * them, prepares the file and the review flag, and only then calls Init.
 */
#include "startup/channel_manager.h"

#include <optional>

#include <gtest/gtest.h>

#include "support/startup_fixture.h"

namespace harbor {
namespace {

class ChannelManagerTest : public ::testing::Test, public testing::StartupFixture {};

TEST_F(ChannelManagerTest, ReadsThePackagedChannelText) {
  // Without a usable current the result is -1 and editor. A current without an entry keeps its
  // name but gets -1, and review mode puts -100 in place of the id that was found.
  struct Case {
    const char* name;
    std::optional<std::string> text;
    bool reviewMode;
    const char* channel;
    const char* channelName;
    const char* line;  // "" for none
  } cases[] = {
      {"known channel", R"({"current":"ch","ch":"42","other":"7"})", false, "42", "ch", "curChannel->ch:42"},
      {"numeric id", R"({"current":"ch","ch":42})", false, "42", "ch", "curChannel->ch:42"},
      {"unknown channel", R"({"current":"zz","ch":"42"})", false, "-1", "zz", "curChannel->zz:-1"},
      {"review mode", R"({"current":"ch","ch":"42"})", true, "-100", "ch", "curChannel->ch:-100"},
      {"missing", std::nullopt, false, "-1", "editor", "加载Channel配置失败"},
      {"not an object", R"(["ch"])", false, "-1", "editor", ""},
      {"does not parse", R"({"current":)", false, "-1", "editor", ""},
      {"without current", R"({"ch":"42"})", false, "-1", "editor", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelManagerTestAccess::reset();
    // writeResource returns the path it wrote, so writing and removing clears the previous row's
    // file.
    std::filesystem::remove(writeResource("channel.json", "x"));
    if (c.text) writeResource("channel.json", *c.text);
    VersionConfig::IsInAuditing = c.reviewMode;
    log.clear();
    ChannelManager::Init();
    EXPECT_EQ(ChannelManager::Channel(), c.channel);
    EXPECT_EQ(ChannelManager::ChannelName(), c.channelName);
    if (!c.text) {
      EXPECT_EQ(log.count(engine::LogType::Error), 1u);  // the engine's error log
    }
    if (*c.line) {
      EXPECT_TRUE(log.contains(c.line)) << allLines();
    } else {
      // A file that is present but unusable falls back without a log entry.
      EXPECT_EQ(log.entries().size(), 0u) << allLines();
    }
  }
}

TEST_F(ChannelManagerTest, ReviewModeLearntAfterStartUpLeavesTheChannel) {
  writeResource("channel.json", R"({"current":"ch","ch":"42"})");
  ChannelManager::Init();
  ASSERT_TRUE(VersionConfigTestAccess::apply(*engine::JsonNode::parse(R"({"app":1,"auditing":true})")));
  ASSERT_TRUE(VersionConfig::IsInAuditing);
  // Kept: the review id applies only when the channel is read in review mode.
  EXPECT_EQ(ChannelManager::Channel(), "42");
}

}  // namespace
}  // namespace harbor
