/*
 * Turns a native callback into a task on the main thread's queue; the task owns its three strings
 * and contains whatever the receiver throws.
 */
#include "platform/native/native_messages.h"

#include <exception>
#include <utility>

#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "platform/engine/main_thread.h"

namespace harbor::native {

void postNativeMessage(std::string objectName, std::string method, std::string text) {
  // The strings are moved into the closure because it can run after the posting call has returned.
  engine::postToMainThread([objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
    try {
      engine::SendMessageToObject(objectName, method, text);
    } catch (const std::exception& e) {
      engine::ConsoleLog::error("Message '" + method + "' to '" + objectName + "' failed: " + e.what());
    } catch (...) {
      engine::ConsoleLog::error("Message '" + method + "' to '" + objectName + "' failed.");
    }
  });
}

}  // namespace harbor::native
