#pragma once
// The plug-in's compact map encoding, and the readings and traces its back ends share.
//
// encodeCompactMap: a JSON object with no white space but the blank after each comma, entries
// in insertion order: {"a":"1", "b":"2"}; "{}" for an empty map. Inside quotes the quotation
// mark and backslash are escaped, \b \f \n \r \t are written as such, and every other character
// outside printable ASCII (32-126) as \uXXXX (lower-case hex) of its UTF-16 units: U+1F600 is
// \ud83d\ude00. The text is read as UTF-8; a malformed sequence is written as \ufffd.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/json_tree.h"
#include "sdk/orvex_types.h"

namespace harbor::sdk {

std::string encodeCompactMap(const TextMap& map);
// The encoding of an optional map: the empty text when none is given (not "{}").
std::string encodeOptionalMap(const std::optional<TextMap>& map);

// A callback message's text read as a JSON object; none, with an error line naming the method
// and the parser's reason (never the text, which may carry tokens), when it is not one.
std::optional<engine::JsonNode> parseMessageObject(std::string_view method, std::string_view text);
// A member of a message object: absent reads "", a string its text, a number or boolean its
// literal text, null "null", an object or array its compact JSON text.
std::string memberText(const engine::JsonNode& object, std::string_view key);

// Runs fn on a callback message read as a JSON object; nothing but the error line when it is not.
template <class F>
void withMessageObject(const char* method, const std::string& text, F&& fn) {
  if (std::optional<engine::JsonNode> object = parseMessageObject(method, text)) fn(*object);
}
// The slot's handler called with the leading arguments and the value of "msg".
template <class H, class... Lead>
void callWithMsg(const char* method, const std::string& text, const H& slot, Lead... lead) {
  withMessageObject(method, text, [&](const engine::JsonNode& o) { callSlot(slot, lead..., Text(memberText(o, "msg"))); });
}

// Debug trace lines: " ===========> name <=========" and " ===========> label :value <=========".
void traceHeader(std::string_view name);
void traceField(std::string_view label, const Text& value);
// The field lines both back ends share: a role's serverId, serverName, roleId and roleName; a
// payment's goodsId, extraParams, cpOrder and callbackUrl; a share's title, content, imgPath,
// url and then shareTo with the given text.
void traceRoleServer(const OrvexGameRoleInfo& role);
void tracePayment(const OrvexPaymentParameters& payment);
void traceShare(const OrvexShareInfo& share, const std::string& shareTo);

}  // namespace harbor::sdk
