/*
 * Gives scripts one shared web view that forwards to a back end when ulite is set and otherwise
 * hands permitted pages to the system browser. Messages from pages arrive in OnJsCall as text and
 * are matched by name against the registered callbacks. The static ins reference remembers the
 * live view between calls to Ins and DisposeIns.
 */
#include "sdk/in_app_web_view.h"

#include <exception>
#include <string_view>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "platform/engine/find_object.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/world.h"
#include "resources/safe_name.h"

namespace harbor::sdk {
namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string localPagePrefix() { return "file://" + engine::Application::streamingAssetsPath().string(); }

// "/" and a safe store name: the only page paths LoadLocal opens.
bool isLocalPagePath(std::string_view filePath) {
  // The slash test comes first and guarantees one character, which keeps substr(1) in range.
  return startsWith(filePath, "/") && SafeName::IsValid(filePath.substr(1));
}

// What the system browser may be handed without a back end.
bool isOpenable(const std::string& url) {
  if (startsWith(url, "http://") || startsWith(url, "https://")) return true;
  const std::string local = localPagePrefix();
  return startsWith(url, local) && isLocalPagePath(std::string_view(url).substr(local.size()));
}

}  // namespace

InAppWebView* InAppWebView::Ins() {
  if (InAppWebView* live = ins.get()) return live;
  if (!engine::World::current()) return nullptr;
  InAppWebView* view = engine::findObjectOfType<InAppWebView>();
  if (!view) view = &engine::SceneObject::create("InAppWebView")->addComponent<InAppWebView>();
  // Applied to a found view as well as a created one, so both outlive a scene change.
  view->sceneObject().dontDestroyOnLoad();
  ins = engine::Ref<InAppWebView>(view);
  return view;
}

void InAppWebView::DisposeIns() {
  InAppWebView* view = ins.get();
  ins.reset();
  if (!view) return;
  engine::destroy(&view->sceneObject());
  view->Dispose();
}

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

void InAppWebView::LoadUrl(const std::string& url) {
  // With a back end the address goes straight to it, and isOpenable is not consulted.
  if (ulite) return ulite->LoadUrl(url);
  if (!isOpenable(url)) {
    engine::ConsoleLog::error("InAppWebView: refused to open an address: only http, https and packaged pages are opened.");
    return;
  }
  engine::Device::openURL(url);
}

void InAppWebView::LoadLocal(const std::string& filePath) {
  // Checked before LoadUrl, so the name rule holds with a back end too.
  if (!isLocalPagePath(filePath)) {
    engine::ConsoleLog::error("InAppWebView: refused to open a packaged page: unsafe name.");
    return;
  }
  LoadUrl(localPagePrefix() + filePath);
}

bool InAppWebView::RegistJsInterfaceAction(const std::string& name, JsAction callback) {
  if (!callback) {
    engine::ConsoleLog::error("InAppWebView: no callback for " + name);
    return false;
  }
  // A second registration under the same name replaces the first.
  jsActionsDic[name] = std::move(callback);
  return true;
}

void InAppWebView::UnregistJsInterfaceAction(const std::string& name, const JsAction&) { jsActionsDic.erase(name); }

void InAppWebView::OnJsCall(const std::string& msg) {
  engine::ConsoleLog::info("OnJsCall >>> " + msg);
  try {
    // "share?id=5?x" gives the name "share" and the argument "id=5?x". "close" has no argument,
    // while "close?" has an empty one.
    size_t q = msg.find('?');
    std::string name = msg.substr(0, q);
    std::optional<std::string> arg;
    if (q != std::string::npos) arg = msg.substr(q + 1);
    auto it = jsActionsDic.find(name);
    if (it == jsActionsDic.end()) return;
    JsAction action = it->second;  // the callback may unregister or replace its own entry
    action(arg);
  } catch (const std::exception&) {
    // Here name() is the component's own name; the local string called name ended with the try
    // block.
    engine::ConsoleLog::info(name() + "：Wrong JS Msg [" + msg + "]");
  }
}

std::string InAppWebView::getFullName(const engine::SceneObject& object) { return engine::pathOf(object); }

}  // namespace harbor::sdk
