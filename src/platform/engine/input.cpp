#include "platform/engine/input.h"

#include <array>
#include <cstddef>

namespace harbor::engine {
namespace {

struct State {
  bool touchSupported = false;
  std::vector<Touch> touches;
  std::array<bool, 3> held{};
  std::array<bool, 3> heldBefore{};
  Vector2 mouse;
  std::array<bool, 1> keys{};
  std::array<bool, 1> keysBefore{};
};

State& state() {
  static State s;
  return s;
}

bool valid(int button) { return button >= 0 && button < 3; }

}  // namespace

bool Input::touchSupported() { return state().touchSupported; }
void Input::setTouchSupported(bool supported) { state().touchSupported = supported; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }
Touch Input::getTouch(int index) {
  auto& t = state().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
void Input::setTouches(std::vector<Touch> touches) { state().touches = std::move(touches); }

bool Input::getMouseButton(int button) { return valid(button) && state().held[button]; }
bool Input::getMouseButtonDown(int button) {
  return valid(button) && state().held[button] && !state().heldBefore[button];
}
bool Input::getMouseButtonUp(int button) {
  return valid(button) && !state().held[button] && state().heldBefore[button];
}
void Input::setMouseButton(int button, bool held) {
  if (valid(button)) state().held[button] = held;
}
Vector2 Input::mousePosition() { return state().mouse; }
void Input::setMousePosition(Vector2 position) { state().mouse = position; }

bool Input::getKey(KeyCode key) { return state().keys[static_cast<size_t>(key)]; }
bool Input::getKeyDown(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return state().keys[i] && !state().keysBefore[i];
}
void Input::setKey(KeyCode key, bool held) { state().keys[static_cast<size_t>(key)] = held; }

void Input::reset() { state() = State{}; }
void Input::endFrame() {
  state().heldBefore = state().held;
  state().keysBefore = state().keys;
}

}  // namespace harbor::engine
