/*
 * Pins down the answers of the store and support bridges: fixed values, purchases that are refused
 * without a listener call, and a support start-up that logs an error.
 */
#include "sdk/store_bridges.h"

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"

namespace harbor::sdk {
namespace {

TEST(StoreBridges, StoreAnswersAreFixed) {
  EXPECT_EQ(AppleStore::SDKInit(), 0.0);
  EXPECT_EQ(AppleStore::SDKGetChannel(), 0);
  EXPECT_EQ(AppleStore::SDKGetSubChannel(), 0);
  EXPECT_EQ(AppleStore::GetNotchHeight(), 0.0);
  EXPECT_TRUE(AppleStore::IsProductAvailable());
}

TEST(StoreBridges, PurchaseNeverSucceedsNorCallsTheListenerAndNoneKeepsTheList) {
  InAppPurchase& p = InAppPurchase::Singleton();
  EXPECT_EQ(&p, &InAppPurchase::Singleton());
  p.Init(std::vector<PurchaseItem>{{"gem", 10, {}, 1, {}}});
  // nullopt leaves the stored list alone, while the empty vector further down replaces it with
  // nothing.
  p.Init(std::nullopt);
  ASSERT_EQ(p.storeList.size(), 1u);
  EXPECT_EQ(p.storeList[0].id, "gem");
  int heard = 0;
  p.SetBuyResultListenter([&](bool, const PurchaseItem&) { ++heard; });
  EXPECT_FALSE(p.Buy("gem"));
  EXPECT_FALSE(p.Restore());
  // A refused Buy or Restore is told by the return value alone.
  EXPECT_EQ(heard, 0);
  p.Init(std::vector<PurchaseItem>{});
  EXPECT_TRUE(p.storeList.empty());
}

TEST(StoreBridges, SupportInitLogsOneErrorWithoutItsKey) {
  engine::LogCapture log;
  // The key is passed in so that its absence from the log can be checked.
  HelpShiftBridge::Singleton().Init(nullptr, "hs-secret-key", "domain", "app");
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log.contains("当前HelpShiftBridge 未实现"));
  EXPECT_FALSE(log.contains("hs-secret-key"));
  EXPECT_EQ(HelpShiftBridge::Singleton().GetUnreadMsgCount(), 0);
}

}  // namespace
}  // namespace harbor::sdk
