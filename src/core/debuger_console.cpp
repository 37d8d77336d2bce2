#include "core/debuger_console.h"

#include <algorithm>
#include <cstdio>

#include "core/debuger.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"

namespace harbor {
namespace {

std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string joinCommas(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ',';
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string DebugerConsole::quadrantOf(float x, float y) {
  bool right = x > static_cast<float>(engine::Screen::width() / 2);
  bool upper = y > static_cast<float>(engine::Screen::height() / 2);
  if (upper) return right ? "1" : "2";
  return right ? "4" : "3";
}

void DebugerConsole::setUp() {
  float w = static_cast<float>(engine::Screen::width());
  float h = static_cast<float>(engine::Screen::height());
  screenRect = {0, 0, w, h};
  float side = std::min(w, h) / 1.1f;
  windRect = {10, 10, side, side};
  triggerArr = splitCommas(defaultTrigger);
}

void DebugerConsole::addXiangXian(float x, float y) {
  std::string digit = quadrantOf(x, y);
  if (triggerNow.empty() || triggerNow.back() != digit) triggerNow.push_back(std::move(digit));
}

void DebugerConsole::checkTriggerShowGUI() {
  if (Debuger::logToGUI) {
    std::string gesture = joinCommas(triggerNow);
    auto it = triggerMap.find(gesture);
    if (it != triggerMap.end()) {
      auto callbacks = it->second;  // a callback may register more
      for (auto& callback : callbacks)
        if (callback) callback(gesture);
    }
  } else if (triggerNow == triggerArr) {
    Debuger::logToConsole = true;
    Debuger::logToGUI = true;
    Debuger::setShouldDebug();
  }
  triggerNow.clear();
}

void DebugerConsole::update() {
  if (Debuger::logToGUI) {
    float dt = engine::Time::deltaTime();
    timeleft -= dt;
    // A frame of no game time (time scale 0) has no rate to add.
    if (dt > 0) {
      accum += engine::Time::timeScale() / dt;
      ++frames;
    }
    if (timeleft <= 0) {
      char text[48];
      std::snprintf(text, sizeof text, "%.2f", frames ? accum / static_cast<float>(frames) : 0.0f);
      frameStr = text;
      timeleft += updateInterval;
      accum = 0;
      frames = 0;
    }
  }
  if (engine::Input::touchSupported()) {
    if (engine::Input::touchCount() == 1) {
      engine::Touch touch = engine::Input::getTouch(0);
      if (touch.phase == engine::TouchPhase::Ended) checkTriggerShowGUI();
      else if (touch.phase == engine::TouchPhase::Moved) addXiangXian(touch.position.x, touch.position.y);
    }
  } else if (engine::Input::getMouseButtonUp(0)) {
    checkTriggerShowGUI();
  } else if (engine::Input::getMouseButton(0)) {
    engine::Vector2 p = engine::Input::mousePosition();
    addXiangXian(p.x, p.y);
  }
}

void DebugerConsole::onGUI() {
  using engine::Gui;
  namespace gui = engine::gui;
  if (!Debuger::able || !Debuger::logToGUI) return;
  if (!isOpen) {
    if (Gui::button("Open", {gui::minWidth(100), gui::minHeight(60)})) {
      isOpen = true;
      scrollPos.y = 2147483648.0f;
    }
    return;
  }
  if (!newBarStyle) {
    auto& skin = Gui::skin();
    engine::GuiStyle bar = skin.verticalScrollbar;
    bar.fixedWidth = 50;
    bar.stretchWidth = true;
    skin.verticalScrollbar = bar;
    engine::GuiStyle thumb = skin.verticalScrollbarThumb;
    thumb.fixedWidth = 48;
    thumb.stretchWidth = true;
    thumb.alignment = engine::TextAnchor::MiddleCenter;
    skin.verticalScrollbarThumb = thumb;
    newBarStyle = true;
  }
  while (!Debuger::toLogQueue.empty()) {
    auto& [msg, color] = Debuger::toLogQueue.front();
    Debuger::logList.push_back({std::move(msg), engine::GuiStyle{18, true, color}});
    Debuger::toLogQueue.pop_front();
  }
  // One line a pass, as lines arrive at most a few a frame.
  if (Debuger::logList.size() > static_cast<size_t>(Debuger::saveLogCout)) Debuger::logList.pop_front();
  windRect = Gui::window(0, windRect, [this](int id) { debugWindow(id); }, "DebugWindow(fps:" + frameStr + ")");
}

void DebugerConsole::debugWindow(int) {
  using engine::Gui;
  namespace gui = engine::gui;
  const Gui::Options big = {gui::minWidth(60), gui::minHeight(60)};
  Gui::beginArea({offset, offset, windRect.width - 2 * offset, windRect.height - 2 * offset});
  Gui::space(10);
  Gui::beginHorizontal();
  if (Gui::button("Close", big)) isOpen = false;
  Gui::space(5);
  if (Gui::button("Clear", big)) Debuger::logList.clear();
  Gui::space(5);
  if (Gui::button("Hide", big)) Debuger::logToGUI = false;
  Gui::endHorizontal();
  Gui::space(5);
  scrollPos = Gui::beginScrollView(scrollPos, {gui::width(windRect.width - 2 * offset)});
  for (const auto& line : Debuger::logList) Gui::label(line.msg, line.style);
  Gui::endScrollView();
  Gui::beginHorizontal();
  if (Gui::button("Save", {gui::maxWidth(80), gui::minHeight(60)})) Debuger::saveLogToDisk();
  Gui::space(50);
  if (Gui::button("Up", big)) scrollPos.y -= 0.7f * windRect.height;
  if (Gui::button("Down", big)) scrollPos.y += 0.7f * windRect.height;
  Gui::endHorizontal();
  Gui::endArea();
  Gui::dragWindow(screenRect);
}

void DebugerConsole::onDestroy() {
  if (Debuger::instance.get() == this && Debuger::able) Debuger::able = false;
}

}  // namespace harbor
