/*
 * Turns SDK values into text and back, and empties the handler slots. Outgoing maps go through
 * encodeCompactMap, which writes ASCII-only JSON by quoting each key and value code point by code
 * point. Incoming messages enter through parseMessageObject, which yields an object or one logged
 * error, and memberText then reads single members of it. The trace functions write records to the
 * console one field per line, with a missing text shown as empty.
 */
#include "sdk/orvex_types.h"

#include "platform/engine/console_log.h"
#include "sdk/orvex_encoding.h"

namespace harbor::sdk {

// A value outside the enumeration leaves the switch and becomes its number, so 20009 gives
// "20009".
std::string sharePlatformName(SharePlatform platform) {
  switch (platform) {
    case SharePlatform::ALL: return "ALL";
    case SharePlatform::QQ: return "QQ";
    case SharePlatform::QQ_ZONE: return "QQ_ZONE";
    case SharePlatform::WECHAT: return "WECHAT";
    case SharePlatform::WECHAT_MENTS: return "WECHAT_MENTS";
    case SharePlatform::SINA: return "SINA";
  }
  return std::to_string(static_cast<std::int32_t>(platform));
}

// Assigning an empty value destroys the stored targets and whatever they captured. The list is
// kept by hand: a slot added to the header needs a line here too, or its handler survives the
// release.
void ReleaseHandlerSlots() {
  OrvexInitDelegateProxy::ONInitDelegateProxy = {};
  OrvexInitDelegateProxy::ONProtocolAgree = {};
  OrvexLoginDelegateProxy::ONLoginDelegateProxy = {};
  OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy = {};
  OrvexLogoutDelegateProxy::ONLogutDelegateProxy = {};
  OrvexLogoutDelegateProxy::ONLoginInvalidDelegateProxy = {};
  OrvexPayDelegateProxy::ONPayDelegateProxy = {};
  OrvexShareDelegateProxy::ONShareDelegateProxy = {};
  OrvexOpenBrowerDelegateProxy::ONOpenBrowerDelegateProxy = {};
  OrvexAccountDeleteProxy::ONAccountDeleteProxy = {};
  OrvexAccountUnCancellationDelegateProxy::ONAccountUnCancellationDelegateProxy = {};
  OrvexExitDelegateProxy::ONExitDelegateProxy = {};
  OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy = {};
  OrvexGetOAIDDelegateProxy::ONGetOAIDDelegateProxy = {};
  OrvexAndroidOaidDelegateProxy::ONOaidDelegateProxy = {};
}

namespace {

void appendUnit(std::string& out, unsigned unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The next code point of UTF-8 text at i (advancing i); U+FFFD for a malformed sequence,
// which consumes one byte.
unsigned nextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  unsigned cp = 0, min = 0;
  if (b0 < 0x80) { ++i; return b0; }
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
  else { ++i; return 0xFFFD; }
  // The last continuation byte sits at i + extra, so this check keeps the loop below inside the
  // text when a sequence is cut off.
  if (i + extra >= s.size()) { ++i; return 0xFFFD; }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
  // Unicode's end and lone surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
  i += extra + 1;
  return cp;
}

void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\b': out += "\\b"; ++i; continue;
      case '\f': out += "\\f"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    // Each call advances i by at least one byte, even on malformed input, so the loop ends.
    const unsigned cp = nextCodePoint(s, i);
    if (cp >= 32 && cp <= 126) {
      out += static_cast<char>(cp);
    } else if (cp >= 0x10000) {
      const unsigned v = cp - 0x10000;
      appendUnit(out, 0xD800 + (v >> 10));
      appendUnit(out, 0xDC00 + (v & 0x3FF));
    } else {
      appendUnit(out, cp);
    }
  }
  out += '"';
}

}  // namespace

// Entries keep the map's insertion order, as in {"a":"1", "b":"2"}; an empty map gives {}.
std::string encodeCompactMap(const TextMap& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out += ", ";
    first = false;
    appendQuoted(out, key);
    out += ':';
    appendQuoted(out, value);
  }
  out += '}';
  return out;
}

// No map gives an empty string, which stays distinct from the {} of an empty map.
std::string encodeOptionalMap(const std::optional<TextMap>& map) { return map ? encodeCompactMap(*map) : std::string(); }

std::optional<engine::JsonNode> parseMessageObject(std::string_view method, std::string_view text) {
  std::string error;
  std::optional<engine::JsonNode> node = engine::JsonNode::parse(text, &error);
  if (!node) {
    // The parser's wording quotes what it last read: keep only where it stopped.
    const size_t colon = error.find(':');
    // An error that begins "at byte 12:" is logged as "not valid JSON at byte 12"; without that
    // prefix no position is given.
    error = "not valid JSON" + (error.rfind("at byte ", 0) == 0 ? " " + error.substr(0, colon) : std::string());
  } else if (!node->isObject()) {
    node.reset();
    error = "not a JSON object";
  }
  if (!node) engine::ConsoleLog::error("OrvexSDK: message " + std::string(method) + " not read: " + error);
  return node;
}

// A missing member reads as "", while an explicit null reads as the word "null"; jsonMember in
// script_calls.cpp gives no value for both.
std::string memberText(const engine::JsonNode& object, std::string_view key) {
  const engine::JsonNode* member = object.find(key);
  if (!member) return {};
  if (member->isNull()) return "null";
  if (member->isScalar()) return member->text();
  return member->dump();
}

void traceHeader(std::string_view name) {
  engine::ConsoleLog::info(" ===========> " + std::string(name) + " <=========");
}

void traceField(std::string_view label, const Text& value) {
  engine::ConsoleLog::info(" ===========> " + std::string(label) + " :" + value.value_or("") + " <=========");
}

void traceRoleServer(const OrvexGameRoleInfo& role) {
  traceField("serverId", role.serverId);
  traceField("serverName", role.serverName);
  traceField("roleId", role.roleId);
  traceField("roleName", role.roleName);
}

void tracePayment(const OrvexPaymentParameters& payment) {
  traceField("goodsId", payment.goodsId);
  traceField("extraParams", payment.extraParams);
  traceField("cpOrder", payment.cpOrder);
  traceField("callbackUrl", payment.callbackUrl);
}

void traceShare(const OrvexShareInfo& share, const std::string& shareTo) {
  traceField("title", share.title);
  traceField("content", share.content);
  traceField("imgPath", share.imgPath);
  traceField("url", share.url);
  traceField("shareTo", shareTo);
}

}  // namespace harbor::sdk
