/*
 * Nested captures act as a stack: the inner one takes lines from the worker and this thread, and
 * its destruction hands logging back to the outer one.
 */
#include "platform/engine/console_log.h"

#include <gtest/gtest.h>

#include <thread>

namespace harbor::engine {

TEST(ConsoleLog, CaptureRecordsLinesFromAnyThreadAndRestoresThePrevious) {
  LogCapture outer;
  {
    LogCapture inner;
    std::thread t([] { ConsoleLog::warning("from worker"); });
    t.join();
    ConsoleLog::error("from main");
    EXPECT_EQ(inner.count(LogType::Warning), 1u);
    EXPECT_TRUE(inner.contains("from main"));
  }
  ConsoleLog::info("after");
  ASSERT_EQ(outer.entries().size(), 1u);
  EXPECT_EQ(outer.entries()[0].text, "after");
}

}  // namespace harbor::engine
