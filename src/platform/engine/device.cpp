/*
 * Keeps the device's settings in one shared state and passes platform events to the current
 * world's components. openURL only records the addresses it accepts; SendMessageToObject asks one
 * named object, while the pause and quit notices go round a list gathered beforehand.
 */
#include "platform/engine/device.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"

namespace harbor::engine {
namespace {

struct DeviceState {
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  float battery = -1.0f;
  std::string clipboard;
  bool diskLow = false;
  std::vector<std::string> opened;
};

// Built on first use, so a caller during static initialisation still finds it ready.
DeviceState& state() {
  static DeviceState s;
  return s;
}

// rfind with position 0 can match only at the start, so the rest of the text isn't searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A file: address (or a plain path) naming a regular file inside the folder `folder`.
bool isFileInside(const std::filesystem::path& folder, const std::string& url) {
  std::string path = url;
  if (startsWith(path, "file://")) path = path.substr(7);
  if (path.empty() || folder.empty()) return false;
  std::error_code ec;
  // Both paths are resolved before they are compared, so '..' steps and symbolic links count by
  // where they lead.
  const auto root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  const auto target = std::filesystem::weakly_canonical(path, ec);
  if (ec || !std::filesystem::is_regular_file(target, ec)) return false;
  // Compared part by part, not as text: for the root /data/store, the file /data/store2/a fails at
  // store against store2, though the text begins alike.
  auto r = root.begin();
  auto t = target.begin();
  for (; r != root.end(); ++r, ++t)
    if (t == target.end() || *r != *t) return false;
  return true;
}

}  // namespace

NetworkReachability Device::reachability() { return state().reachability; }
void Device::setReachability(NetworkReachability value) { state().reachability = value; }
float Device::batteryLevel() { return state().battery; }
void Device::setBatteryLevel(float level) { state().battery = level; }
std::string Device::clipboard() { return state().clipboard; }
void Device::setClipboard(std::string text) { state().clipboard = std::move(text); }
bool Device::diskLow() { return state().diskLow; }
void Device::setDiskLow(bool low) { state().diskLow = low; }

bool Device::openURL(const std::string& url) {
  const bool web = startsWith(url, "http://") || startsWith(url, "https://");
  // A web address skips the file checks; other text must name an existing file in one of the two
  // folders.
  if (!web && !isFileInside(Application::persistentDataPath(), url) &&
      !isFileInside(Application::streamingAssetsPath(), url)) {
    ConsoleLog::error("Failed to open '" + url + "': only http, https and files inside the store are opened.");
    return false;
  }
  state().opened.push_back(url);
  return true;
}

// This is the live list: later openURL calls add to it and reset empties it, so copy it to keep a
// snapshot.
const std::vector<std::string>& Device::openedURLs() { return state().opened; }

void Device::reset() {
  // The language and identifier aren't in DeviceState, so they are reset on their own.
  state() = DeviceState();
  setSystemLanguage(SystemLanguage::English);
  setUniqueIdentifier({});
}

bool SendMessageToObject(const std::string& objectName, const std::string& method, const std::string& value) {
  World* world = World::current();
  SceneObject* target = world ? world->find(objectName) : nullptr;
  if (!target) {
    ConsoleLog::error("Failed to send message '" + method + "': no scene object named '" + objectName + "'.");
    return false;
  }
  bool taken = false;
  // No stop at the first taker: each live component is offered the message, and one acceptance is
  // enough for true.
  for (const auto& component : target->components())
    if (component && component->alive() && !component->destroying() && component->receiveMessage(method, value))
      taken = true;
  if (!taken)
    ConsoleLog::error("Failed to send message '" + method + "' to '" + objectName + "': no component takes it.");
  return taken;
}

namespace {

// Every live component of the current world, gathered first so that a hearer may destroy
// objects while the notice goes round.
std::vector<Ref<Component>> liveComponents() {
  std::vector<Ref<Component>> out;
  World* world = World::current();
  if (!world) return out;
  // A parent comes before its children, and inactive objects are visited too.
  std::function<void(SceneObject&)> visit = [&](SceneObject& object) {
    for (const auto& component : object.components())
      if (component && component->alive() && !component->destroying()) out.emplace_back(component.get());
    for (Transform* child : object.transform().children()) visit(child->sceneObject());
  };
  for (SceneObject* root : world->roots()) visit(*root);
  return out;
}

}  // namespace

void SendApplicationPause(bool paused) {
  // Checked again because an earlier hearer may have destroyed this one since the list was made.
  for (const Ref<Component>& component : liveComponents())
    if (component && !component->destroying()) component->onApplicationPause(paused);
}

void SendApplicationQuit() {
  for (const Ref<Component>& component : liveComponents())
    if (component && !component->destroying()) component->onApplicationQuit();
}

}  // namespace harbor::engine
