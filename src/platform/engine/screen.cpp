/*
 * Keeps the screen size and the sleep timeout in process-wide variables that the static accessors
 * read and write.
 */
#include "platform/engine/screen.h"

namespace harbor::engine {
namespace {
int g_width = 1280;
int g_height = 720;
int g_sleepTimeout = Screen::kSystemSetting;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::setSize(int width, int height) {
  // A negative size is stored as 0.
  g_width = width > 0 ? width : 0;
  g_height = height > 0 ? height : 0;
}

int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::setSleepTimeout(int timeout) { g_sleepTimeout = timeout; }

}  // namespace harbor::engine
