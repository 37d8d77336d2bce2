/*
 * Checks TimerHeap against a sorted list: deadlines go in by various orders, the heap's own Verify
 * runs along the way, and the popped deadlines must equal the sorted input. The payload is null
 * throughout because only the deadline matters here.
 */
#include "platform/engine/routine_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace harbor::engine {
namespace {

// Pops everything, checking the heap after each change; gives the deadlines in pop order.
std::vector<double> drain(TimerHeap& heap) {
  std::vector<double> out;
  while (!heap.empty()) {
    out.push_back(heap.top().at);
    heap.pop();
    EXPECT_TRUE(heap.Verify());
  }
  return out;
}

TEST(TimerHeap, PopsInDeadlineOrderWhateverThePushOrder) {
  struct Case {
    const char* name;
    std::vector<double> pushes;
  };
  std::vector<double> shuffled(200);
  // The remainder takes 37 values over 200 entries, so each deadline occurs five or six times.
  for (size_t i = 0; i < shuffled.size(); ++i) shuffled[i] = static_cast<double>(i % 37);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  const Case cases[] = {
      {"empty", {}},
      {"one", {1.0}},
      {"ascending past one level", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"descending past one level", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"ties", {2, 1, 2, 1, 2, 1}},
      {"many, shuffled, with ties", shuffled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimerHeap heap;
    for (double at : c.pushes) {
      heap.push({at, nullptr});
      ASSERT_TRUE(heap.Verify());
    }
    std::vector<double> expected = c.pushes;
    std::sort(expected.begin(), expected.end());
    // Only deadlines are compared, so the order among equal ones is not checked.
    EXPECT_EQ(drain(heap), expected);
  }
}

TEST(TimerHeap, RemoveIfKeepsTheRestInOrder) {
  TimerHeap heap;
  std::mt19937 rng(3);
  std::vector<double> kept;
  for (int i = 0; i < 300; ++i) {
    double at = static_cast<double>(rng() % 1000);
    heap.push({at, nullptr});
    // Mirrors the predicate below the other way round: 9 is removed, 10 is kept.
    if (static_cast<int>(at) % 3 != 0) kept.push_back(at);
  }
  heap.removeIf([](const Timed& t) { return static_cast<int>(t.at) % 3 == 0; });
  // Taking entries out of the middle can break the heap order, so it is verified before the first
  // pop could hide the damage.
  ASSERT_TRUE(heap.Verify());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(drain(heap), kept);
}

}  // namespace
}  // namespace harbor::engine
