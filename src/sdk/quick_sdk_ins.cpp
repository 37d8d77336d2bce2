/*
 * Carries script requests to the channel SDK and the SDK's results back to the scripts. Requests
 * arrive as JSON, are turned into order and role records by the static builders, and go out
 * through the QuickSDK singleton. Results come back on the listener methods, which pass them to
 * static script methods by name. start must run first, since it registers this object as the
 * listener; onDestroy takes it off again.
 */
#include "sdk/quick_sdk_ins.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/input.h"
#include "sdk/script_calls.h"

namespace harbor::sdk {
namespace {

using engine::ConsoleLog;
using native::QuickSDK;
using native::QuickText;
using script::Value;

// Prefix of the exception text when a script's JSON is refused.
constexpr const char* kWho = "QuickSDKIns";

void callScript(const char* method, std::initializer_list<Value> args) { callScriptType("QuickSDK", method, args); }

// Accepts the text only when the number uses all of it: "6.50" gives 6.5 and "1e2" gives 100, but
// "6.5 " and "6,5" throw because parsing stops before the end. The finite check is needed because
// from_chars also reads "inf" and "nan".
double priceOf(const QuickText& text) {
  if (!text) throw std::invalid_argument("QuickSDKIns: the order has no \"price\"");
  const std::string& s = *text;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
    throw std::invalid_argument("QuickSDKIns: \"price\" is not a decimal number");
  return value;
}

// The rows shared by the payment and the role reports.
native::GameRoleInfo commonRole(const engine::JsonNode& j) {
  native::GameRoleInfo r;
  r.gameRoleBalance = jsonMember(j, "diamond");
  r.gameRoleID = jsonMember(j, "roleId");
  r.gameRoleLevel = jsonMember(j, "roleLevel");
  r.gameRoleName = jsonMember(j, "roleName");
  r.partyName = jsonMember(j, "guildName");
  r.serverID = jsonMember(j, "serverId");
  r.serverName = jsonMember(j, "serverName");
  r.vipLevel = jsonMember(j, "vipLevel");
  return r;
}

// Treats a missing text and an empty one alike, so afterwards the field holds a value that can be
// dereferenced.
void orDefault(QuickText& field, const char* value) {
  if (!field || field->empty()) field = value;
}

}  // namespace

// The subject serves as both name and description. With the count fixed at 1, unit price and total
// amount are the same number.
native::OrderInfo QuickSDKIns::orderFromJson(const std::string& json) {
  engine::JsonNode j = parseScriptObject(json, kWho);
  native::OrderInfo o;
  o.goodsID = jsonMember(j, "productId");
  o.goodsName = jsonMember(j, "subject");
  o.goodsDesc = o.goodsName;
  o.extrasParams = jsonMember(j, "customInfo");
  o.price = o.amount = priceOf(jsonMember(j, "price"));
  o.cpOrderID = jsonMember(j, "orderId");
  o.quantifier = "个";
  o.count = 1;
  o.callbackUrl = "";
  return o;
}

// Fills just the common rows and an empty creation time; the defaults of roleFromJson are not
// applied to a payment role.
native::GameRoleInfo QuickSDKIns::payRoleFromJson(const std::string& json) {
  native::GameRoleInfo r = commonRole(parseScriptObject(json, kWho));
  r.roleCreateTime = "";
  return r;
}

// The defaults must come after the JSON reads, since they fill what those left missing or empty.
// Callers rely on this when they dereference roleCreateTime for the log. Without withCreateTime, a
// createTime in the JSON is ignored.
native::GameRoleInfo QuickSDKIns::roleFromJson(const std::string& json, bool withCreateTime) {
  engine::JsonNode j = parseScriptObject(json, kWho);
  native::GameRoleInfo r = commonRole(j);
  if (withCreateTime) r.roleCreateTime = jsonMember(j, "createTime");
  r.gameRoleGender = jsonMember(j, "profession");  // the gender field carries the profession
  r.profession = r.gameRoleGender;
  r.gameRolePower = jsonMember(j, "fightPower");
  r.partyId = jsonMember(j, "guildId");
  r.professionId = jsonMember(j, "professionId");
  r.partyRoleId = jsonMember(j, "guildPos");
  r.partyRoleName = jsonMember(j, "guildPosName");
  orDefault(r.partyRoleName, "default");
  orDefault(r.roleCreateTime, "1");
  orDefault(r.gameRolePower, "1");
  orDefault(r.partyId, "1");
  orDefault(r.professionId, "1");
  // No JSON key is read for this field.
  orDefault(r.friendlist, "default");
  return r;
}

void QuickSDKIns::start() {
  ConsoleLog::info("QuickSDKIns::Start QuickSDK.getInstance().setListener()");
  // The listener is set before init so that the initialisation result has somewhere to arrive.
  QuickSDK::getInstance().setListener(this);
  ConsoleLog::info("QuickSDKIns::Start QuickSDK.getInstance().init()");
  QuickSDK::getInstance().init();
}

void QuickSDKIns::onDestroy() {
  // Clears the registration only if it is still this object's, so a listener set later by another
  // component stays in place. Without this the SDK would keep a pointer to a destroyed component.
  if (QuickSDK::getInstance().listener() == this) QuickSDK::getInstance().setListener(nullptr);
}

void QuickSDKIns::update() {
  // Takes the same path as a script calling onExit.
  if (engine::Input::getKeyDown(engine::KeyCode::Escape)) onExit();
}

void QuickSDKIns::onLogin() {
  ConsoleLog::info("Login ---------> start <-----------");
  QuickSDK::getInstance().login();
}

void QuickSDKIns::onLogout() { QuickSDK::getInstance().logout(); }

void QuickSDKIns::onPay(const std::string& json) {
  // Both records are built before pay is called, so an exception from either leaves the SDK
  // untouched. The same JSON text is parsed once for the order and once for the role.
  native::OrderInfo order = orderFromJson(json);
  native::GameRoleInfo role = payRoleFromJson(json);
  QuickSDK::getInstance().pay(order, role);
}

void QuickSDKIns::onExit() {
  (void)QuickSDK::getInstance().isChannelHasExitDialog();  // asked; the answer is not used
  // This only requests the exit; the application quits in onExitSuccess, when the SDK reports
  // back.
  QuickSDK::getInstance().exit();
}

void QuickSDKIns::onCreatRole(const std::string& json) {
  ConsoleLog::info("Create Role ---------> start <----------- jsonStr=" + json);
  // The only report that takes createTime from the JSON; a missing or empty one becomes "1".
  native::GameRoleInfo role = roleFromJson(json, true);
  ConsoleLog::info("gameRoleInfo.roleCreateTime=" + *role.roleCreateTime);
  QuickSDK::getInstance().createRole(role);
}

void QuickSDKIns::onEnterGame(const std::string& json) {
  ConsoleLog::info("Enter Game ---------> start <-----------jsonStr=" + json);
  native::GameRoleInfo role = roleFromJson(json, false);
  ConsoleLog::info("gameRoleInfo.roleCreateTime=" + *role.roleCreateTime);
  QuickSDK::getInstance().enterGame(role);
}

void QuickSDKIns::onUpdateRoleInfo(const std::string& json) {
  ConsoleLog::info("Level Up ---------> start <-----------");
  // Builds the record just as onEnterGame does; only the SDK call differs.
  native::GameRoleInfo role = roleFromJson(json, false);
  ConsoleLog::info("gameRoleInfo.roleCreateTime=" + *role.roleCreateTime);
  QuickSDK::getInstance().updateRole(role);
}

void QuickSDKIns::onInitSuccess() {
  ConsoleLog::info("QuickSDKIns::onInitSuccess");
  callScript("InitSuccess", {});
}

void QuickSDKIns::onInitFailed(native::ErrorMsg message) {
  // The log shows a missing message as empty text, while the script receives nil.
  ConsoleLog::info("QuickSDKIns::onInitFailed=" + message.errMsg.value_or(""));
  callScript("InitFail", {scriptText(message.errMsg)});
}

void QuickSDKIns::onLoginSuccess(native::UserInfo u) {
  ConsoleLog::info("QuickSDKIns::onLoginSuccess");
  // Scripts receive the arguments by position: user name, uid, token. onSwitchAccountSuccess keeps
  // the same order.
  callScript("LoginSuccess", {scriptText(u.userName), scriptText(u.uid), scriptText(u.token)});
}

void QuickSDKIns::onSwitchAccountSuccess(native::UserInfo u) {
  ConsoleLog::info("QuickSDKIns::onSwitchAccountSuccess");
  callScript("SwitchAccountSuccess", {scriptText(u.userName), scriptText(u.uid), scriptText(u.token)});
}

void QuickSDKIns::onLoginFailed(native::ErrorMsg errMsg) {
  ConsoleLog::info("QuickSDKIns::onLoginFailed errmsg=" + errMsg.errMsg.value_or(""));
  callScript("LoginFail", {scriptText(errMsg.errMsg)});
}

void QuickSDKIns::onLogoutSuccess() {
  ConsoleLog::info("QuickSDKIns::onLogoutSuccess ");
  callScript("LogoutSuccess", {});
}

// The three payment outcomes share one script method and differ by code: 0 paid, 1 failed, 2
// cancelled. The details in the SDK's result are not passed on.
void QuickSDKIns::onPaySuccess(native::PayResult) { callScript("PayResult", {Value(std::int32_t{0})}); }
void QuickSDKIns::onPayFailed(native::PayResult) { callScript("PayResult", {Value(std::int32_t{1})}); }
void QuickSDKIns::onPayCancel(native::PayResult) { callScript("PayResult", {Value(std::int32_t{2})}); }

void QuickSDKIns::onExitSuccess() {
  // The SDK's own exit call comes first, while the application is still running.
  QuickSDK::getInstance().exitGame();
  engine::Application::quit();
}

}  // namespace harbor::sdk
