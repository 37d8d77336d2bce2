/*
 * Tests the loading view, the language window and the message box, mostly through the tip
 * interface that start-up uses. A typical test asks a question, reads the texts and buttons shown,
 * presses one and checks the callback or the quit request. Singleton() builds a view when there is
 * none, while instance() gives the one that exists; after a disposal no view is built until the
 * test access resets that state. Some answers and the loading background arrive a frame late, so
 * tests step the world before checking them. The last test builds the example content and loads
 * the same views from it.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "support/startup_views_fixture.h"

namespace harbor {
namespace {

using engine::Application;
using testing::StartupViewsWorld;

// The parse result is dereferenced unchecked, so the text has to stay valid JSON. English comes
// first, which makes it the entry chosen when no language matches.
engine::JsonNode languages() {
  return *engine::JsonNode::parse(R"([
    {"lan": "english", "desc": "English", "title": "Language", "select": "OK"},
    {"lan": "chinese", "desc": "中文", "title": "语言", "select": "确定"}])");
}

class StartupViews : public StartupViewsWorld, public ::testing::Test {};

TEST_F(StartupViews, AfterDisposeEveryTipIsDroppedAndNoViewIsBuiltAgain) {
  ASSERT_TRUE(LoadingPanel::Singleton());
  ASSERT_TRUE(PopupPanel::Singleton());
  tip().DisposeView();
  EXPECT_EQ(LoadingPanel::Singleton(), nullptr);
  EXPECT_EQ(LanguagePanel::Singleton(), nullptr);
  EXPECT_EQ(PopupPanel::Singleton(), nullptr);
  int called = 0;
  // One counter serves all the questions, so zero at the end means that neither a yes nor a no
  // ran. The null arguments would mean quitting in a window that still exists, so the quit request
  // is checked as well.
  auto count = [&] { ++called; };
  tip().ShowLanguageSelect(languages(), [&](const std::string&) { ++called; });
  tip().TipForRestartGame("bye", nullptr);
  tip().TipNoNetwork("VersionConfig", count, nullptr);
  tip().TipWriteFileError("LocalConfig", count, nullptr);
  tip().TipNewAppUpdate(2, 1, 100, count, nullptr);
  tip().TipForceResUpdate("t", "english+x", 100, count);
  tip().TipProgress("VersionConfig", 0, 0, true);
  // The language window answers a frame after its button, so a late callback gets the time to show
  // up.
  world.steps(2);
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(Application::quitRequested());
  // Read through instance(), which does not try to build a view.
  EXPECT_EQ(LoadingPanel::instance(), nullptr);
  EXPECT_EQ(PopupPanel::instance(), nullptr);
}

TEST_F(StartupViews, RestartTipHasOneButtonThatRunsTheCallbackOrQuits) {
  int called = 0;
  tip().TipForRestartGame("maintenance", [&] { ++called; });
  EXPECT_TRUE(popupShown());
  EXPECT_EQ(popupText(), "maintenance");
  EXPECT_EQ(popupButtons(), std::vector<std::string>{"centerYes"});
  EXPECT_TRUE(press("centerYes"));
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(popupShown());

  // Without a callback the same button asks the application to quit.
  tip().TipForRestartGame("force file update end error", nullptr);
  EXPECT_TRUE(press("centerYes"));
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(StartupViews, ShowTipWithAndWithoutANoCallback) {
  std::vector<std::string> calls;
  popup().SetBtnText("T", "Y", "C", "N");
  popup().ShowTip("two", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
  EXPECT_EQ(element(PopupPanel::instance(), "txtTitle")->text(), "[title]") << "ShowTip resets the texts";
  EXPECT_EQ(element(PopupPanel::instance(), "confirmBtn")->text(), "[confirm]");
  EXPECT_EQ(popupButtons(), (std::vector<std::string>{"close", "cancelBtn", "confirmBtn"}));
  // The close button counts as no, just like cancelBtn. Each answer hides the window, so the
  // question is asked again before the next press.
  EXPECT_TRUE(press("close"));
  popup().ShowTip("two", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
  EXPECT_TRUE(press("cancelBtn"));
  popup().ShowTip("two", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
  EXPECT_TRUE(press("confirmBtn"));
  EXPECT_EQ(calls, (std::vector<std::string>{"no", "no", "yes"}));

  // Without a no callback the three buttons give way to centerYes, which runs the yes callback.
  popup().ShowTip("one", [&] { calls.push_back("only"); }, nullptr);
  EXPECT_EQ(popupButtons(), std::vector<std::string>{"centerYes"});
  EXPECT_TRUE(press("centerYes"));
  EXPECT_EQ(calls.back(), "only");

  popup().SetBtnText("", "Sure", "", "");
  EXPECT_EQ(element(PopupPanel::instance(), "confirmBtn")->text(), "Sure");
  EXPECT_EQ(element(PopupPanel::instance(), "txtTitle")->text(), "[title]") << "an empty text keeps the old one";
}

TEST_F(StartupViews, HiddenButtonPressedTwiceAnswersOnce) {
  int yes = 0;
  // The second press below stands for a double click: it reaches a hidden button and must not run
  // the callback again.
  tip().TipNoNetwork("VersionConfig", [&] { ++yes; }, [] {});
  EXPECT_EQ(popupText(), "[neterror]");
  EXPECT_TRUE(press("confirmBtn"));
  EXPECT_FALSE(press("confirmBtn")) << "the window is hidden after the answer";
  EXPECT_EQ(yes, 1);
}

TEST_F(StartupViews, QuestionsWithoutANoCallbackQuitFromTheirOtherButton) {
  struct Case {
    const char* name;
    std::function<void()> ask;
    const char* text;
  };
  // TipForceResUpdate takes no callback for no, so quitting is its one other answer; the rest get
  // here by passing null. Its text {0} is filled with the size, 0 bytes, which reads "0".
  const Case cases[] = {
      {"no network", [&] { tip().TipNoNetwork("x", [] {}, nullptr); }, "[neterror]"},
      {"write error", [&] { tip().TipWriteFileError("LocalConfig", [] {}, nullptr); }, "[writeFileFailed]"},
      {"forced update", [&] { tip().TipForceResUpdate("title", "{0}", 0, [] {}); }, "0"},
  };
  ASSERT_TRUE(PopupPanel::Singleton());  // built before the application is reset below
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the quit request of the case before, which would let the next case pass without
    // quitting.
    Application::reset();
    c.ask();
    EXPECT_EQ(popupText(), c.text);
    EXPECT_TRUE(press("cancelBtn"));
    EXPECT_TRUE(Application::quitRequested());
  }
}

TEST_F(StartupViews, NewAppUpdateFormatsBothVersionsAndHasOneButtonWithoutNo) {
  int yes = 0;
  tip().TipNewAppUpdate(12, 11, 5000, [&] { ++yes; }, nullptr);
  // The arguments are the new version, then the old one; swapped, the text would read new 11 old
  // 12.
  EXPECT_EQ(popupText(), "[new 12 old 11]");
  EXPECT_EQ(popupButtons(), std::vector<std::string>{"centerYes"});
  EXPECT_TRUE(press("centerYes"));
  EXPECT_EQ(yes, 1);
}

TEST_F(StartupViews, ProgressLinesAndBarBySeg) {
  // Stands for a progress with no usable value, such as 0 divided by 0. It has to show as 0 in
  // both the text and the bar.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* seg;
    float progress;
    int64_t total;
    bool hide;
    const char* line;
    float bar;  // < 0: hidden
  };
  // Sizes are bytes shown in KB: 3072 at 0.5 gives 1.5/3, and 250 of 1000 gives
  // 0.24414062/0.9765625. A progress of 1.7 is held at 1, so 2048 reads 2/2. Hiding the bar
  // changes the line for ForceFileList but not for ApplicationUpdater, which has its own line at
  // progress 0. Other segments show the general line and no bar.
  const Case cases[] = {
      {"ForceFileList", 1.7f, 2048, false, "[res 2/2 KB]", 1},
      {"ForceFileList", nan, 2048, false, "[res 0/2 KB]", 0},
      {"ForceFileList", 0.5f, 3072, false, "[res 1.5/3 KB]", 0.5f},
      {"ForceFileList", 0.5f, 3072, true, "[loadingRes]", -1},
      {"ApplicationUpdater", 0, 3072, false, "[downloadNewVersion]", 0},
      {"ApplicationUpdater", 0.25f, 1000, false, "[app 0.24414062/0.9765625 KB]", 0.25f},
      {"ApplicationUpdater", 0.25f, 1000, true, "[app 0.24414062/0.9765625 KB]", -1},
      {"VersionConfig", 0.5f, 0, false, "[checkForUpdate]", -1},
      {"Unknown", 0.5f, 100, false, "[checkForUpdate]", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seg) + " " + c.line);
    tip().TipProgress(c.seg, c.progress, c.total, c.hide);
    LoadingPanel* view = LoadingPanel::instance();
    ASSERT_TRUE(view);
    EXPECT_EQ(element(view, "tip")->text(), c.line);
    auto* bar = element<ui::Image>(view, "loadingBar");
    // A negative expected value means hidden, and the bar and its background have to agree.
    EXPECT_EQ(bar->visible(), c.bar >= 0);
    EXPECT_EQ(element(view, "bgBar")->visible(), c.bar >= 0);
    if (c.bar >= 0) {
      EXPECT_FLOAT_EQ(bar->fillAmount(), c.bar);
    }
  }
}

TEST_F(StartupViews, ForcedUpdateTipTakesTheLanguageSegment) {
  // Segments are split at ";" and each language from its text at the first "+", so the Chinese
  // text keeps the "+" near its end.
  const std::string tip2 = "english+Download {0} KB?;chinese+下载 {0} KB+?";
  struct Case {
    const char* name;
    const char* resLanguage;
    const char* defaultLanguage;
    std::string tip;
    const char* shown;
  };
  // The resource language is tried first, then the default one, then the whole text is shown as it
  // is. The size is filled in at each {0}: 1536 bytes give 1.5. Other braces, closed or not, stay
  // as written.
  const Case cases[] = {
      {"resource language", "chinese", "english", tip2, "下载 1.5 KB+?"},
      {"default language", "french", "english", tip2, "Download 1.5 KB?"},
      {"neither", "french", "german", tip2, "english+Download 1.5 KB?;chinese+下载 1.5 KB+?"},
      {"no segments, stray braces", "english", "english", "{ {5} } {0", "{ {5} } {0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathUtil::resLanguage = c.resLanguage;
    LanguageConfig::DefaultLanguage = c.defaultLanguage;
    tip().TipForceResUpdate("title", c.tip, 1536, [] {});
    EXPECT_EQ(popupText(), c.shown);
    EXPECT_EQ(popupButtons(), (std::vector<std::string>{"close", "cancelBtn", "confirmBtn"}));
  }
}

TEST_F(StartupViews, LanguageWindowPreselectsAndCallsBackAFrameAfterTheButton) {
  // Matches neither entry, so the window falls back to the first.
  PathUtil::resLanguage = "french";
  std::vector<std::string> chosen;
  tip().ShowLanguageSelect(languages(), [&](const std::string& lan) { chosen.push_back(lan); });
  LanguagePanel* view = LanguagePanel::instance();
  ASSERT_TRUE(view);
  auto* list = element<ui::List>(view, "list");
  ASSERT_EQ(list->numChildren(), 2u);
  EXPECT_EQ(list->childAt(1)->text(), "中文");
  EXPECT_EQ(list->selectedIndex(), 0) << "no entry matches: the first";
  EXPECT_EQ(element(view, "txtTitle")->text(), "Language");
  EXPECT_EQ(element(view, "selectBtn")->text(), "OK");

  // Picking an entry switches the title and the button to that language at once, before the choice
  // is confirmed.
  EXPECT_TRUE(static_cast<ui::Button*>(list->childAt(1))->click());
  EXPECT_EQ(element(view, "txtTitle")->text(), "语言");
  EXPECT_EQ(element(view, "selectBtn")->text(), "确定");
  EXPECT_TRUE(element<ui::Button>(view, "selectBtn")->click());
  EXPECT_FALSE(view->panel()->showing());
  EXPECT_TRUE(chosen.empty()) << "the callback waits a frame";
  world.step();
  EXPECT_EQ(chosen, std::vector<std::string>{"chinese"});
  EXPECT_FALSE(element<ui::Button>(view, "selectBtn")->click()) << "hidden";

  PathUtil::resLanguage = "chinese";
  // The same window is shown again, so the list pointer taken above is still good. Two children
  // and not four show that the old items were taken out before the new ones were added.
  tip().ShowLanguageSelect(languages(), [&](const std::string& lan) { chosen.push_back(lan); });
  EXPECT_EQ(list->selectedIndex(), 1);
  EXPECT_EQ(list->numChildren(), 2u) << "items went back to the pool and came out again";
  EXPECT_TRUE(view->panel()->showing());
}

TEST_F(StartupViews, LoadingViewSetUpBackgroundAndMarker) {
  LoadingPanel* view = LoadingPanel::Singleton();
  ASSERT_TRUE(view);
  EXPECT_FALSE(element(view, "copyRight")->visible());
  EXPECT_EQ(element(view, "tip")->text(), "");
  EXPECT_FALSE(element(view, "loadingBar")->visible());
  ui::Container* root = view->panel()->ui();
  // The five elements are those of the view itself. The background joins a frame later at index 0,
  // which places it behind them.
  EXPECT_EQ(root->numChildren(), 5u) << "the background waits a frame";
  world.step();
  ASSERT_EQ(root->numChildren(), 6u);
  auto* bg = dynamic_cast<ui::Image*>(root->childAt(0));
  ASSERT_TRUE(bg);
  // The root fits the 1000 x 500 screen; the texture is 800 x 600.
  EXPECT_FLOAT_EQ(bg->scale(), 1.25f);
  EXPECT_EQ(bg->width(), 800);
  EXPECT_TRUE(bg->pivotAsAnchor());
  EXPECT_FLOAT_EQ(bg->pivotX(), 0.5f);
  EXPECT_FLOAT_EQ(bg->x(), 500);
  EXPECT_FLOAT_EQ(bg->y(), 250);

  view->SetProgress(0.5f);
  // aniStartX 100 + bar width 600 x 0.5 - marker width 40 x pivot 0.5
  EXPECT_FLOAT_EQ(element(view, "ani")->x(), 380);
  EXPECT_TRUE(element(view, "ani")->visible());
  view->SetProgress(0);
  // At 0 the bar adds nothing: 100 - 40 x 0.5 = 80, left of the start by half the marker.
  EXPECT_FLOAT_EQ(element(view, "ani")->x(), 80);
}

TEST_F(StartupViews, DestroyReturnsEveryResourceItTook) {
  writeTemplate(LoadingPanel::kTemplate, LoadingPanel::kTypeName, R"({"eftUrl": "ui_eft"})");
  writeBundle("ui_eft", engine::BundleWriter("ui_eft").addText("ui_eft", "effect").bytes());
  // This takes the reference that disposing the view has to give back, as the count of 0 further
  // down shows.
  cache().LoadObjSync<engine::Asset>("ui_eft");  // the template's effect, loaded with the view
  LoadingPanel* view = LoadingPanel::Singleton();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->eftUrl, "ui_eft");
  // The list names the view's package alone; the background is loaded a frame later and its
  // reference is checked separately.
  EXPECT_EQ(view->resList, std::vector<std::string>{"ui_loading_fui"});
  world.step();
  EXPECT_EQ(refs("ui_loading_fui"), 1);
  EXPECT_EQ(refs("ui_loadingbg_01"), 1);
  // The message box and the language window share one package, so its count goes from 2 to 1 to 0
  // as they are disposed, and it stays registered until the second one goes.
  ASSERT_TRUE(PopupPanel::Singleton());
  ASSERT_TRUE(LanguagePanel::Singleton());
  EXPECT_EQ(refs("ui_common_fui"), 2) << "each view registering the shared package holds its own reference";
  LoadingPanel::Dispose();
  EXPECT_EQ(refs("ui_loading_fui"), 0);
  EXPECT_EQ(refs("ui_loadingbg_01"), 0);
  EXPECT_EQ(refs("ui_eft"), 0);
  PopupPanel::Dispose();
  EXPECT_EQ(refs("ui_common_fui"), 1);
  EXPECT_TRUE(ui::Packages::Find("UI_Common")) << "still registered by the language window";
  LanguagePanel::Dispose();
  EXPECT_EQ(refs("ui_common_fui"), 0);
  EXPECT_FALSE(ui::Packages::Find("UI_Common"));
}

TEST_F(StartupViews, DisposeWhileTheBackgroundWaitsNeverLoadsIt) {
  ASSERT_TRUE(LoadingPanel::Singleton());
  LoadingPanel::Dispose();
  // More frames than the one the background waits, so a load left waiting after the disposal would
  // have run by now.
  world.steps(3);
  EXPECT_FALSE(loaded("ui_loadingbg_01"));
  EXPECT_FALSE(log.contains("ui_loadingbg_01"));
}

TEST_F(StartupViews, MissingBackgroundIsSkippedWithALogLine) {
  writeTemplate(LoadingPanel::kTemplate, LoadingPanel::kTypeName, R"({"bgUrl": "ui_nothing"})");
  // The bundle loads and holds a texture, but one without a size from which a scale could be
  // worked out.
  writeBundle("ui_flat", engine::BundleWriter("ui_flat").addTexture("ui_flat", 0, 0).bytes());
  LoadingPanel* view = LoadingPanel::Singleton();
  world.step();
  EXPECT_EQ(view->panel()->ui()->numChildren(), 5u);
  EXPECT_TRUE(log.contains("Failed to show background 'ui_nothing'"));
  LoadingPanel::Dispose();

  // A disposed view is not built again, so the second half needs this reset before it can ask for
  // one.
  StartupViewTestAccess::resetAll();
  writeTemplate(LoadingPanel::kTemplate, LoadingPanel::kTypeName, R"({"bgUrl": "ui_flat"})");
  view = LoadingPanel::Singleton();
  world.step();
  EXPECT_EQ(view->panel()->ui()->numChildren(), 5u) << "a texture of width 0 is no background";
  EXPECT_TRUE(log.contains("Failed to show background 'ui_flat'"));
}

TEST_F(StartupViews, ViewsThatCannotBeBuiltLogOnceAndQuestionsTakeTheirNoPath) {
  // The shared package has no usable content and the loading template below does not parse, so
  // none of the three views can be built.
  writeBundle("ui_common_fui", engine::BundleWriter("ui_common_fui").addText("other", "{}").bytes());
  writeResource(std::string(LoadingPanel::kTemplate) + ".template", "not a template");
  // Drops the lines logged so far, so the count of errors at the end belongs to the calls below.
  log.clear();
  tip().TipProgress("VersionConfig", 0, 0, true);
  tip().TipProgress("VersionConfig", 0, 0, true);
  EXPECT_TRUE(LoadingPanel::failed());

  int no = 0;
  // A question that cannot be shown takes its no callback at once, each time it is asked, so
  // start-up is not left waiting for an answer.
  tip().TipNoNetwork("x", [] {}, [&] { ++no; });
  tip().TipNoNetwork("x", [] {}, [&] { ++no; });
  EXPECT_EQ(no, 2);
  EXPECT_FALSE(Application::quitRequested());
  std::string lan;
  PathUtil::resLanguage = "english";
  tip().ShowLanguageSelect(languages(), [&](const std::string& l) { lan = l; });
  EXPECT_EQ(lan, "english") << "nobody can choose: the preselected language";
  // This question has no callback for no, so without a window it ends in a quit request.
  tip().TipForceResUpdate("t", "x", 1, [] {});
  EXPECT_TRUE(Application::quitRequested());

  size_t viewErrors = 0;
  for (const std::string& line : log.texts(engine::LogType::Error)) viewErrors += line.find("Failed to build view") != std::string::npos;
  // Loading view, message box and language window give one line each, although the first two are
  // asked for more than once: a view that failed is not tried again.
  EXPECT_EQ(viewErrors, 3u) << "one line a view";
  EXPECT_EQ(world->roots().size(), 1u) << "only the launcher object is left";
}

TEST_F(StartupViews, DownloaderWriteErrorShowsTheDialogWithItsOwnAnswers) {
  // The downloader reaches the dialog through this static hook, which has to be set before the
  // call on the next line.
  ASSERT_TRUE(ABDownLoader::TipWriteFileError);
  ABDownLoader::TipWriteFileError("ABDownLoader", [] {}, [] {});
  EXPECT_EQ(popupText(), "[writeFileFailed]");
  EXPECT_TRUE(press("close"));
  EXPECT_FALSE(Application::quitRequested()) << "its no does nothing";
}

TEST_F(StartupViews, AnswerThatEndsStartUpDisposesTheViewsFromInsideTheirOwnCallbacks) {
  ASSERT_TRUE(LoadingPanel::Singleton());
  // The callback disposes the window whose button is running it, so the click has to finish
  // without touching the view after the callback returns.
  tip().TipNewAppUpdate(2, 1, 0, [&] { tip().DisposeView(); }, [] {});
  EXPECT_TRUE(press("confirmBtn"));
  EXPECT_TRUE(PopupPanel::disposed());
  // Runs a frame after the disposal to bring out work still waiting for a view that is gone.
  world.step();

  StartupViewTestAccess::resetAll();
  std::string chosen;
  tip().ShowLanguageSelect(languages(), [&](const std::string& lan) {
    chosen = lan;
    tip().DisposeView();
  });
  EXPECT_TRUE(element<ui::Button>(LanguagePanel::instance(), "selectBtn")->click());
  // The first frame delivers the late answer, which disposes the views; the second runs without
  // them.
  world.steps(2);
  EXPECT_EQ(chosen, "english");
  EXPECT_EQ(LanguagePanel::Singleton(), nullptr);
}

TEST_F(StartupViews, ExampleContentHoldsEveryViewWithEveryElementName) {
  namespace fs = std::filesystem;
  const fs::path tool = fs::path(HARBOR_BINARY_DIR) / "tools" / "content_tool";
  // The tool is a separate build target, so a build without it skips the test instead of failing.
  if (!fs::exists(tool)) GTEST_SKIP() << "content_tool not built";
  const fs::path out = root() / "example";
  // The quotes keep paths with spaces in one piece for the shell. The script gets the tool and the
  // output folder as its two arguments.
  const std::string cmd = "sh '" HARBOR_SOURCE_DIR "/example/content/startup_views/build.sh' '" + tool.string() +
                          "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto copy = [](const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    // Overwrites, so that the example's files are used even where the fixture has already put one
    // of the same name.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  };
  for (const char* view : {"LoadingPanel", "LanguagePanel", "PopupPanel"})
    copy(out / "resources/UpdateUI" / (std::string(view) + ".template"),
         root() / "pkg/resources/UpdateUI" / (std::string(view) + ".template"));
  for (const char* bundle : {"ui_loading_fui.9", "ui_common_fui.9", "ui_loadingbg_01.9"})
    copy(out / "bundles" / bundle, persistent() / "ab" / bundle);

  // Set before the views are built, so the expected background scale below follows from this
  // width.
  engine::Screen::setSize(1280, 720);
  LoadingPanel* loading = LoadingPanel::Singleton();
  LanguagePanel* language = LanguagePanel::Singleton();
  PopupPanel* popup = PopupPanel::Singleton();
  ASSERT_TRUE(loading && language && popup);
  for (const char* name : {"bgBar", "loadingBar", "tip", "ani", "copyRight"}) EXPECT_TRUE(element(loading, name)) << name;
  EXPECT_TRUE(element<ui::List>(language, "list"));
  EXPECT_TRUE(element<ui::TextField>(language, "txtTitle"));
  EXPECT_TRUE(element<ui::Button>(language, "selectBtn"));
  for (const char* name : {"close", "cancelBtn", "confirmBtn", "centerYes"}) EXPECT_TRUE(element<ui::Button>(popup, name)) << name;
  EXPECT_TRUE(element<ui::RichText>(popup, "tipLabel"));
  EXPECT_TRUE(element<ui::TextField>(popup, "txtTitle"));
  // The background needs its one frame here too before it stands at index 0.
  world.step();
  auto* bg = dynamic_cast<ui::Image*>(loading->panel()->ui()->childAt(0));
  ASSERT_TRUE(bg) << "the background texture loads";
  // A texture 1920 wide is shrunk to 1280, a scale of about 0.67, so the fit works downwards as
  // well as upwards.
  EXPECT_FLOAT_EQ(bg->scale(), 1280.0f / 1920.0f);
  // The lines for a view that cannot be built and for a background that cannot be shown both start
  // with this word, so one search covers the two.
  EXPECT_FALSE(log.contains("Failed"));
}

}  // namespace
}  // namespace harbor
