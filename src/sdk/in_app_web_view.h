#pragma once
// The in-app web view of this build: no back end is ever set (ulite), so Show, Close and CallJS
// do nothing and pages open in the system browser. Pages call back by name through OnJsCall.
// Main thread only.
//
// Ins() is the live view: an existing one of the current world, else a new scene object named
// "InAppWebView" carrying one; either way its object survives scene loads. None without a world.
// DisposeIns() destroys that object, closes its back end (when set) and forgets both.
//
// LoadUrl(url) goes to the back end when there is one. Without one, only http:, https: and the
// packaged page URL that LoadLocal makes ("file://" + streaming assets + "/" + safe name) reach
// the system browser; any other URL (javascript:, intent:, market:, mailto:, tel:, other files)
// gives one error line and opens nothing.
// LoadLocal(filePath) opens "file://" + the streaming-assets folder + filePath, where filePath is
// "/" followed by a safe store name (no empty, "." or ".." segment, backslash or control
// character); anything else gives one error line and opens nothing.
//
// OnJsCall(msg) logs a marker line and the message; the name is the text before the first "?",
// the argument the text after it (none without a "?"). A registered callback is called through
// a copy, so it may unregister or replace itself; an error it raises is logged as
// "<view name>：Wrong JS Msg [<msg>]", the message inserted as text, never read as a format.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace harbor::sdk {

class InAppWebViewPlatform {
 public:
  virtual ~InAppWebViewPlatform() = default;
  virtual void Show(int top, int bottom, int left, int right) = 0;
  virtual void LoadUrl(const std::string& url) = 0;
  virtual void CallJS(const std::string& funName, const std::string& msg) = 0;
  virtual void Close() = 0;
};

class InAppWebViewIos : public InAppWebViewPlatform {
 public:
  explicit InAppWebViewIos(std::string receiverName) : m_receiver(std::move(receiverName)) {}
  void Show(int, int, int, int) override {}
  void LoadUrl(const std::string&) override {}
  void CallJS(const std::string&, const std::string&) override {}
  void Close() override {}

 private:
  std::string m_receiver;
};

class InAppWebView : public engine::Component {
 public:
  using JsAction = std::function<void(std::optional<std::string>)>;

  std::map<std::string, JsAction> jsActionsDic;
  std::unique_ptr<InAppWebViewPlatform> ulite;

  static InAppWebView* Ins();
  static void DisposeIns();

  void Init() {}
  // Closes the back end, when there is one, and drops it.
  void Dispose();
  void Show(int top, int bottom, int left, int right);
  void Close();
  void CallJS(const std::string& funName, const std::string& msg);
  void LoadUrl(const std::string& url);
  void LoadLocal(const std::string& filePath);
  // Sets the entry of `name`; a callback of none is refused (false, one error line).
  bool RegistJsInterfaceAction(const std::string& name, JsAction callback);
  // Removes the entry of `name`; the callback is not compared.
  void UnregistJsInterfaceAction(const std::string& name, const JsAction& callback);
  void OnJsCall(const std::string& msg);

  // The object's place in the scene: its name after each parent's name and "/" ("UI/Web/View").
  static std::string getFullName(const engine::SceneObject& object);
  static std::string getFullName(const engine::Component& component) { return getFullName(component.sceneObject()); }

 private:
  static inline engine::Ref<InAppWebView> ins;
};

}  // namespace harbor::sdk
