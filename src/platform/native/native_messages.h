#pragma once
// The native side's messages to scene objects: a native SDK posts (object name, method, text)
// from any of its threads; the main thread delivers each at its next queue drain, in posting
// order, through engine::SendMessageToObject to the named object's receivers (components
// answer from their message table, see engine/message_table.h).
//
// An unknown object or method gives one error line and the message is dropped. An exception
// from a receiver is logged with the object and method (not the text, which may carry tokens)
// and ends there: the next message still runs.

#include <string>

namespace harbor::native {

// Any thread.
void postNativeMessage(std::string objectName, std::string method, std::string text);

}  // namespace harbor::native
