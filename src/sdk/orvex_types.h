#pragma once
// The publisher SDK plug-in's data: the entry records that pass between the caller, the
// implementation and the back ends, the enumerations, the handler types and their static slots.
// Main thread only (the slots need no lock: everything that stores or reads them runs there).
//
// A text that may hold no value is `Text` (std::optional): none and "" stay apart all the way
// to the bridge, where none passes as a null reference. Handlers are multicast values: a
// handler may combine several targets, called in the order added. A slot holds at most one
// handler value; storing replaces it, and only RemoveExitListener empties one. Callers of a
// slot call a copy of its value, so a handler that stores a new one while it runs is safe.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace harbor::sdk {

using Text = std::optional<std::string>;

// A map that keeps its keys in the order they were first added (a later set of the same key
// replaces the value in place).
template <class K, class V>
class OrderedMap {
 public:
  using Entry = std::pair<K, V>;
  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) set(e.first, e.second);
  }
  void set(const K& key, V value) {
    for (Entry& e : m_entries)
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
    m_entries.emplace_back(key, std::move(value));
  }
  const V* find(const K& key) const {
    for (const Entry& e : m_entries)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  std::vector<Entry> m_entries;
};

using TextMap = OrderedMap<std::string, std::string>;

// ---- Records ----

struct OrvexProject {
  Text orvexProductId;
  Text orvexProductKey;
};

struct OrvexPaymentParameters {
  Text goodsId;
  Text extraParams;
  Text cpOrder;
  Text callbackUrl;
};

struct OrvexGameRoleInfo {
  Text channelUserId;
  Text gameUserId;
  Text serverId;
  Text serverName;
  Text roleId;
  Text roleName;
  Text roleAvatar;
  Text level;
  Text vipLevel;
  Text gold1;
  Text gold2;
  Text sumPay;
  Text levelExp;
  Text vipScore;
  Text rankLevel;
  Text rankExp;
  Text rankLeve2;
  Text rankExp2;
  Text cupCount1;
  Text cupCount2;
  Text totalKill;
  Text totalHead;
  Text avgKD;
  Text maxKD;
  Text maxCK;
  Text mainWeaponId;
  Text viceWeaponId;
  Text medalCount;
  Text teamId;
  Text teamName;
  bool floatHidden = false;
  Text partyName;
  Text roleCreateTime;
  std::int64_t balanceLevelOne = 0;
  std::int64_t balanceLevelTwo = 0;
  Text partyId;
  Text roleGender;
  Text rolePower;
  Text partyRoleId;
  Text partyRoleName;
  Text professionId;
  Text profession;
  Text friendList;
};

struct OrvexUserInfo {
  Text plat;
  Text accessToken;
  Text sdkUserId;
  Text userName;
  Text accessCode;
  Text channelToken;
  Text extendParams;
  Text isFristLogin;
  Text serverMessage;
};

struct OrvexPaymentOrder {
  Text plat;
  Text errorMsg;
  Text sdkOrderId;
  Text orderAmount;
  Text currency;
  Text cpOrderId;
  Text extraParams;
};

// ---- Enumerations ----

enum class OrvexSDKResult : std::int32_t {
  OrvexSDKResultSuccess = 0,
  OrvexSDKResultFailed = -1,
  OrvexSDKResultCancel = -2,
};

enum class OrvexSDKLoginInvalidResult : std::int32_t {
  OrvexSDKLoginInvalidKick = 0,
  OrvexSDKLoginInvalidServer = -1,
};

enum class OrvexSDKAdResult : std::int32_t {
  OrvexSDKAdResultClicked = 0,
  OrvexSDKAdResultClosed = 1,
  OrvexSDKAdResultPlayComplete = 2,
  OrvexSDKAdResultPlayFailed = 3,
};

enum class SharePlatform : std::int32_t {
  ALL = 20000,
  QQ = 20001,
  QQ_ZONE = 20002,
  WECHAT = 20003,
  WECHAT_MENTS = 20004,
  SINA = 20005,
};
// The value's own name ("QQ"); the number as text for a value outside the enumeration.
std::string sharePlatformName(SharePlatform platform);

enum class MARKET_EVENT : std::int32_t {
  MARKET_ALL = 0,
  MARKET_REGISTER_SUCCESS = 1,
  MARKET_LOGIN_SUCCESS = 2,
  MARKET_LOGIN_FAILED = 3,
  MARKET_LOGIN_CANCEL = 4,
  MARKET_LOGOUT_SUCCESS = 5,
  MARKET_PAY_SUCCESS = 6,
  MARKET_PAY_FAILED = 7,
  MARKET_PAY_CANCEL = 8,
  MARKET_BEFORE_PAY = 9,
};

enum class OrvexSDKGlobalExtra : std::int32_t {
  ACCOUNT_CANCELLATION = 18,
  UN_ACCOUNT_CANCELLATION = 19,
  UPLOAD_ISSUES = 20,
};

struct OrvexShareInfo {
  bool hasUi = false;
  Text title;
  Text content;
  Text imgPath;
  Text imgUrl;
  Text url;
  SharePlatform shareTo = SharePlatform::ALL;
  Text extenal;
};

// ---- Handlers ----

// A multicast handler value: empty, or targets called in the order added. Tag (the holder
// class) keeps each holder's handler types apart, so each has its own script converter.
template <class Tag, class... Args>
class Handler {
 public:
  using Target = std::function<void(Args...)>;

  Handler() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Handler> && std::is_invocable_v<F&, Args...>)
  Handler(F&& target) {
    add(Target(std::forward<F>(target)));
  }

  // Adds a target (an empty function adds nothing).
  Handler& operator+=(Target target) {
    add(std::move(target));
    return *this;
  }
  explicit operator bool() const { return !m_targets.empty(); }
  void operator()(Args... args) const {
    for (const Target& t : m_targets) t(args...);
  }

 private:
  void add(Target target) {
    if (target) m_targets.push_back(std::move(target));
  }
  std::vector<Target> m_targets;
};

using UserInfoPtr = std::shared_ptr<OrvexUserInfo>;
using PaymentOrderPtr = std::shared_ptr<OrvexPaymentOrder>;

struct OrvexInitDelegateProxy {
  using InitDelegateProxy = Handler<OrvexInitDelegateProxy, OrvexSDKResult, Text>;
  using ProtocolAgree = Handler<OrvexInitDelegateProxy>;
  static inline InitDelegateProxy ONInitDelegateProxy;
  static inline ProtocolAgree ONProtocolAgree;
};

struct OrvexLoginDelegateProxy {
  using LoginDelegateProxy = Handler<OrvexLoginDelegateProxy, OrvexSDKResult, UserInfoPtr, Text>;
  static inline LoginDelegateProxy ONLoginDelegateProxy;
};

struct OrvexSwitchAccDelegateProxy {
  using SwitchAccDelegateProxy = Handler<OrvexSwitchAccDelegateProxy, OrvexSDKResult, UserInfoPtr, Text>;
  static inline SwitchAccDelegateProxy ONSwitchAccDelegateProxy;
};

struct OrvexLogoutDelegateProxy {
  using LogutDelegateProxy = Handler<OrvexLogoutDelegateProxy, OrvexSDKResult, Text>;
  using LoginInvalidDelegateProxy = Handler<OrvexLogoutDelegateProxy, OrvexSDKLoginInvalidResult, Text>;
  static inline LogutDelegateProxy ONLogutDelegateProxy;
  static inline LoginInvalidDelegateProxy ONLoginInvalidDelegateProxy;
};

struct OrvexPayDelegateProxy {
  using PayDelegateProxy = Handler<OrvexPayDelegateProxy, OrvexSDKResult, PaymentOrderPtr, Text>;
  static inline PayDelegateProxy ONPayDelegateProxy;
};

struct OrvexShareDelegateProxy {
  // result, shareType, msg.
  using ShareDelegateProxy = Handler<OrvexShareDelegateProxy, OrvexSDKResult, Text, Text>;
  static inline ShareDelegateProxy ONShareDelegateProxy;
};

struct OrvexOpenBrowerDelegateProxy {
  using OpenBrowerDelegateProxy = Handler<OrvexOpenBrowerDelegateProxy, OrvexSDKResult, Text>;
  static inline OpenBrowerDelegateProxy ONOpenBrowerDelegateProxy;
};

struct OrvexAccountDeleteProxy {
  using AccountDeleteDelegateProxy = Handler<OrvexAccountDeleteProxy, OrvexSDKResult, Text>;
  static inline AccountDeleteDelegateProxy ONAccountDeleteProxy;
};

struct OrvexAccountUnCancellationDelegateProxy {
  using AccountUnCancellationDelegateProxy = Handler<OrvexAccountUnCancellationDelegateProxy, OrvexSDKResult, Text>;
  static inline AccountUnCancellationDelegateProxy ONAccountUnCancellationDelegateProxy;
};

struct OrvexExitDelegateProxy {
  using ExitDelegateProxy = Handler<OrvexExitDelegateProxy, OrvexSDKResult, Text>;
  static inline ExitDelegateProxy ONExitDelegateProxy;
};

struct OrvexAdPlayDelegateProxy {
  using AdPlayDelegateProxy = Handler<OrvexAdPlayDelegateProxy, OrvexSDKAdResult, Text>;
  static inline AdPlayDelegateProxy ONAdPlayDelegateProxy;
};

struct OrvexGetOAIDDelegateProxy {
  using GetOAIDDelegateProxy = Handler<OrvexGetOAIDDelegateProxy, Text>;
  static inline GetOAIDDelegateProxy ONGetOAIDDelegateProxy;
};

struct OrvexAndroidOaidDelegateProxy {
  using OaidDelegateProxy = Handler<OrvexAndroidOaidDelegateProxy, Text>;
  static inline OaidDelegateProxy ONOaidDelegateProxy;
};

// Empties every slot. The script host calls it before it closes the interpreter, so no slot
// outlives the script functions its handlers hold; tests call it between cases.
void ReleaseHandlerSlots();

// Calls the handler of a slot through a copy of its value (a handler may store a new one while
// it runs); an empty slot drops the call.
template <class H, class... A>
void callSlot(const H& slot, A&&... args) {
  const H handler = slot;
  if (handler) handler(std::forward<A>(args)...);
}

}  // namespace harbor::sdk
