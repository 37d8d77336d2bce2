#pragma once
// The on-screen debug console of Debuger: a component on the scene object "Kem_Debuger" that
// counts the frame rate, watches for the unlock gesture and registered gestures, and draws the
// log window with the immediate-mode GUI. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/gui.h"

namespace harbor {

class DebugerConsole : public engine::Component {
 public:
  // The unlock gesture, quadrant digits joined by ","; a build setting, read when a console is set up.
  static inline std::string defaultTrigger = "2,4,2,4,2,4,2,4,2,4,2,4,2,4,2,4,2,4,2,4,2,4,2";

  // Quadrant digit of a point in screen pixels from the lower left: "1" upper right, "2" upper
  // left, "3" lower left, "4" lower right. Points on a half line count as lower or left.
  static std::string quadrantOf(float x, float y);

  // Rectangles from the screen size and the unlock gesture from defaultTrigger.
  void setUp();
  void addXiangXian(float x, float y);
  void checkTriggerShowGUI();
  void debugWindow(int id);

  engine::Rect windRect;
  engine::Rect screenRect;
  bool isOpen = false;
  engine::Vector2 scrollPos;
  float offset = 10;
  bool newBarStyle = false;
  std::vector<std::string> triggerNow;
  std::vector<std::string> triggerArr;
  std::map<std::string, std::vector<std::function<void(const std::string&)>>> triggerMap;
  float updateInterval = 0.3f;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  std::string frameStr;

 protected:
  void update() override;
  void onGUI() override;
  void onDestroy() override;
};

}  // namespace harbor
