#pragma once
// The screen size in pixels, set by tests or the executable. Main thread only.

namespace harbor::engine {

class Screen {
 public:
  static int width();
  static int height();
  static void setSize(int width, int height);

  // Seconds of no input before the device dims; kNeverSleep keeps it awake.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static int sleepTimeout();
  static void setSleepTimeout(int timeout);
};

}  // namespace harbor::engine
