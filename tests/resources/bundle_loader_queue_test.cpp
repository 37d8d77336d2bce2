// The queue-and-runner pattern, checked the same way on every bundle loader.
#include "resources/bundle_loader_queue.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "resources/table_reader.h"
#include "support/store_fixture.h"

namespace harbor {
namespace {

// Must not be smaller than the largest burst tested below, 30 requests, or the last names asked
// for would exist in no source.
constexpr int kBundles = 30;

std::string nameOf(int i) { return "b" + std::to_string(i); }
// The bundle's own name differs from the name it is requested by: b3 is stored as a bundle called
// image-b3. A recorded callback therefore shows both what was asked for and what was really
// opened.
std::string imageOf(int i) { return engine::BundleWriter("image-" + nameOf(i)).addText("t", nameOf(i)).bytes(); }

// One loader under test: how to lay out its source and how to ask it.
struct Source {
  const char* name;
  // The AbcManager entry expects the same text as the BibManager one, so this string alone does
  // not tell those two loaders apart.
  const char* missingCallbackError;  // followed by the key
  std::function<void(testing::StoreFixture&)> install;
  std::function<void(const std::string&, BundleCallbacks, ResPriority)> request;
  // The lambdas stored here spell out their reference return type, because plain deduction would
  // drop the reference and yield a value instead of the singleton.
  std::function<BundleLoaderQueue&()> loader;
  // Turns a requested name into the key the loader files it under: ABLoader uses b0 as it is,
  // while the other three use b0.9.
  std::function<std::string(const std::string&)> key;
};

// Lays out the same bundles, b0 to b29, in four ways: loose files, one container, a review
// container and an Android expansion file. Since names and images match, each pattern test can
// loop over the list and expect the same results from every loader. A new loader joins those tests
// by adding an entry here.
std::vector<Source> sources() {
  auto withSuffix = [](const std::string& n) { return n + ".9"; };
  return {
      {"ABLoader", "加载ab文件，怎么可能没有回调：",
       [](testing::StoreFixture& s) {
         for (int i = 0; i < kBundles; ++i) s.writeBack(nameOf(i) + ".9", imageOf(i));
       },
       [](const std::string& n, BundleCallbacks cb, ResPriority p) { ABLoader::Singleton().LoadAssetBundleAsync(n, std::move(cb), p); },
       []() -> BundleLoaderQueue& { return ABLoader::Singleton(); }, [](const std::string& n) { return n; }},
      {"BibManager", "BibManager加载ab文件，怎么可能没有回调：",
       [](testing::StoreFixture& s) {
         std::vector<std::pair<std::string, std::string>> bundles;
         for (int i = 0; i < kBundles; ++i) bundles.emplace_back(nameOf(i) + ".9", imageOf(i));
         s.installContainer(bundles);
       },
       [](const std::string& n, BundleCallbacks cb, ResPriority p) { BibManager::Singleton().LoadAssetBundleAsync(n, std::move(cb), p); },
       []() -> BundleLoaderQueue& { return BibManager::Singleton(); }, withSuffix},
      {"AbcManager", "BibManager加载ab文件，怎么可能没有回调：",
       [](testing::StoreFixture& s) {
         std::vector<std::pair<std::string, std::string>> bundles;
         for (int i = 0; i < kBundles; ++i) bundles.emplace_back(nameOf(i) + ".9", imageOf(i));
         // The container is built first because the review configuration needs its offsets. The
         // configuration then goes into a bundle of its own, whose name is handed to
         // installContainer, and Init runs last, when everything it reads is in place.
         content::Container c = content::BuildContainer(bundles);
         s.writeAsset("review.bin", c.bytes);
         std::string config = content::ReviewConfig("review.bin", std::string("DLL"), {}, {}, c.offsets);
         s.writeAsset("review_conf.9", engine::BundleWriter("review_conf").addText("review_conf", config).bytes());
         s.installContainer({}, "review_conf");
         AbcManager::Singleton().Init(true);
       },
       [](const std::string& n, BundleCallbacks cb, ResPriority p) { AbcManager::Singleton().LoadAssetBundleAsync(n, std::move(cb), p); },
       []() -> BundleLoaderQueue& { return AbcManager::Singleton(); }, withSuffix},
      {"ObbManager", "ObbManager加载ab文件，怎么可能没有回调：",
       [](testing::StoreFixture& s) {
         std::vector<content::ObbBundle> bundles;
         for (int i = 0; i < kBundles; ++i) bundles.push_back({nameOf(i) + ".9", 3, imageOf(i)});
         engine::Application::setPlatform(engine::RuntimePlatform::Android);
         auto& device = native::AndroidDevice::current();
         device.externalStorageDirectory = (s.root() / "sdcard").string();
         // The relative path climbs out of the folder writeBack uses, so that the file lands below
         // the external storage directory set just above.
         s.writeBack("../../sdcard/Android/obb/com.harbor.game/main.1.com.harbor.game.obb", content::ExpansionFile(bundles));
       },
       [](const std::string& n, BundleCallbacks cb, ResPriority p) {
         ObbManager::Singleton().LoadAssetBundleAsync(n, 2, std::move(cb), p);
       },
       []() -> BundleLoaderQueue& { return ObbManager::Singleton(); }, withSuffix},
  };
}

class LoaderPattern : public ::testing::Test {
 protected:
  // Records each callback as "<tag>:<name>=<bundle name or null>".
  BundleCallback recorder(const std::string& tag) {
    // The tag is copied into the callback, but the list is reached through the fixture, so the
    // callback must not outlive the test.
    return [this, tag](const std::string& name, BundlePtr b) {
      calls.push_back(tag + ":" + name + "=" + (b ? b->name() : std::string("null")));
    };
  }
  // Lives longer than the StoreWorld built in each loop pass, so every pass clears it first;
  // otherwise the size checks would count the previous source's records.
  std::vector<std::string> calls;
};

TEST_F(LoaderPattern, BurstsStartARunnerWhileFewerRunThanWaitUpToThirteenAndAllComplete) {
  struct Case {
    int requests;
    int runners;
    size_t queued;
  };
  // Odd requests start a runner and even ones wait, until thirteen run. Request 25 finds twelve
  // running and thirteen waiting, starts the thirteenth runner and leaves twelve queued. Request
  // 27 sees fourteen waiting, but the limit is reached, so requests 26 to 30 all stay queued and
  // the last case ends with 12 + 5 = 17.
  const Case cases[] = {{1, 1, 0u}, {2, 1, 1u}, {14, 7, 7u}, {25, 13, 12u}, {30, 13, 17u}};
  for (const Source& src : sources()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(src.name) + " x" + std::to_string(c.requests));
      calls.clear();
      testing::StoreWorld store;
      src.install(store);
      // Must come before the requests: a load that finished early would free its runner and change
      // both counts.
      engine::Bundle::HoldAsyncLoads(true);
      for (int i = 0; i < c.requests; ++i) src.request(nameOf(i), recorder("q"), ResPriority::Async);
      EXPECT_EQ(src.loader().nowCoroutineNum(), c.runners);
      EXPECT_EQ(src.loader().queuedCount(), c.queued);
      store.world.steps(3);
      EXPECT_TRUE(calls.empty());
      engine::Bundle::HoldAsyncLoads(false);
      ASSERT_TRUE(store.world.stepUntil([&] { return calls.size() == static_cast<size_t>(c.requests); }, 80));
      for (int i = 0; i < c.requests; ++i) {
        // Looks for each record anywhere in the list, so the order in which parallel runners
        // finish is left open.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "q:" + nameOf(i) + "=image-" + nameOf(i)), calls.end())
            << i;
      }
      store.world.steps(2);
      EXPECT_EQ(src.loader().nowCoroutineNum(), 0);
    }
  }
}

TEST_F(LoaderPattern, SyncServesAtOnceWithTheNewCallbackFirst) {
  for (const Source& src : sources()) {
    SCOPED_TRACE(src.name);
    calls.clear();
    testing::StoreWorld store;
    engine::LogCapture log;
    src.install(store);
    engine::Bundle::HoldAsyncLoads(true);
    // Thirteen requests leave seven runners busy and six names queued. The next new name, b13,
    // makes seven waiting against seven running, so no runner starts and it stays queued, as the
    // test needs. With one filler more or less, b13 would start at once.
    for (int i = 0; i < 13; ++i) src.request(nameOf(i), {}, ResPriority::Async);  // busy runners, a queue
    src.request("b13", recorder("slow"), ResPriority::Slow);
    src.request("b13", recorder("slow2"), ResPriority::Slow);
    // The second request for b13 joined the first one's entry, which still reports 2, the number
    // for Slow.
    EXPECT_EQ(src.loader().pendingPriority(src.key("b13")), 2);
    src.request("b13", recorder("sync"), ResPriority::Sync);
    // One load answers all three callbacks before the Sync request returns: its own first, then
    // the waiting ones in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"sync:b13=image-b13", "slow:b13=image-b13", "slow2:b13=image-b13"}));
    EXPECT_FALSE(src.loader().isLoading(src.key("b13")));

    // The queued request has nobody left to serve: the runner skips it.
    engine::Bundle::HoldAsyncLoads(false);
    store.world.steps(10);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(log.contains("already loaded"));
    // b13 did have callbacks and they have been served, so its leftover queue entry must not be
    // reported like b0 to b12, which never had one.
    EXPECT_FALSE(log.contains("怎么可能没有回调：" + src.key("b13")));
    // The thirteen requests without callbacks report the missing callback.
    EXPECT_TRUE(log.contains(std::string(src.missingCallbackError) + src.key("b0")));
  }
}

TEST_F(LoaderPattern, PriorityIsReplacedOnlyBeforeTheLoadStarts) {
  for (const Source& src : sources()) {
    SCOPED_TRACE(src.name);
    calls.clear();
    testing::StoreWorld store;
    src.install(store);
    engine::Bundle::HoldAsyncLoads(true);
    for (int i = 0; i < 14; ++i) src.request(nameOf(i), recorder("first"), ResPriority::Slow);
    // b0 started inside its request; b13 waits in the queue.
    EXPECT_EQ(src.loader().pendingPriority(src.key("b0")), -1);
    EXPECT_EQ(src.loader().pendingPriority(src.key("b13")), 2);
    src.request("b13", recorder("second"), ResPriority::Async);
    src.request("b0", recorder("second"), ResPriority::Async);
    // The newer request raises the waiting b13 from 2, Slow, to 4, Async. For b0 the answer stays
    // -1, since its load has already begun and there is no priority left to change.
    EXPECT_EQ(src.loader().pendingPriority(src.key("b13")), 4);
    EXPECT_EQ(src.loader().pendingPriority(src.key("b0")), -1);
    engine::Bundle::HoldAsyncLoads(false);
    // Fourteen first callbacks plus the second ones for b13 and b0 make sixteen.
    ASSERT_TRUE(store.world.stepUntil([&] { return calls.size() == 16; }, 50));
    // Both callbacks of a shared load run once, in request order.
    auto first = std::find(calls.begin(), calls.end(), "first:b13=image-b13");
    auto second = std::find(calls.begin(), calls.end(), "second:b13=image-b13");
    // Both records must be found before they are compared: a missing second would be the end
    // iterator, and first would still count as smaller.
    ASSERT_NE(first, calls.end());
    ASSERT_NE(second, calls.end());
    EXPECT_LT(first, second);
  }
}

TEST_F(LoaderPattern, ACallbackThatThrowsIsLoggedAndTheOthersStillRun) {
  for (const Source& src : sources()) {
    SCOPED_TRACE(src.name);
    calls.clear();
    testing::StoreWorld store;
    engine::LogCapture log;
    src.install(store);
    // The throwing callback is placed ahead of the recorder, so a record from the latter shows
    // that the exception did not end the round.
    BundleCallbacks cbs([](const std::string&, BundlePtr) { throw std::runtime_error("boom"); });
    cbs.add(recorder("after"));
    src.request("b1", std::move(cbs), ResPriority::Async);
    ASSERT_TRUE(store.world.stepUntil([&] { return calls.size() == 1; }, 20));
    EXPECT_EQ(calls[0], "after:b1=image-b1");
    EXPECT_TRUE(log.contains("boom"));
  }
}

TEST(BibManager, NamesOutsideTheContainerAnswerAtOnceFromTheForcedFiles) {
  testing::StoreWorld store;
  engine::LogCapture log;
  store.installContainer({{"b0.9", imageOf(0)}});
  std::vector<std::string> calls;
  auto rec = [&](const std::string& n, BundlePtr b) { calls.push_back(n + "=" + (b ? b->name() : "null")); };
  BibManager::Singleton().LoadAssetBundleAsync("absent", rec, ResPriority::Async);
  EXPECT_EQ(calls, (std::vector<std::string>{"absent=null"}));
  // The file holds image-b5 under the name forced, so the recorded bundle name shows that the
  // content came from this file.
  store.writeForce("forced.9", imageOf(5));
  BibManager::Singleton().LoadAssetBundleAsync("forced", rec, ResPriority::Async);
  EXPECT_EQ(calls.back(), "forced=image-b5");
  EXPECT_TRUE(log.contains("forced,强更里面有，用强更的 withFolderResName=forced.9"));
  EXPECT_TRUE(BibManager::Singleton().Contains("b0"));
  EXPECT_TRUE(BibManager::Singleton().Contains("b0.9"));
  EXPECT_FALSE(BibManager::Singleton().Contains("b1"));
  // The synchronous load does not consult the forced files.
  EXPECT_FALSE(BibManager::Singleton().LoadAssetBundle("forced"));
  BibManager::Singleton().Init("other", {});
  EXPECT_TRUE(log.contains("BibManager已经初始化过了"));
}

TEST(BibManager, LanguageVariantsUseTheirContainerKey) {
  testing::StoreWorld store;
  store.installContainer({{"english/ui.9", imageOf(1)}, {"ui.9", imageOf(2)}});
  ResDepManager::DefaultLanguage = "chinese";
  ResDepManager::Singleton().languageList = {"english"};
  ResDepManager::Singleton().lanaugeConfMap["ui"] = true;
  PathUtil::resLanguage = "english";
  // The request names plain ui, yet the english/ui.9 entry has to be opened, giving image-b1.
  // Getting image-b2 would mean that the language settings above were ignored.
  auto b = BibManager::Singleton().LoadAssetBundle("ui");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name(), "image-b1");
}

TEST(AbcManager, ReviewModeSwitchesOnAndOff) {
  testing::StoreWorld store;
  engine::LogCapture log;
  std::string config = content::ReviewConfig("review.bin", std::string("DLL"), {{"ui", {"common"}}}, {{"hero", "H"}},
                                             {{"ui.9", 0}});
  store.writeAsset("review_conf.9", engine::BundleWriter("review_conf").addText("review_conf", config).bytes());
  store.installContainer({}, "review_conf");
  auto& abc = AbcManager::Singleton();
  EXPECT_FALSE(abc.Contains("ui"));
  abc.Init(true);
  EXPECT_TRUE(log.contains("start init AbcManager"));
  EXPECT_TRUE(abc.Contains("ui"));
  EXPECT_EQ(abc.GetDll().value_or(""), "DLL");
  EXPECT_EQ(*abc.GetBean("hero"), "H");
  EXPECT_EQ(*abc.GetDependence("ui"), (std::vector<std::string>{"common"}));
  // Turning review mode off must also drop the parsed tables, or the old assembly, beans and
  // dependencies would still be answered.
  abc.Init(false);
  EXPECT_FALSE(abc.Contains("ui"));
  EXPECT_FALSE(abc.GetDll());
  EXPECT_EQ(abc.GetBean("hero"), nullptr);
  // On again although its configuration bundle is still loaded.
  abc.Init(true);
  EXPECT_TRUE(abc.Contains("ui"));
  EXPECT_EQ(abc.GetDll().value_or(""), "DLL");
}

TEST(AbcManager, ReviewDependencyCyclesAreBroken) {
  engine::LogCapture log;
  auto& abc = AbcManager::Singleton();
  // Table a lists itself and b, b lists c, and c lists a. The self reference goes first; then the
  // path a, b, c, a closes a loop, and its last link is removed from c. That leaves a with b, b
  // with c and c with nothing, and logs one error for each of the two cuts.
  abc.ParseConfig(content::ReviewConfig("r.bin", std::nullopt, {{"a", {"a", "b"}}, {"b", {"c"}}, {"c", {"a"}}}, {}, {}));
  EXPECT_EQ(*abc.GetDependence("a"), (std::vector<std::string>{"b"}));
  EXPECT_EQ(*abc.GetDependence("b"), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(abc.GetDependence("c")->empty());
  EXPECT_EQ(log.count(engine::LogType::Error), 2u);
  // This test has no store fixture, so it drops the parsed tables from the singleton itself before
  // other tests use it.
  AbcManagerTestAccess::reset();
}

TEST(AbcManager, MalformedReviewConfigurationLeavesReviewModeEmpty) {
  std::string good = content::ReviewConfig("review.bin", std::string("DLL"), {{"ui", {"c"}}}, {{"t", "x"}}, {{"ui.9", 0}});
  auto& abc = AbcManager::Singleton();
  // Tries every proper prefix, from the empty string to one byte short of the whole, so each field
  // is cut at least once.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(abc.ParseConfig(good.substr(0, n)), TableError);
  }
  std::string negative = content::ReviewConfig("review.bin", std::nullopt, {}, {}, {});
  negative[13] = '\xFF';  // dllLength -> negative
  EXPECT_THROW(abc.ParseConfig(negative), TableError);
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

TEST(LoaderWithoutScheduler, RequestsAreServedAtOnceInsteadOfNever) {
  testing::StoreFixture store;  // no world, no scheduler component
  engine::LogCapture log;
  store.writeBack("b1.9", imageOf(1));
  std::vector<std::string> calls;
  // Capturing the local list by reference works because the callback has to run before this call
  // returns; there is no world whose steps could run it later.
  ABLoader::Singleton().LoadAssetBundleAsync(
      "b1", [&](const std::string& n, BundlePtr b) { calls.push_back(n + "=" + (b ? b->name() : "null")); }, ResPriority::Async);
  EXPECT_EQ(calls, (std::vector<std::string>{"b1=image-b1"}));
  EXPECT_FALSE(ABLoader::Singleton().isLoading("b1"));
  EXPECT_TRUE(log.contains("no active scheduler"));
}

}  // namespace
}  // namespace harbor
