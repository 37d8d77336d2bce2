#pragma once
// The screen size in pixels, set by tests or the executable. Main thread only.

namespace harbor::engine {

class Screen {
 public:
  static int width();
  static int height();
  static void setSize(int width, int height);
};

}  // namespace harbor::engine
