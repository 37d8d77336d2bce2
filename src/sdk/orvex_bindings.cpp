#include "sdk/orvex_bindings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "sdk/orvex_sdk.h"

namespace harbor::sdk {
namespace {

using script::bindClass;
using script::DelegateManager;

// What a script function sees of each handler argument: codes as integers, texts as they are.
template <class T>
struct ScriptSide {
  using type = T;
  static const T& to(const T& v) { return v; }
};
template <class E>
  requires std::is_enum_v<E>
struct ScriptSide<E> {
  using type = std::int32_t;
  static std::int32_t to(E v) { return static_cast<std::int32_t>(v); }
};

template <class H>
struct Convert;
template <class Tag, class... Args>
struct Convert<Handler<Tag, Args...>> {
  using Sig = void(typename ScriptSide<Args>::type...);
  static void registerWith(DelegateManager& manager) {
    manager.RegisterDelegateConvertor<Handler<Tag, Args...>, Sig>([](std::function<Sig> fn) {
      if (!fn) return Handler<Tag, Args...>();
      return Handler<Tag, Args...>([fn = std::move(fn)](Args... args) { fn(ScriptSide<Args>::to(args)...); });
    });
  }
};

template <class H>
void converter(DelegateManager& manager) {
  Convert<H>::registerWith(manager);
}

std::optional<std::string> get(const Text& t) { return t; }

}  // namespace

void bindOrvexSDK(script::Domain& domain) {
  bindClass<OrvexSDK>(domain, "OrvexSDK")
      .staticMethod("Instance", [] { return OrvexSDK::Instance(); })
      .method("AndroidExtra", [](OrvexSDK& sdk) { return sdk.AndroidExtra(); });
  bindClass<OrvexAndroidPlatform>(domain, "OrvexAndroidPlatform")
      .method("GetChannelId", [](OrvexAndroidPlatform& p) { return p.GetChannelId(); })
      .method("GetChannelName", [](OrvexAndroidPlatform& p) { return get(p.GetChannelName()); });
  bindClass<OrvexUserInfo>(domain, "OrvexUserInfo")
      .property("userName", [](const OrvexUserInfo& u) { return get(u.userName); },
                [](OrvexUserInfo& u, std::optional<std::string> v) { u.userName = std::move(v); })
      .property("sdkUserId", [](const OrvexUserInfo& u) { return get(u.sdkUserId); },
                [](OrvexUserInfo& u, std::optional<std::string> v) { u.sdkUserId = std::move(v); })
      .property("accessToken", [](const OrvexUserInfo& u) { return get(u.accessToken); },
                [](OrvexUserInfo& u, std::optional<std::string> v) { u.accessToken = std::move(v); })
      .property("plat", [](const OrvexUserInfo& u) { return get(u.plat); },
                [](OrvexUserInfo& u, std::optional<std::string> v) { u.plat = std::move(v); });
  // Handed to script handlers; no member is read from the scripts.
  bindClass<OrvexPaymentOrder>(domain, "OrvexPaymentOrder");
}

void registerOrvexProtocolAgreeConverter(DelegateManager& manager) {
  converter<OrvexInitDelegateProxy::ProtocolAgree>(manager);  // C25
}

void registerOrvexDelegates(DelegateManager& m) {
  m.RegisterMethodDelegate<OrvexSDKLoginInvalidResult, std::string>();          // S35
  m.RegisterMethodDelegate<OrvexSDKResult, std::string>();                      // S36
  m.RegisterMethodDelegate<OrvexSDKResult, OrvexUserInfo, std::string>();       // S37
  m.RegisterMethodDelegate<OrvexSDKResult, OrvexPaymentOrder, std::string>();   // S38
  converter<OrvexAccountDeleteProxy::AccountDeleteDelegateProxy>(m);                           // C26
  converter<OrvexAccountUnCancellationDelegateProxy::AccountUnCancellationDelegateProxy>(m);   // C27
  converter<OrvexExitDelegateProxy::ExitDelegateProxy>(m);                                     // C28
  converter<OrvexLogoutDelegateProxy::LoginInvalidDelegateProxy>(m);                           // C29
  converter<OrvexInitDelegateProxy::InitDelegateProxy>(m);                                     // C30
  converter<OrvexLoginDelegateProxy::LoginDelegateProxy>(m);                                   // C31
  converter<OrvexPayDelegateProxy::PayDelegateProxy>(m);                                       // C32
  converter<OrvexSwitchAccDelegateProxy::SwitchAccDelegateProxy>(m);                           // C33
  converter<OrvexShareDelegateProxy::ShareDelegateProxy>(m);                                   // C34
  converter<OrvexOpenBrowerDelegateProxy::OpenBrowerDelegateProxy>(m);                         // C35
  converter<OrvexGetOAIDDelegateProxy::GetOAIDDelegateProxy>(m);                               // C36
  converter<OrvexAdPlayDelegateProxy::AdPlayDelegateProxy>(m);                                 // C37
  converter<OrvexAndroidOaidDelegateProxy::OaidDelegateProxy>(m);                              // C38
}

}  // namespace harbor::sdk
