/*
 * Checks which calls Logger lets through at a given level, how the written lines look, and that
 * DelegateLogger passes text to a sink set at run time. The level is shared by the whole process,
 * so the fixture sets it back to Print when each test ends.
 */
#include "core/logger.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/delegate_logger.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

using engine::LogCapture;
using engine::LogType;
using Level = Logger::Level;

class LoggerTest : public ::testing::Test {
 protected:
  ~LoggerTest() override { Logger::CurLevel = Level::Print; }
  LogCapture log;
};

TEST_F(LoggerTest, LevelMaskDecidesWhatIsWritten) {
  struct Case {
    const char* name;
    // Kinds are single bits that add up, as in 10 = 2 for Error + 8 for Print. All is 16, a bit of
    // its own and not the sum 15, so it needs its own check besides the bit test.
    int level;
    bool log, err, wrn, print;
  };
  const Case cases[] = {
      {"start level Print", 8, false, false, false, true},
      {"Error + Print", 10, false, true, false, true},
      {"All", 16, true, true, true, true},
      {"None", 0, false, false, false, false},
      {"Log + Warning", 5, true, false, true, false},
  };
  // Has to come before the loop, which changes the level.
  EXPECT_EQ(Logger::CurLevel(), Level::Print);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Logger::CurLevel(static_cast<Level>(c.level));
    log.clear();
    Logger::log("l");
    Logger::err("e");
    Logger::wrn("w");
    Logger::print("p");
    EXPECT_EQ(log.contains("][LOG]"), c.log);
    EXPECT_EQ(log.contains("][ERR]"), c.err);
    EXPECT_EQ(log.contains("][WRN]"), c.wrn);
    EXPECT_EQ(log.contains("][PRINT]"), c.print);
  }
}

TEST_F(LoggerTest, LinesCarryTagColourAndTime) {
  Logger::CurLevel = Level::All;
  Logger::print("p");
  Logger::log(std::vector<std::string>{"a", "b"});
  Logger::err("e");
  Logger::wrn("w");
  const std::string time = R"(\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2} (AM|PM))";
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type, LogType::Info);
  // regex_match covers the whole text, so nothing may stand before or after the pattern.
  EXPECT_TRUE(std::regex_match(entries[0].text, std::regex("<color=green>p--\\[" + time + "\\]\\[PRINT\\]</color>")));
  EXPECT_TRUE(std::regex_match(entries[1].text, std::regex("<color=white>a,b--\\[" + time + "\\]\\[LOG\\]</color>")));
  EXPECT_EQ(entries[2].type, LogType::Error);
  EXPECT_TRUE(std::regex_match(entries[2].text, std::regex("<color=red>e--\\[" + time + "\\]\\[ERR\\]</color>")));
  EXPECT_EQ(entries[3].type, LogType::Warning);
  // Warnings are the one kind written without a colour tag.
  EXPECT_TRUE(std::regex_match(entries[3].text, std::regex("w--\\[" + time + "\\]\\[WRN\\]")));
  EXPECT_TRUE(std::regex_match(Logger::currentTime(true), std::regex(time)));
}

TEST(DelegateLogger, ForwardsToTheInstalledSinkOnly) {
  DelegateLogger::Log("dropped");
  std::vector<std::string> got;
  DelegateLogger::SetLogger([&](const std::string& s) { got.push_back(s); });
  DelegateLogger::Log("kept");
  // Takes out the sink that refers to the local `got`. Text logged with no sink is dropped, not
  // kept for the next one.
  DelegateLogger::SetLogger(nullptr);
  DelegateLogger::Log("dropped too");
  EXPECT_EQ(got, (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace harbor
