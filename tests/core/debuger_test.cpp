/*
 * Checks the Debuger logging facade, from turning arguments into text, through the waiting queue
 * and the engine log, to the on-screen console with its unlock gesture. A logged line goes to the
 * engine log and also waits in toLogQueue until an open console window moves it to logList.
 * Debuger keeps its state in statics, so the fixture resets it around each test. Tests on
 * DebugerTest run without a game world, while those on DebugerConsoleTest add one, and there the
 * first log call creates the console.
 */
#include "core/debuger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "core/debuger_console.h"
#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/prefs.h"
#include "platform/engine/screen.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using engine::Gui;
using engine::LogCapture;
using engine::LogType;
using engine::Vector2;

TEST(DebugerJoin, ValuesReadAsTheScriptsPrintThem) {
  // A typed null pointer takes another path than the nullptr literal, and both must print Null.
  const char* none = nullptr;
  EXPECT_EQ(debuger_detail::join("a", nullptr, 3), "a,Null,3");
  EXPECT_EQ(debuger_detail::join(none, true, false, 'x', std::string("s")), "Null,True,False,x,s");
  struct Case {
    std::string got;
    const char* want;
  };
  // Numbers print as the shortest text that reads back to the same value of their own type, so a
  // third has 16 digits as double and 8 as float. Exponents start at 1E+15 for double but at 1E+07
  // for float, and at the small end 0.0001 is still plain while 1e-5 is not. Negative zero loses
  // its sign.
  const Case cases[] = {
      {debuger_detail::join(0.1f), "0.1"},
      {debuger_detail::join(0.1), "0.1"},
      {debuger_detail::join(3.0), "3"},
      {debuger_detail::join(-2.25), "-2.25"},
      {debuger_detail::join(1.0 / 3), "0.3333333333333333"},
      {debuger_detail::join(1.0f / 3), "0.33333334"},
      {debuger_detail::join(1e20), "1E+20"},
      {debuger_detail::join(1e15), "1E+15"},
      {debuger_detail::join(1e14), "100000000000000"},
      {debuger_detail::join(0.0001), "0.0001"},
      {debuger_detail::join(1e-5), "1E-05"},
      {debuger_detail::join(1234567.0f), "1234567"},
      {debuger_detail::join(1e7f), "1E+07"},
      {debuger_detail::join(-0.0), "0"},
      {debuger_detail::join(std::nan("")), "NaN"},
      {debuger_detail::join(-std::numeric_limits<double>::infinity()), "-Infinity"},
      {debuger_detail::join(std::numeric_limits<long long>::min()), "-9223372036854775808"},
      {debuger_detail::join(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.got, c.want);
  }
}

class DebugerTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so dir is ready for the paths. The 1000 by 800 screen
  // is what the window size and the stroke points further down are worked out from.
  DebugerTest() {
    Debuger::reset();
    engine::Application::setDataPath(dir.path());
    engine::Application::setPersistentDataPath(dir.path() / "persistent");
    engine::Application::setIdentifier("com.test.game");
    engine::Prefs::deleteAll();
    engine::Screen::setSize(1000, 800);
  }
  ~DebugerTest() override {
    Debuger::reset();
    engine::Application::reset();
  }
  // Copies the waiting texts, oldest first, so that tests can compare them without the colours.
  std::vector<std::string> queued() const {
    std::vector<std::string> out;
    for (const auto& [text, color] : Debuger::toLogQueue) out.push_back(text);
    return out;
  }
  harbor::testing::TempDir dir;
  LogCapture log;
};

TEST_F(DebugerTest, WithoutAGameLinesGoToTheConsoleLogByKind) {
  Debuger::Log("a", 1);
  Debuger::Wrn("w");
  Debuger::Err("e");
  EXPECT_EQ(log.texts(LogType::Info), (std::vector<std::string>{"a,1"}));
  EXPECT_EQ(log.texts(LogType::Warning), (std::vector<std::string>{"w"}));
  EXPECT_EQ(log.texts(LogType::Error), (std::vector<std::string>{"e"}));
  EXPECT_FALSE(Debuger::instance);
  // Each queue entry pairs the text with its colour, and that colour is what later tells an error
  // from a plain line.
  EXPECT_EQ(Debuger::toLogQueue.back().second, Debuger::colorErr);
}

TEST_F(DebugerTest, RepeatedTextIsComparedWithTheOldestWaitingLine) {
  Debuger::Log("x");
  Debuger::Log("x");
  EXPECT_EQ(queued(), (std::vector<std::string>{"x"}));
  Debuger::Log("y");
  Debuger::Log("y");  // the oldest waiting line is "x": recorded again
  EXPECT_EQ(queued(), (std::vector<std::string>{"x", "y", "y"}));
  Debuger::toLogQueue.clear();
  // With the queue emptied, the comparison falls back to the back of logList.
  Debuger::logList.push_back({"z", {}});
  Debuger::Log("z");  // empty queue: compared with the newest listed line
  EXPECT_TRUE(Debuger::toLogQueue.empty());
}

TEST_F(DebugerTest, WaitingQueueKeepsTheNewest908Lines) {
  // No number equals the oldest waiting one, so the repeat check drops nothing and only the limit
  // acts: 1000 - 908 = 92 lines fall off the front.
  for (int i = 0; i < 1000; ++i) Debuger::Log(i);
  ASSERT_EQ(Debuger::toLogQueue.size(), 908u);
  EXPECT_EQ(Debuger::toLogQueue.front().first, "92");
  EXPECT_EQ(Debuger::toLogQueue.back().first, "999");
  EXPECT_EQ(log.count(LogType::Info), 1000u);  // the engine log loses nothing
}

TEST_F(DebugerTest, LinesFromOtherThreadsArriveOnTheMainThreadInOrder) {
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Debuger::Log("t", t, i);
    });
  for (auto& t : threads) t.join();
  // Worker lines are held back for the main thread, so nothing shows before the queue is run.
  EXPECT_EQ(log.count(LogType::Info), 0u);
  engine::runMainThreadQueue();
  auto lines = log.texts(LogType::Info);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // Holds the next expected line number per thread. Threads may interleave freely, but each one's
  // own lines must come in order.
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    // In "t,2,17" the thread number is the character at index 2, which works only while kThreads
    // has a single-digit range.
    int t = line[2] - '0';
    EXPECT_EQ(line, "t," + std::to_string(t) + "," + std::to_string(next[t]++));
  }
}

TEST_F(DebugerTest, MainThreadCallFlushesEarlierLinesFromOtherThreadsFirst) {
  // Joining at once makes the worker's line certainly the earlier one. Without the flush, the main
  // thread's line would overtake it in the log.
  std::thread([] { Debuger::Wrn("from worker"); }).join();
  Debuger::Log("from main");
  EXPECT_EQ(log.entries().front().text, "from worker");
  EXPECT_EQ(log.entries().back().text, "from main");
}

// The kind of a line is not stored; the prefix in the file is derived from the style's colour, so
// the three colours must stay distinct.
TEST_F(DebugerTest, SavedFileNamesLinesByColour) {
  Debuger::logList.push_back({"plain", {18, true, Debuger::colorLog}});
  Debuger::logList.push_back({"careful", {18, true, Debuger::colorWrn}});
  Debuger::logList.push_back({"broken", {18, true, Debuger::colorErr}});
  Debuger::saveLogToDisk();
  std::filesystem::path saved;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    auto name = e.path().filename().string();
    // The name is "log", then digits, then ".txt". Calling rfind with position 0 is a prefix test.
    if (name.rfind("log", 0) == 0 && e.path().extension() == ".txt") saved = e.path();
  }
  ASSERT_FALSE(saved.empty());
  auto stem = saved.stem().string().substr(3);
  EXPECT_GT(stem.size(), 17u);
  EXPECT_EQ(stem.find_first_not_of("0123456789"), std::string::npos);
  // Binary mode keeps line ends as written, so the "\n" comparisons below see the real bytes.
  std::ifstream in(saved, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  EXPECT_EQ(s.rfind("com.test.game\n", 0), 0u);
  EXPECT_NE(s.find("\n\nlog:>plain\nwarning:>careful\nerror:>broken\n"), std::string::npos);
  EXPECT_TRUE(log.contains("日志已保存到>" + saved.string()));
}

TEST_F(DebugerTest, SaveFailureIsLoggedNotThrown) {
  // The parent folder does not exist either, so the file cannot be opened.
  engine::Application::setDataPath(dir.path() / "missing" / "folder");
  EXPECT_NO_THROW(Debuger::saveLogToDisk());
  ASSERT_EQ(log.count(LogType::Error), 1u);
  EXPECT_TRUE(log.contains("Failed to save the log"));
}

class DebugerConsoleTest : public DebugerTest {
 protected:
  // The base constructor has reset Debuger and vw exists by now, so this line creates the console.
  // It also leaves "start" as the oldest waiting line, which later repeat checks compare against.
  DebugerConsoleTest() { Debuger::Log("start"); }
  // Valid only while the console exists; tests that destroy it must check Debuger::instance
  // instead.
  DebugerConsole& console() { return *Debuger::instance; }
  // One mouse stroke through the points, released on the frame after the last.
  void stroke(const std::vector<Vector2>& points) {
    // Each point is held for one frame, so the console samples every one. The gesture is judged on
    // the release frame, which makes n points cost n + 1 frames.
    for (auto p : points) {
      engine::Input::setMousePosition(p);
      engine::Input::setMouseButton(0, true);
      vw.step();
    }
    engine::Input::setMouseButton(0, false);
    vw.step();
  }
  std::vector<Vector2> unlockStroke() const {
    std::vector<Vector2> points;
    // Gives quadrants 2,4,2,... with 23 digits, starting and ending on 2.
    for (int i = 0; i < 23; ++i) points.push_back(i % 2 == 0 ? kUpperLeft : kLowerRight);
    return points;
  }
  // On the 1000 by 800 screen these fall in quadrants 2 and 4; y grows upwards.
  static constexpr Vector2 kUpperLeft{100, 700}, kLowerRight{900, 100};
  harbor::testing::VirtualWorld vw;
};

TEST_F(DebugerConsoleTest, ConsoleLivesOnKemDebugerAndSurvivesSceneLoads) {
  ASSERT_TRUE(Debuger::instance);
  auto* object = vw->find("Kem_Debuger");
  ASSERT_NE(object, nullptr);
  // Both sides come from the screen's 800, about 727.3 each, at an offset of 10.
  EXPECT_EQ(console().windRect, (engine::Rect{10, 10, 800 / 1.1f, 800 / 1.1f}));
  EXPECT_EQ(console().triggerArr.size(), 23u);
  vw->loadScene();
  EXPECT_TRUE(Debuger::instance);
  Debuger::Enabled(false);
  vw.step();
  EXPECT_FALSE(Debuger::instance);
  EXPECT_FALSE(Debuger::Enabled());
}

TEST_F(DebugerConsoleTest, QuadrantsSplitAtTheIntegerHalf) {
  engine::Screen::setSize(1001, 801);  // halves 500 and 400
  struct Case {
    float x, y;
    const char* digit;
  };
  // A point on a dividing line counts as left or lower: x 500 is not above the half of 500, so it
  // gives 2 at y 401 and 3 at y 400.
  const Case cases[] = {{501, 401, "1"}, {500, 401, "2"}, {500, 400, "3"}, {501, 400, "4"}, {0, 0, "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(DebugerConsole::quadrantOf(c.x, c.y), c.digit);
  }
}

TEST_F(DebugerConsoleTest, UnlockGestureMustMatchExactly) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
    bool unlocks;
  };
  auto exact = unlockStroke();
  auto extra = exact;
  // The added point lies in another quadrant than the last one. A repeat of the last would not
  // count as a 24th digit.
  extra.push_back(kLowerRight);
  auto withRepeats = exact;
  withRepeats.insert(withRepeats.begin() + 3, 3, withRepeats[3]);
  auto shortOne = exact;
  shortOne.pop_back();
  const Case cases[] = {{"extra digit", extra, false},
                        {"one digit short", shortOne, false},
                        {"repeats count once", withRepeats, true},
                        {"exact", exact, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared on each pass, because the case with repeats already unlocks before the exact one is
    // tried.
    Debuger::logToGUI = false;
    stroke(c.points);
    EXPECT_EQ(Debuger::logToGUI, c.unlocks);
    // The collected digits are dropped on a match and on a miss alike, so a failed attempt cannot
    // spoil the next.
    EXPECT_TRUE(console().triggerNow.empty());
  }
  EXPECT_TRUE(Debuger::IsWorking());
  // Unlocking also stores the debug flag, which a console created later reads back.
  EXPECT_EQ(engine::Prefs::getInt("Debuger_doDebug", -1), 1);
}

TEST_F(DebugerConsoleTest, TouchGestureUsesOneFingerMovesAndEnd) {
  engine::Input::setTouchSupported(true);
  for (auto p : unlockStroke()) {
    engine::Input::setTouches({{0, p, engine::TouchPhase::Moved}});
    vw.step();
  }
  engine::Input::setTouches({{0, kLowerRight, engine::TouchPhase::Ended}, {1, kLowerRight, engine::TouchPhase::Ended}});
  vw.step();  // two fingers: ignored
  EXPECT_FALSE(Debuger::logToGUI);
  // The end touch lies in quadrant 4 although the stroke ended in 2, and it still unlocks: an
  // Ended touch closes the gesture without adding a digit. The ignored two-finger frame has not
  // cleared the digits either.
  engine::Input::setTouches({{0, kLowerRight, engine::TouchPhase::Ended}});
  vw.step();
  EXPECT_TRUE(Debuger::logToGUI);
}

TEST_F(DebugerConsoleTest, RegisteredGesturesFireOnlyWhileShown) {
  std::vector<std::string> fired;
  Debuger::AddTrigger("2,4", [&](const std::string& g) { fired.push_back(g); });
  // The same stroke is made twice, and only logToGUI differs. The callback receives the quadrants
  // joined by commas.
  stroke({kUpperLeft, kLowerRight});
  EXPECT_TRUE(fired.empty());
  Debuger::logToGUI = true;
  stroke({kUpperLeft, kLowerRight});
  EXPECT_EQ(fired, (std::vector<std::string>{"2,4"}));
}

TEST_F(DebugerConsoleTest, OpenWindowDrainsTheQueueAndTrimsOneLineAPass) {
  Debuger::logToGUI = true;
  vw.step();
  EXPECT_EQ(console().frameStr, "60.00");
  ASSERT_TRUE(Gui::drew("Open"));
  EXPECT_FALSE(Debuger::toLogQueue.empty());  // not drained while closed
  // A press is picked up by the next step, so each press here is followed by one before its effect
  // is checked.
  Gui::press("Open");
  vw.step();
  EXPECT_TRUE(console().isOpen);
  EXPECT_FLOAT_EQ(console().scrollPos.y, 2147483648.0f);
  vw.step();
  EXPECT_TRUE(Debuger::toLogQueue.empty());
  ASSERT_NE(Gui::find("start"), nullptr);
  EXPECT_EQ(Gui::find("start")->style, (engine::GuiStyle{18, true, Debuger::colorLog}));
  EXPECT_EQ(Gui::skin().verticalScrollbar.fixedWidth, 50);
  EXPECT_EQ(Gui::skin().verticalScrollbarThumb.alignment, engine::TextAnchor::MiddleCenter);
  bool titled = false;
  for (const auto& item : Gui::drawn())
    titled |= item.kind == engine::GuiItem::Kind::Window && item.text == "DebugWindow(fps:60.00)";
  EXPECT_TRUE(titled);

  Debuger::logList.clear();
  // Fills the list to its limit. The first pass takes both new lines in and trims one, 908 + 2 - 1
  // = 909; the second trims another, so old0 and old1 are gone.
  for (int i = 0; i < 908; ++i) Debuger::logList.push_back({"old" + std::to_string(i), {}});
  Debuger::Log("new1");
  Debuger::Log("new2");
  vw.step();
  EXPECT_EQ(Debuger::logList.size(), 909u);
  vw.step();
  EXPECT_EQ(Debuger::logList.size(), 908u);
  EXPECT_EQ(Debuger::logList.front().msg, "old2");

  Gui::press("Clear");
  vw.step();
  EXPECT_TRUE(Debuger::logList.empty());
  Gui::press("Hide");
  vw.step();
  EXPECT_FALSE(Debuger::logToGUI);
}

TEST_F(DebugerConsoleTest, DestroyedConsoleReadsGoneAndDisablesLogging) {
  ASSERT_TRUE(Debuger::instance);
  engine::destroyImmediate(vw->find("Kem_Debuger"));
  EXPECT_FALSE(Debuger::instance);
  EXPECT_FALSE(Debuger::Enabled());
  // Logging does not bring the console back; the line still reaches the engine log.
  Debuger::Log("still logged");
  EXPECT_TRUE(log.contains("still logged"));
  EXPECT_EQ(vw->find("Kem_Debuger"), nullptr);
}

TEST_F(DebugerConsoleTest, WorkersLoggingWhileFramesRunLoseNothing) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([t, &stop] {
      for (int i = 0; i < 300; ++i) Debuger::Err("w", t, i);
      while (!stop) std::this_thread::yield();
    });
  for (int frame = 0; frame < 50; ++frame) vw.step();
  // Must come before the joins, since the workers spin until they see it. They stay alive that
  // long so that logging and frames overlap.
  stop = true;
  for (auto& w : workers) w.join();
  // Delivers lines that arrived after the last frame. Three workers with 300 lines each make 900.
  vw.step();
  EXPECT_EQ(log.count(LogType::Error), 900u);
  EXPECT_TRUE(log.contains("w,2,299"));
}

TEST_F(DebugerConsoleTest, StoredDebugFlagIsReadWhenTheConsoleIsCreated) {
  EXPECT_FALSE(Debuger::IsWorking());
  engine::destroyImmediate(vw->find("Kem_Debuger"));
  // The flag is read only at creation, so it has to be stored after the old console is gone and
  // before Enabled(true) makes a new one.
  engine::Prefs::setInt("Debuger_doDebug", 1);
  Debuger::Enabled(true);
  EXPECT_TRUE(Debuger::instance);
  EXPECT_TRUE(Debuger::IsWorking());
}

}  // namespace
}  // namespace harbor
