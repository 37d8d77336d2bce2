#pragma once
// Stand-in for the channel-aggregation SDK's scene-side plug-in: the facade QuickSDK
// (getInstance), its records and the listener base. Nothing native runs here: each call is
// recorded, with copies of its records, and tests call the listener as the native side would.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harbor::native {

using QuickText = std::optional<std::string>;

struct OrderInfo {
  QuickText goodsID;
  QuickText goodsName;
  QuickText goodsDesc;
  QuickText quantifier;
  QuickText extrasParams;
  std::int32_t count = 0;
  double amount = 0;
  double price = 0;
  QuickText callbackUrl;
  QuickText cpOrderID;
  bool operator==(const OrderInfo&) const = default;
};

struct GameRoleInfo {
  QuickText serverName;
  QuickText serverID;
  QuickText gameRoleName;
  QuickText gameRoleID;
  QuickText gameRoleBalance;
  QuickText vipLevel;
  QuickText gameRoleLevel;
  QuickText partyName;
  QuickText roleCreateTime;
  QuickText gameRoleGender;
  QuickText gameRolePower;
  QuickText partyId;
  QuickText professionId;
  QuickText profession;
  QuickText partyRoleId;
  QuickText partyRoleName;
  QuickText friendlist;
  bool operator==(const GameRoleInfo&) const = default;
};

struct UserInfo {
  QuickText uid;
  QuickText userName;
  QuickText token;
};

struct ErrorMsg {
  QuickText errMsg;
};

struct PayResult {
  QuickText orderId;
  QuickText cpOrderId;
  QuickText extraParam;
};

class QuickSDKListener {
 public:
  virtual ~QuickSDKListener() = default;
  virtual void onInitSuccess() = 0;
  virtual void onInitFailed(ErrorMsg message) = 0;
  virtual void onLoginSuccess(UserInfo userInfo) = 0;
  virtual void onSwitchAccountSuccess(UserInfo userInfo) = 0;
  virtual void onLoginFailed(ErrorMsg errMsg) = 0;
  virtual void onLogoutSuccess() = 0;
  virtual void onPaySuccess(PayResult payResult) = 0;
  virtual void onPayFailed(PayResult payResult) = 0;
  virtual void onPayCancel(PayResult payResult) = 0;
  virtual void onExitSuccess() = 0;
  virtual void onSucceed(std::string infos) = 0;
  virtual void onFailed(std::string message) = 0;
  virtual void onCallbackSuccess(std::string infos) = 0;
  virtual void onCallbackFaild(std::string message) = 0;
  virtual void onPrivaceAgree() = 0;
  virtual void onPrivaceRefuse() = 0;
};

class QuickSDK {
 public:
  // One recorded call: its name and copies of the records it took.
  struct Call {
    std::string method;
    std::optional<OrderInfo> order;
    std::optional<GameRoleInfo> role;
  };

  static QuickSDK& getInstance();

  void setListener(QuickSDKListener* listener) {
    record("setListener");
    m_listener = listener;
  }
  void init() { record("init"); }
  void login() { record("login"); }
  void logout() { record("logout"); }
  void pay(const OrderInfo& order, const GameRoleInfo& role) { calls.push_back({"pay", order, role}); }
  void createRole(const GameRoleInfo& role) { calls.push_back({"createRole", std::nullopt, role}); }
  void enterGame(const GameRoleInfo& role) { calls.push_back({"enterGame", std::nullopt, role}); }
  void updateRole(const GameRoleInfo& role) { calls.push_back({"updateRole", std::nullopt, role}); }
  bool isChannelHasExitDialog() {
    record("isChannelHasExitDialog");
    return hasExitDialog;
  }
  void exit() { record("exit"); }
  void exitGame() { record("exitGame"); }

  QuickSDKListener* listener() const { return m_listener; }

  // What the simulated channel answers, and every call made, in order.
  bool hasExitDialog = false;
  std::vector<Call> calls;

  // A fresh plug-in: no listener, no calls.
  static void reset();

 private:
  void record(const char* method) { calls.push_back({method, std::nullopt, std::nullopt}); }
  QuickSDKListener* m_listener = nullptr;
};

}  // namespace harbor::native
