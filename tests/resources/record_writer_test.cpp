/*
 * Runs the inline and the threaded RecordWriter through the same steps and checks that posted
 * saves finish in order by the time Stop returns, and that each writer can be used again after
 * that.
 */
#include "resources/record_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace harbor {
namespace {

TEST(RecordWriter, BothFormsRunEverySaveInPostOrderByTheTimeStopReturns) {
  struct Case {
    const char* name;
    std::unique_ptr<RecordWriter> writer;
    bool runsInsidePost;
  };
  Case cases[] = {
      {"inline", std::make_unique<InlineRecordWriter>(), true},
      {"threaded", std::make_unique<ThreadedRecordWriter>(), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex lock;
    std::vector<int> ran;
    c.writer->Post([&] {
      std::lock_guard g(lock);
      ran.push_back(0);
    });
    // The threaded writer may still be running the save, so ran can be read here without the lock
    // only in the inline case; after Stop nothing is running and the lock is not needed.
    if (c.runsInsidePost) {
      EXPECT_EQ(ran, std::vector<int>{0});
    }
    for (int i = 1; i < 20; ++i) {
      c.writer->Post([&, i] {
        std::lock_guard g(lock);
        ran.push_back(i);
      });
    }
    c.writer->Stop();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(ran, expected);
    // A post after Stop starts the writer again.
    c.writer->Post([&] {
      std::lock_guard g(lock);
      ran.push_back(20);
    });
    c.writer->Stop();
    EXPECT_EQ(ran.back(), 20);
  }
}

}  // namespace
}  // namespace harbor
