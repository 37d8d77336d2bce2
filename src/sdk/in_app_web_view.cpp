#include "sdk/in_app_web_view.h"

#include <exception>

#include "platform/engine/console_log.h"

namespace harbor::sdk {

void InAppWebView::Dispose() {
  if (ulite) ulite->Close();
  ulite.reset();
}

void InAppWebView::Show(int top, int bottom, int left, int right) {
  if (ulite) ulite->Show(top, bottom, left, right);
}

void InAppWebView::Close() {
  if (ulite) ulite->Close();
}

void InAppWebView::CallJS(const std::string& funName, const std::string& msg) {
  if (ulite) ulite->CallJS(funName, msg);
}

bool InAppWebView::RegistJsInterfaceAction(const std::string& name, JsAction callback) {
  if (!callback) {
    engine::ConsoleLog::error("InAppWebView: no callback for " + name);
    return false;
  }
  jsActionsDic[name] = std::move(callback);
  return true;
}

void InAppWebView::UnregistJsInterfaceAction(const std::string& name, const JsAction&) { jsActionsDic.erase(name); }

void InAppWebView::OnJsCall(const std::string& msg) {
  engine::ConsoleLog::info("OnJsCall >>> " + msg);
  try {
    size_t q = msg.find('?');
    std::string name = msg.substr(0, q);
    std::optional<std::string> arg;
    if (q != std::string::npos) arg = msg.substr(q + 1);
    auto it = jsActionsDic.find(name);
    if (it == jsActionsDic.end()) return;
    JsAction action = it->second;  // the callback may unregister or replace its own entry
    action(arg);
  } catch (const std::exception&) {
    engine::ConsoleLog::info(name() + "：Wrong JS Msg [" + msg + "]");
  }
}

}  // namespace harbor::sdk
