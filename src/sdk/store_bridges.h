#pragma once
// The store, purchase and support bridges of this build: fixed answers, nothing reaches a
// service. Main thread only.
//
// AppleStore: SDKInit 0.0, SDKGetChannel 0, SDKGetSubChannel 0, GetNotchHeight 0.0,
// IsProductAvailable true; every other operation does nothing. InAppPurchase: Init replaces the
// store list unless given none; Buy and Restore answer false and never call the listener.
// HelpShiftBridge: Init writes one error line (its key is never logged); the rest do nothing.
// PayerMax: a scene component that does nothing; PayerMaxBodyData is the provider's order record.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/json_tree.h"

namespace harbor::sdk {

class AppleStore {
 public:
  static double SDKInit() { return 0.0; }
  static std::int32_t SDKGetChannel() { return 0; }
  static std::int32_t SDKGetSubChannel() { return 0; }
  static double GetNotchHeight() { return 0.0; }
  static bool IsProductAvailable() { return true; }
  // The scene objects that would receive the store's channel and purchase messages.
  static void SetChannelListener(const std::string&) {}
  static void SetPurchaseListener(const std::string&) {}
  static void SDKLogin(const std::string&, const std::string&, std::int32_t, const std::string&) {}
  static void SDKLogout() {}
  static void SDKSubmitExtendData(std::int64_t, const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&, const std::string&, const std::string&) {}
  static void InitIosPurchase() {}
  static void RequstProductInfo(const std::string&) {}
  static void BuyProduct(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&) {}
  static void OnPaySuccess(const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&) {}
};

// The store a purchase item belongs to (its values are the stores' own codes).
enum class PurchaseStoreType : std::int32_t {};

struct PurchaseItem {
  std::string id;
  std::int32_t coin = 0;
  PurchaseStoreType store{};
  std::int32_t productType = 0;
  std::any extraData;
};

class InAppPurchase {
 public:
  using ResultListener = std::function<void(bool, const PurchaseItem&)>;
  static InAppPurchase& Singleton();

  std::vector<PurchaseItem> storeList;
  ResultListener resultListenter;

  void Init(std::optional<std::vector<PurchaseItem>> list) {
    if (list) storeList = std::move(*list);
  }
  void SetBuyResultListenter(ResultListener listener) { resultListenter = std::move(listener); }
  bool Buy(const std::string&) { return false; }
  bool Restore() { return false; }
};

struct PayerMaxData {
  std::string outTradeNo, integrate, subject, totalAmount, currency, userId, frontCallbackUrl;
};

struct PayerMaxBodyData {
  std::string version, keyVersion, requestTime, appId, merchantNo;
  PayerMaxData data;
};

class PayerMax : public engine::Component {
 protected:
  void start() override {}
  void update() override {}
};

class HelpShiftBridge {
 public:
  static HelpShiftBridge& Singleton();
  void Init(const void* sceneObject, const std::string& key, const std::string& domain, const std::string& appId);
  std::int32_t GetUnreadMsgCount() { return 0; }
  void ShowFAQs() {}
  void ShowFQASection(const std::string&) {}
  void ShowSingleFAQ(const std::string&) {}
  void ShowConversation() {}
  void UpdateUseInfo(const engine::JsonNode&) {}
};

}  // namespace harbor::sdk
