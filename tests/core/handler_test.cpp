/*
 * Pins down when two handlers are equal, which the event bus needs to refuse duplicates and to
 * find the handler to remove: same target and function for members, same address for free
 * functions, same key where one is given.
 */
#include "core/handler.h"

#include <gtest/gtest.h>

namespace harbor {
namespace {

struct Target {
  int hits = 0;
  void onEvent(int v) { hits += v; }
  void other(int v) { hits -= v; }
};

int gSum = 0;
void freeHandler(int v) { gSum += v; }

TEST(Handler, SameMemberOnSameTargetComparesEqual) {
  Target a, b;
  using H = Handler<void(int)>;
  EXPECT_EQ(H::member(&a, &Target::onEvent), H::member(&a, &Target::onEvent));
  EXPECT_NE(H::member(&a, &Target::onEvent), H::member(&b, &Target::onEvent));
  EXPECT_NE(H::member(&a, &Target::onEvent), H::member(&a, &Target::other));
  H h = H::member(&a, &Target::onEvent);
  h(3);
  EXPECT_EQ(a.hits, 3);
}

TEST(Handler, FreeFunctionsAndExplicitKeysCompareByIdentity) {
  using H = Handler<void(int)>;
  EXPECT_EQ(H(&freeHandler), H(&freeHandler));
  int domain = 0, fnA = 0, fnB = 0;
  // Two conversions of the same script function carry the same key.
  H first([](int) {}, HandlerKey::of(&domain, &fnA));
  H second([](int) {}, HandlerKey::of(&domain, &fnA));
  EXPECT_EQ(first, second);
  EXPECT_NE(first, H([](int) {}, HandlerKey::of(&domain, &fnB)));
}

// Wrapping one closure twice gives two identities, so code that wants to remove a lambda later has
// to keep the handler or a copy of it.
TEST(Handler, LambdasAreEqualOnlyToTheirCopies) {
  using H = Handler<void(int)>;
  auto fn = [](int) {};
  H a(fn), b(fn);
  H copy = a;
  EXPECT_EQ(a, copy);
  EXPECT_NE(a, b);
  EXPECT_FALSE(H());
  EXPECT_TRUE(a);
}

}  // namespace
}  // namespace harbor
