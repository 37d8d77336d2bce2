/*
 * Requests go through cache() to a ManualSource, whose answers wait for deliver(), so state can be
 * inspected between arrivals. The tests declare dependencies with setDeps, request "a", then read
 * pending priorities, reference counts and the task map. They pin when the bundle itself is asked
 * for, and at which priority.
 */
#include "resources/ab_loading_task.h"

#include <gtest/gtest.h>

#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using testing::ManualSource;
using testing::ResCacheWorld;

class ABLoadingTaskTest : public ::testing::Test, public ResCacheWorld {
 protected:
  // A name asked for twice gives two numbers, in the order of the pending list.
  std::vector<int> priorities(const ManualSource& source, const std::string& name) {
    std::vector<int> out;
    for (const auto& p : source.pending)
      if (p.name == name) out.push_back(static_cast<int>(p.priority));
    return out;
  }
};

TEST_F(ABLoadingTaskTest, HigherPriorityRequestsTheDependenciesAgainAndTheBundleOnceAtIt) {
  ManualSource source;
  setDeps({{"a", {"b", "c"}}});
  int calls = 0;
  auto cb = [&](const std::string&) { ++calls; };
  cache().Request("a", cb, ResPriority::Slow);
  cache().Request("a", cb, ResPriority::Slow);  // not higher: nothing asked again
  EXPECT_EQ(priorities(source, "b"), std::vector<int>{2});
  cache().Request("a", cb, ResPriority::Frame);
  EXPECT_EQ(priorities(source, "b"), (std::vector<int>{2, 3}));
  EXPECT_EQ(priorities(source, "c"), (std::vector<int>{2, 3}));
  // The second Slow request asked for nothing new, yet its callback was kept as well.
  EXPECT_EQ(tables().loadingTaskMap["a"]->GetOutCallBack().size(), 3u);
  source.deliver("b");
  EXPECT_EQ(source.count("a"), 0u);
  source.deliver("c");
  // "a" is asked for once the last dependency is in, at the raised priority 3 alone and not at 2
  // first.
  EXPECT_EQ(priorities(source, "a"), std::vector<int>{3});
  EXPECT_EQ(refs("b"), 1);
  EXPECT_EQ(refs("c"), 1);
  source.deliver("a");
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(tables().loadingTaskMap.empty());
}

TEST_F(ABLoadingTaskTest, UpgradeAfterEveryDependencyArrivedAsksForTheBundleAgain) {
  ManualSource source;
  setDeps({{"a", {"b"}}});
  cache().Request("a", nullptr, ResPriority::Slow);
  source.deliver("b");
  EXPECT_EQ(priorities(source, "a"), std::vector<int>{2});
  cache().Request("a", nullptr, ResPriority::Async);
  EXPECT_EQ(priorities(source, "a"), (std::vector<int>{2, 4}));
  // Asking for "a" again must not take a second reference on its dependency.
  EXPECT_EQ(refs("b"), 1);
  source.deliver("a");
  // The second arrival of the same bundle is only logged.
  EXPECT_TRUE(log.contains("==========资源加载重复了？？？？:a,ab.name="));
  EXPECT_EQ(tables().loadedAssetsMap.size(), 2u);
}

TEST_F(ABLoadingTaskTest, ResetClearsTheTaskAndLateArrivalsFallOnNothing) {
  ManualSource source;
  setDeps({{"a", {"b"}}});
  cache().Request("a", nullptr, ResPriority::Slow);
  // This shared pointer keeps the task readable even if its map entry goes away.
  std::shared_ptr<ABLoadingTask> task = tables().loadingTaskMap["a"];
  task->FakeDtr();
  EXPECT_TRUE(task->resName.empty());
  EXPECT_TRUE(task->dependences.empty());
  EXPECT_TRUE(task->GetOutCallBack().empty());
  EXPECT_FALSE(task->resCallBack);
  EXPECT_TRUE(task->doCache());
  // After the reset, this arrival neither takes a reference on "b" nor triggers the request for
  // "a".
  source.deliver("b");
  EXPECT_EQ(refs("b"), 0);
  EXPECT_EQ(source.count("a"), 0u);
}

}  // namespace
}  // namespace harbor
