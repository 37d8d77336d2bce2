#pragma once
// Touch, mouse and key state as the frame loop sees it. Set by tests or by the executable before a
// frame; edges ("pressed/released this frame") are relative to the previous frame, which the
// world closes at the end of each step. Main thread only.

#include <vector>

namespace harbor::engine {

struct Vector2 {
  float x = 0;
  float y = 0;
  bool operator==(const Vector2&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

enum class KeyCode { Escape };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // screen pixels from the lower left corner
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static bool touchSupported();
  static void setTouchSupported(bool supported);

  static int touchCount();
  static Touch getTouch(int index);  // a default touch for an index out of range
  static void setTouches(std::vector<Touch> touches);

  // Held now / went down this frame / came up this frame. Buttons 0..2.
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static void setMouseButton(int button, bool held);
  static Vector2 mousePosition();
  static void setMousePosition(Vector2 position);

  // Keys: held now / went down this frame.
  static bool getKey(KeyCode key);
  static bool getKeyDown(KeyCode key);
  static void setKey(KeyCode key, bool held);

  // Start of a fresh run: nothing touched or held, touch support off.
  static void reset();
  // Called by the world at the end of each frame.
  static void endFrame();
};

}  // namespace harbor::engine
