/*
 * Makes the network classes callable from scripts by registering them in a script domain under
 * fixed names. Entries forward to the host methods, with small adapters where an overload has to
 * be picked or an argument converted. Events reach a script through Update, which passes the id
 * and, in the callback form, the code; the script fetches the payload with GetCurMsg while that
 * call runs.
 */
#include "net/net_bindings.h"

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/game_event_dispatcher.h"
#include "net/message_handle.h"
#include "net/net_bytes_cache.h"
#include "platform/script/binding.h"
#include "platform/script/byte_array.h"
#include "platform/script/delegate.h"

namespace harbor {
namespace {

using script::bindClass;
using script::ByteArray;

// A script's byte array is checked and copied when it is sent: the send path owns its copy.
NetBytes copyForSend(const ByteArray& bytes, int size) {
  // Size may be smaller than the array, which sends only its first part, but never larger: 12 for
  // an array of 10 bytes throws, while 0 passes and gives an empty payload.
  if (size < 0 || static_cast<size_t>(size) > bytes.data.size())
    throw std::out_of_range("size " + std::to_string(size) + " does not fit an array of " +
                            std::to_string(bytes.data.size()) + " bytes");
  NetBytes copy = GlobalNetBytesCache::Alloc(size);
  // An empty array may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (size > 0) std::memcpy(copy->data.data(), bytes.data.data(), static_cast<size_t>(size));
  return copy;
}

}  // namespace

void bindNet(script::Domain& domain) {
  // The send path's view of a message; script classes implement it through the message adapter.
  bindClass<IMsg>(domain, "IMsg")
      .method("GetMsgId", &IMsg::GetMsgId)
      .method("GetMsgSize", &IMsg::GetMsgSize)
      .method("GetMsgData", &IMsg::GetMsgData);

  bindClass<BaseMessage>(domain, "BaseMessage")
      .method("GetLocalData", &BaseMessage::GetLocalData)
      .method("Read", [](BaseMessage& m, ByteArray& bytes, int offset) { return m.Read(bytes, offset); }, {"bytes", "offset"})
      .method("Write", [](BaseMessage& m, ByteArray& bytes, int offset) { return m.Write(bytes, offset); }, {"bytes", "offset"})
      .method("WriteWithType", [](BaseMessage& m, ByteArray& bytes, int offset) { return m.WriteWithType(bytes, offset); },
              {"bytes", "offset"})
      .method("Reset", &BaseMessage::Reset)
      .method("GetMsgId", [](BaseMessage& m) { return m.GetMsgId(); });

  // Scripts get getters only. A record is recycled right after its dispatch, which clears msg and
  // ByteContent and lets another event reuse it, so a script must take what it needs during the
  // callback and not keep the record.
  bindClass<RMessage>(domain, "RMessage")
      .property("MsgId", [](const RMessage& r) { return r.MsgId; })
      .property("msg", [](const RMessage& r) { return r.msg; })
      .property("ByteContent", [](const RMessage& r) { return r.ByteContent; });

  // The Send with bytes copies the script's array, so the script may change it afterwards. The two
  // message forms both end in the host's IMsg overload, which a BaseMessage pointer converts to.
  bindClass<MessageHandle>(domain, "MessageHandle")
      .staticMethod("GetInstance", [](int id) { return MessageHandle::GetInstance(id); }, {"id"})
      .staticProperty("ConnectSucceedEvt", [] { return MessageHandle::ConnectSucceedEvt; })
      .staticProperty("DisconnectEvt", [] { return MessageHandle::DisconnectEvt; })
      .method("GetCurMsg", &MessageHandle::GetCurMsg)
      .method("BeginConnect", &MessageHandle::BeginConnect, {"ip", "port"})
      .method("Send",
              [](MessageHandle& h, int msgId, const ByteArray& bytes, int size) { h.Send(msgId, copyForSend(bytes, size), size); },
              {"msgId", "bytes", "size"})
      .method("Send", [](MessageHandle& h, std::shared_ptr<BaseMessage> msg) { h.Send(std::move(msg)); }, {"msg"})
      .method("Send", [](MessageHandle& h, std::shared_ptr<IMsg> msg) { h.Send(std::move(msg)); }, {"msg"})
      .method("CloseSocket", &MessageHandle::CloseSocket)
      .method("IsConnected", &MessageHandle::IsConnected)
      .method("Update", [](MessageHandle& h, GameEventDispatcher& dispatcher) { h.Update(&dispatcher); }, {"dispatcher"})
      .method("Update", [](MessageHandle& h, std::function<void(int, int)> callback) { h.Update(callback); }, {"callback"});

  // An empty type that only gives bindClass something to attach the static functions to.
  struct BigEndianApi {};
  // Each width has its own script name, and the cast picks the matching host overload. The 16-bit
  // forms keep only the low 16 bits of the argument, so 65537 goes in as 1.
  bindClass<BigEndianApi>(domain, "BigEndian")
      .staticMethod("ToBigEndian", [](lua_Integer v) { return lua_Integer(BigEndian::ToBigEndian(std::int64_t(v))); }, {"value"})
      .staticMethod("ToBigEndian32", [](int v) { return BigEndian::ToBigEndian(std::int32_t(v)); }, {"value"})
      .staticMethod("ToBigEndian16", [](int v) { return int(BigEndian::ToBigEndian(std::int16_t(v))); }, {"value"})
      .staticMethod("FromBigEndian", [](lua_Integer v) { return lua_Integer(BigEndian::FromBigEndian(std::int64_t(v))); }, {"value"})
      .staticMethod("FromBigEndian32", [](int v) { return BigEndian::FromBigEndian(std::int32_t(v)); }, {"value"})
      .staticMethod("FromBigEndian16", [](int v) { return int(BigEndian::FromBigEndian(std::int16_t(v))); }, {"value"});
  struct BytesUtilsApi {};
  bindClass<BytesUtilsApi>(domain, "BytesUtils")
      .staticMethod("IntToBytes", [](std::shared_ptr<ByteArray> bytes, int value) {
        // The array is dereferenced on the next line, so a missing one is turned into a readable
        // error first.
        if (!bytes) throw std::invalid_argument("bytes is nil");
        BytesUtils::IntToBytes(*bytes, value);
        // Hands back the same array object it was given, not a new one.
        return bytes;
      }, {"bytes", "value"})
      .staticMethod("BytesToInt", [](const ByteArray& bytes, int offset) { return BytesUtils::BytesToInt(bytes, offset); },
                    {"bytes", "offset"});
}

}  // namespace harbor
