/*
 * Runs forced updates end to end against a loopback HTTP server, a store in a temporary folder and
 * virtual time, and judges them by the bytes on disk, the server's hit counts, the log and the
 * recorded dialogs. A test publishes a list and its files through ForceUpdateSite, starts the
 * singleton, and pumps the world until the done callback or another visible condition. The list,
 * the managers, the device state and the write fault are process-wide, so the fixture sets them up
 * before a test and puts them back after it. A test that runs a second update must reset the list
 * and the done count itself, or the wait ends at once on the old count.
 */
#include "startup/force_file_list.h"

#include <set>

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"
#include "platform/engine/file_layer.h"
#include "platform/engine/device.h"
#include "startup/force_update_site.h"
#include "support/ab_manager_test_access.h"
#include "support/force_file_list_test_access.h"
#include "support/store_test_access.h"
#include "support/temp_dir.h"
#include "support/web_world.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "support/recording_startup_tip.h"
#pragma GCC diagnostic pop

namespace harbor {
namespace {

namespace fs = std::filesystem;
using engine::FileLayer;
using engine::JsonNode;
using Access = ForceFileListTestAccess;
using testing::ForceUpdateSite;
using testing::ListedFile;

// Fills {2} of the list address, so the list is served at "/list/7.json". Some tests spell that
// route literally and must change together with this value.
constexpr int kVersion = 7;

// Uses the same upper-case hex form that ForceUpdateSite::listText puts in the list, so the two
// can be compared as text.
std::string md5(const std::string& bytes) { return engine::Md5::hexUpper(bytes); }

// An independent writer of the stored tree form for string-only objects (little-endian counts,
// one-byte lengths): the golden bytes of the records.
std::string treeOf(const std::vector<std::pair<std::string, std::string>>& members, bool nested) {
  // With nested set, {{"a", M}} for a 32-character M becomes 02, 01 00 00 00, 01 'a', then 02, 01
  // 00 00 00, 03 "md5", then 03, 20 (hex) and M. Without nested the inner object is left out and
  // 03, 20, M follow the name directly, which is the journal's form.
  std::string out;
  auto u32 = [&](uint32_t n) {
    // Least significant byte first: a count of 20 is written as 14 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  };
  auto str = [&](const std::string& s) {
    // The length is cut to one byte, so names and values passed in must stay below 256 bytes.
    out.push_back(static_cast<char>(s.size()));
    out += s;
  };
  out.push_back('\x02');
  u32(static_cast<uint32_t>(members.size()));
  for (const auto& [k, v] : members) {
    str(k);
    if (nested) {
      out.push_back('\x02');
      u32(1);
      str("md5");
    }
    out.push_back('\x03');
    str(v);
  }
  return out;
}

// Gives every test a store of its own, a server, a world and a loader. Base settings are language
// "en", a package that is not full, and no write fault.
class ForceFileListTest : public ::testing::Test {
 protected:
  // The resets run before the store paths, the language and the loader are set, so that what this
  // test sets up is not cleared again.
  ForceFileListTest() {
    ForceFileListTestAccess::reset();
    ABManagerTestAccess::reset();
    ForceManagerTestAccess::reset();
    PathUtilTestAccess::reset();
    testing::useStore(dir.path());
    PathUtil::resLanguage = "en";
    LocalConfig::Singleton().FullPackage = false;
    Debuger::logToConsole = true;
    auto recorder = std::make_unique<test::RecordingStartupTip>();
    // The raw pointer is taken before ownership moves to StartupTip. It stays usable until the
    // destructor installs nullptr in the recorder's place.
    tip = recorder.get();
    StartupTip::Install(std::move(recorder));
    // Practically no timeout: some tests hold requests at a gate while virtual time runs on for
    // seconds, and those requests must stay pending rather than fail.
    loader->TimeOut = 1e9f;
    // A borrowed pointer. The fixture owns the loader, so the destructor has to clear this before
    // the member is destroyed.
    ForceFileList::Loader = loader.get();
    FileLayer::ClearFault();
  }
  // The body runs before the members are destroyed, so the static pointers are cleared while the
  // loader and the folder still exist.
  ~ForceFileListTest() override {
    ForceFileListTestAccess::reset();
    ABManagerTestAccess::reset();
    ForceManagerTestAccess::reset();
    PathUtilTestAccess::reset();
    StartupTip::Install(nullptr);
    engine::Device::setReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    FileLayer::ClearFault();
    // Leaves the flag at true for whatever runs next in the process; the constructor turns it off
    // for these tests.
    LocalConfig::Singleton().FullPackage = true;
    ForceFileList::ShowLoadingTip = nullptr;
    ForceFileList::Loader = nullptr;
  }

  fs::path data() const { return dir.path() / "data"; }
  fs::path forced(const std::string& res) const { return testing::forcedPathOf(data(), res); }
  // The lasting records, one object with an "md5" text per name.
  fs::path forceConf() const { return data() / "config" / "force.conf"; }
  // The journal of files already loaded by an unfinished update, a flat map from file key to MD5.
  // Tests expect it to be gone once the update completes.
  fs::path journal() const { return data() / "config" / "tmpLoaded.conf"; }

  void writeForceConf(const std::vector<std::pair<std::string, std::string>>& records) {
    JsonNode root = JsonNode::object();
    for (const auto& [name, m] : records) {
      JsonNode r = JsonNode::object();
      r.set("md5", m);
      root.set(name, std::move(r));
    }
    // A failing ASSERT leaves only this helper, not the calling test, which would go on without
    // the records.
    ASSERT_TRUE(engine::StoredTree::Save(root, forceConf()));
  }

  // Starts an update of the published list without waiting, so publish first. The returned
  // reference is good only while the update is open, because a completed update disposes its
  // instance.
  ForceFileList& start(const std::vector<std::string>& fileUrls = {}) {
    ForceFileList& list = ForceFileList::Singleton();
    list.Reset(kVersion);
    list.SetUrlList({site.listUrl()});
    list.SetDownloadUrl(fileUrls.empty() ? std::vector<std::string>{site.fileUrl()} : fileUrls);
    // Counts instead of setting a flag, so a callback that came twice would show as 2.
    list.CheckUpdate(0, [this] { ++done; });
    return list;
  }
  // Publishes, starts and waits for completion. done must be 0 on entry, or the wait is over
  // before the update has done anything.
  bool update(const std::vector<ListedFile>& files, const std::string& extra = "") {
    site.publish(kVersion, files, extra);
    start();
    return world.runUntil([&] { return done > 0; });
  }
  bool logged(const std::string& fragment) const { return log.contains(fragment); }

  engine::LogCapture log;
  testing::TempDir dir;
  testing::HttpServer server;
  // Keeps a reference to the server, which therefore has to be declared first.
  ForceUpdateSite site{server};
  testing::WebWorld world;
  // The initializer reads dir, so dir must stay declared above it.
  std::unique_ptr<WWWLoader> loader = std::make_unique<WWWLoader>(dir.path() / "98");
  test::RecordingStartupTip* tip = nullptr;
  int done = 0;
};

// Each case runs the update twice on one store: first to see what is fetched, written, refused and
// recorded, then to see that the records left behind prevent another fetch.
TEST_F(ForceFileListTest, ListedFilesAreComparedFetchedAndRecorded) {
  struct Case {
    const char* name;
    std::vector<ListedFile> files;
    std::vector<std::pair<std::string, std::string>> stored;  // force.conf before
    std::vector<std::string> fetched;                         // listed res fetched once each
    std::vector<std::string> written;                         // res whose file lies in the forced folder
    std::vector<std::string> refused;                         // error-line fragments
    std::vector<std::string> recorded;                        // force.conf names afterwards
  };
  const std::string a = "bytes of a", ui = "default ui", enUi = "english ui";
  std::vector<Case> cases = {
      {"a record of another language is skipped, one of the current language lies in its folder",
       {{"fr/ui", "french", 1}, {"en/ui", enUi, 1}},
       {},
       {"en/ui"},
       {"en/ui"},
       {},
       {"ui"}},
      {"the second record of one name is reported and ignored",
       {{"a", a, 1}, {"a", "other bytes", 2}},
       {},
       {"a"},
       {"a"},
       {"致命错误，检测到重复的强更资源,a"},
       {"a"}},
      {"an unchanged file without a dot, recorded under its bare name, is not fetched",
       {{"a", a, 1}, {"b.bytes", "pack", 1}},
       {{"a", md5(a)}, {"b.bytes", md5("pack")}},
       {},
       {},
       {},
       {"a", "b.bytes"}},
      {"unsafe names are refused and kept out of the records",
       {{"../evil", "x", 1}, {"en/../../evil", "x", 1}, {"a//b", "x", 1}, {"a", a, 1}},
       {},
       {"a"},
       {"a"},
       {"Failed to use forced file '../evil': unsafe name.", "Failed to use forced file 'en/../../evil': unsafe name.",
        "Failed to use forced file 'a//b': unsafe name."},
       {"a"}},
      {"a res with two slashes is split at the first, the rest judged whole",
       {{"en/sub/x", "deep", 1}},
       {},
       {"en/sub/x"},
       {"en/sub/x"},
       {},
       {"sub/x"}},
      {"a default file and a language variant of one name both arrive, each in its own place",
       {{"ui", ui, 1}, {"en/ui", enUi, 3}},
       {},
       {"ui", "en/ui"},
       {"ui", "en/ui"},
       {},
       {"ui"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForceFileListTestAccess::reset();
    ABManagerTestAccess::reset();
    ForceManagerTestAccess::reset();
    // Removes the records and files of the previous case. The server keeps its hit counts across
    // cases, which is why they are compared as differences below.
    fs::remove_all(data());
    log.clear();
    done = 0;
    if (!c.stored.empty()) writeForceConf(c.stored);
    std::map<std::string, int> before;
    for (const auto& f : c.files) before[f.res] = site.hits(f);
    ASSERT_TRUE(update(c.files));
    EXPECT_EQ(done, 1);
    std::set<std::string> checked;
    for (const auto& f : c.files) {
      // A repeated name is judged by its first record, the one the update is expected to use.
      if (!checked.insert(f.res).second) continue;
      bool fetched = std::find(c.fetched.begin(), c.fetched.end(), f.res) != c.fetched.end();
      if (fetched) {
        EXPECT_EQ(site.hits(f) - before[f.res], 1) << f.res;
      }
    }
    for (const std::string& res : c.written) {
      // Finds the first record with this name, so an entry in written must also be listed in
      // files; otherwise there is nothing to compare with.
      auto it = std::find_if(c.files.begin(), c.files.end(), [&](const ListedFile& f) { return f.res == res; });
      EXPECT_EQ(testing::readBytes(forced(res)), it->bytes) << res;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "evil.9"));
    // Both escaping names would land here: abForce/../evil.9 and abForce/en/../../evil.9 each
    // resolve to data/evil.9.
    EXPECT_FALSE(fs::exists(data() / "evil.9"));
    for (const std::string& fragment : c.refused) EXPECT_TRUE(logged(fragment)) << fragment;
    auto conf = engine::StoredTree::Load(forceConf());
    ASSERT_TRUE(conf);
    // Compares order as well as names. The current language's folder is not part of a record's
    // name: "en/ui" is recorded as "ui", and "en/sub/x" as "sub/x".
    EXPECT_EQ(conf->keys(), c.recorded);
    EXPECT_FALSE(fs::exists(journal()));
    // The next start with the same list fetches nothing again.
    ForceFileListTestAccess::reset();
    // data() is kept this time, so the second run has to rely on what the first one stored.
    ABManagerTestAccess::reset();
    done = 0;
    std::map<std::string, int> after;
    // Keyed by route rather than by name, so versions 1 and 2 of "a" are counted apart.
    for (const auto& f : c.files) after[ForceUpdateSite::fileRoute(f)] = site.hits(f);
    ASSERT_TRUE(update(c.files));
    for (const auto& f : c.files)
      EXPECT_EQ(site.hits(f), after[ForceUpdateSite::fileRoute(f)]) << "fetched again: " << f.res;
  }
}

// Only the record is laid down, not the file itself: a matching MD5 in force.conf is enough for
// the file to count as current.
TEST_F(ForceFileListTest, RecordsAreWrittenOnlyWhenSomethingWasUpdated) {
  const std::string a = "bytes of a";
  // Every MD5 matches: the callback at once, no dialog, no records written.
  writeForceConf({{"a", md5(a)}});
  const std::string stored = testing::readBytes(forceConf());
  site.publish(kVersion, {{"a", a, 1}});
  ForceFileList& first = start();
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_EQ(testing::readBytes(forceConf()), stored);
  EXPECT_FALSE(fs::exists(data() / "config" / "_important.json"));
  EXPECT_TRUE(tip->of("TipForceResUpdate").empty());
  EXPECT_EQ(&ForceFileList::Singleton(), &first);  // nothing completed, nothing disposed
}

TEST_F(ForceFileListTest, AnUpdateCompletedFromTheJournalAloneStillWritesItsRecords) {
  const std::string a = "new a", p = "new pack";
  // The state after an interruption: both files are in place and journalled, but force.conf has no
  // records yet. The update has to finish without asking the server for either file.
  ASSERT_TRUE(FileLayer::Replace(forced("a"), a));
  ASSERT_TRUE(FileLayer::Replace(forced("t.bbytes"), p));
  JsonNode j = JsonNode::object();
  j.set("a", md5(a));
  j.set("t.bbytes", md5(p));
  j.set("gone", "0123");  // no longer listed: dropped
  ASSERT_TRUE(engine::StoredTree::Save(j, journal()));
  // A half-written temporary file, as a broken-off write would leave it; the update is expected to
  // sweep it away.
  ASSERT_TRUE(FileLayer::Replace(data() / "abForce" / ("x.9" + std::string(FileLayer::kTempSuffix)), "half"));

  ListedFile fa{"a", a, 2, "", -1}, fp{"t.bbytes", p, 2, "", -1};
  ASSERT_TRUE(update({fa, fp}));
  EXPECT_EQ(site.hits(fa) + site.hits(fp), 0);
  // Golden records, from an independent writer.
  EXPECT_EQ(testing::readBytes(forceConf()), treeOf({{"a", md5(a)}, {"t.bbytes", md5(p)}}, true));
  auto important = engine::StoredTree::Load(data() / "config" / "_important.json");
  ASSERT_TRUE(important);
  // Names are grouped by extension with the extension cut off: "t.bbytes" appears as "t" under
  // ".bbytes".
  ASSERT_EQ(important->get(".bbytes").size(), 1u);
  EXPECT_EQ(important->get(".bbytes").at(0).text(), "t");
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_FALSE(fs::exists(data() / "abForce" / ("x.9" + std::string(FileLayer::kTempSuffix))));
  EXPECT_EQ(ABManager::Singleton().FindForceRecord("a")->get("md5").text(), md5(a));  // reloaded
}

TEST_F(ForceFileListTest, RecordsNoLongerListedStayInForceConf) {
  writeForceConf({{"retired", "0123"}});
  ASSERT_TRUE(update({{"a", "a", 1}}));
  auto conf = engine::StoredTree::Load(forceConf());
  ASSERT_TRUE(conf);
  EXPECT_EQ(conf->keys(), (std::vector<std::string>{"retired", "a"}));  // kept: scripts read old records
}

TEST_F(ForceFileListTest, TheJournalIsWrittenAtEveryTenthFileWhenFiveSecondsHavePassed) {
  std::vector<ListedFile> files;
  for (int i = 0; i < 25; ++i) files.push_back({"f" + std::to_string(i), "bytes " + std::to_string(i), 1, "", -1});
  site.publish(kVersion, files);
  // Files 10 to 24 are held at the server, so the test decides when the count of loaded files
  // passes 10, 11 and 20.
  for (int i = 10; i < 25; ++i) server.gate(ForceUpdateSite::fileRoute(files[i]));
  loader->MaxCorNum = 10;  // the ten open files go first; held ones never queue before them
  start();
  auto journalled = [&] {
    auto j = engine::StoredTree::Load(journal());
    return j ? j->size() : size_t(0);
  };
  // Ten files in within the first 5 s: no write yet. Short frames keep a slow machine's
  // loopback answers well inside that span of virtual time.
  ASSERT_TRUE(world.runUntil([&] { return loader->pendingCount() == 15; }, 0.01f));
  // Ten loaded: written only when more than 5 s have passed since the start (the last write).
  const bool late = world.time() > 5.0;
  world.runFor(0.6f);
  EXPECT_EQ(journalled(), late ? 10u : 0u) << "ten loaded at " << world.time() << " s";
  // Eleven loaded, more than 5 s later: no multiple of ten, no write.
  world.runFor(6.0f);
  server.release(ForceUpdateSite::fileRoute(files[10]), 1 << 20);
  ASSERT_TRUE(world.runUntil([&] { return loader->pendingCount() == 14; }));
  world.runFor(1.0f);
  EXPECT_EQ(journalled(), late ? 10u : 0u) << "eleven loaded is no multiple of ten";
  // Nine more files bring the count from 11 to 20, leaving 5 of the 25 pending.
  for (int i = 11; i < 20; ++i) server.release(ForceUpdateSite::fileRoute(files[i]), 1 << 20);
  ASSERT_TRUE(world.runUntil([&] { return loader->pendingCount() == 5; }));
  world.runFor(1.0f);
  // Twenty is a multiple of ten and more than 5 s have passed since the last write, so the journal
  // is due whether or not it was written at ten.
  EXPECT_EQ(journalled(), 20u);
  // The journal holds the file keys of the twenty loaded files with their MD5s, golden bytes.
  std::vector<std::pair<std::string, std::string>> entries;
  auto j = engine::StoredTree::Load(journal());
  ASSERT_TRUE(j);
  // Files may arrive in any order, so the expected entries follow the journal's own key order. The
  // content comes from the name: "f13" gives "bytes 13".
  for (const std::string& k : j->keys()) entries.push_back({k, md5("bytes " + k.substr(1))});
  EXPECT_EQ(testing::readBytes(journal()), treeOf(entries, false));
  for (int i = 20; i < 25; ++i) server.release(ForceUpdateSite::fileRoute(files[i]), 1 << 20);
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_FALSE(fs::exists(journal()));
}

TEST_F(ForceFileListTest, TheListIsRefetchedElevenTimesThenTheDialogAsks) {
  // Far more failures than the retries can use up, so the list cannot arrive before the dialog.
  server.failFirst("/list/7.json", 100, 404);
  start();
  ASSERT_TRUE(world.runUntil([&] { return !tip->of("TipNoNetwork").empty(); }));
  // The first request plus eleven automatic retries.
  EXPECT_EQ(server.hits("/list/7.json"), 12);
  EXPECT_TRUE(logged("失败后自动从新下载>,11"));
  EXPECT_TRUE(logged("下载失败，请检查网络链接 null,"));
  EXPECT_EQ(tip->last("TipNoNetwork")->seg, "ForceFileList");
  // Retry from the dialog: the list comes now.
  server.failFirst("/list/7.json", 0);
  site.publish(kVersion, {{"a", "a", 1}});
  tip->last("TipNoNetwork")->yes();
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
}

// The file fails on both addresses, so rounds alternate until the automatic retries are used up
// and the dialog has to ask.
TEST_F(ForceFileListTest, FailedFilesAreRetriedByTheWatchdogOnTheNextAddressThenTheDialogAsks) {
  ListedFile a{"a", "bytes a", 1, "", -1};
  site.publish(kVersion, {a});
  server.serve("/mirror/v1/a.9", a.bytes);
  server.failFirst(ForceUpdateSite::fileRoute(a), 1000);
  server.failFirst("/mirror/v1/a.9", 1000);
  start({site.fileUrl(), server.url("/mirror/v{0}/")});
  ASSERT_TRUE(world.runUntil([&] { return server.hits(ForceUpdateSite::fileRoute(a)) == 1; }));
  // The next round comes after 5 s without progress, on the other address.
  world.runFor(4.0f);
  // Four seconds is still inside the 5 s span without progress, so the second address must be
  // untouched.
  EXPECT_EQ(server.hits("/mirror/v1/a.9"), 0);
  ASSERT_TRUE(world.runUntil([&] { return server.hits("/mirror/v1/a.9") == 1; }));
  EXPECT_TRUE(logged("失败自动重新下载>,1"));
  ASSERT_TRUE(world.runUntil([&] { return !tip->of("TipNoNetwork").empty(); }, 0.1f));
  EXPECT_TRUE(logged("失败自动重新下载>,11"));
  // One first attempt and eleven retries, counted over the two addresses together.
  EXPECT_EQ(server.hits(ForceUpdateSite::fileRoute(a)) + server.hits("/mirror/v1/a.9"), 12);
  // Retry from the dialog with a healthy server: the update completes.
  server.failFirst(ForceUpdateSite::fileRoute(a), 0);
  server.failFirst("/mirror/v1/a.9", 0);
  tip->last("TipNoNetwork")->yes();
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_EQ(testing::readBytes(forced("a")), a.bytes);
}

TEST_F(ForceFileListTest, AFileWhoseMd5FailsTwiceCountsAsFailedAndTheWatchdogRetriesIt) {
  // The listed MD5 belongs to other bytes than those served, so the check fails however often the
  // file is fetched.
  ListedFile a{"a", "served bytes", 1, md5("listed bytes"), -1};
  site.publish(kVersion, {a});
  ForceFileList& list = start();
  // Two hits are the first fetch and the immediate refetch after the mismatch.
  ASSERT_TRUE(world.runUntil([&] { return server.hits(ForceUpdateSite::fileRoute(a)) == 2; }));
  world.runFor(1.0f);
  EXPECT_EQ(Access::failedTimes(list), 5);  // kept: the list's failure count takes this value
  EXPECT_TRUE(logged("文件MD5校验失败，重新下载," + server.url(ForceUpdateSite::fileRoute(a)) + "," + md5("listed bytes") +
                     "," + md5("served bytes")));
  auto targets = server.targets();
  // The targets in order are the list, the first fetch of the file and its refetch.
  ASSERT_GE(targets.size(), 3u);
  EXPECT_NE(targets[2], targets[1]);  // the refetch bypasses caches with a fresh version text
  // The third hit belongs to the watchdog's round. Bytes that failed the check must reach neither
  // the forced folder nor the records.
  ASSERT_TRUE(world.runUntil([&] { return server.hits(ForceUpdateSite::fileRoute(a)) == 3; }));
  EXPECT_FALSE(fs::exists(forced("a")));
  EXPECT_FALSE(fs::exists(forceConf()));
}

TEST_F(ForceFileListTest, OnCarrierDataTheDialogAsksWithTheByteSizeFirst) {
  engine::Device::setReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  ListedFile a{"a", "a", 1, "", 300000}, b{"b", "b", 1, "", 2500000};
  // The extra text is inserted just before the closing brace of the list, so it becomes a member
  // of the root object beside "files".
  site.publish(kVersion, {a, b}, "\"tip\":\"en+{0} KB;zh+{0}千字节\"");
  start();
  ASSERT_TRUE(world.runUntil([&] { return !tip->of("TipForceResUpdate").empty(); }));
  const auto* ask = tip->last("TipForceResUpdate");
  // The sum of the listed sizes, 300000 + 2500000, not of the one-byte bodies the server sends.
  EXPECT_EQ(ask->size, 2800000);  // bytes: the view shows kilobytes
  EXPECT_EQ(ask->seg, "正在下载");
  EXPECT_EQ(ask->text, "en+{0} KB;zh+{0}千字节");
  world.runFor(1.0f);
  // Nothing may be downloaded on carrier data until the dialog is answered.
  EXPECT_EQ(site.hits(a), 0);
  ask->yes();
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_EQ(site.hits(a), 1);
}

TEST_F(ForceFileListTest, ProgressIsReportedInBytesAndAZeroTotalDividesNothing) {
  // The list gives size 0 although 5000 bytes are sent, so the total is 0 and the reported
  // progress must stay 0.
  ASSERT_TRUE(update({{"a", std::string(5000, 'a'), 1, "", 0}}));
  for (const auto* p : tip->of("TipProgress")) {
    EXPECT_EQ(p->seg, "ForceFileList");
    EXPECT_EQ(p->size, 0);
    EXPECT_EQ(p->progress, 0.0f);
  }
  ForceFileListTestAccess::reset();
  done = 0;
  tip->calls.clear();
  // Listed as 3000000 bytes but served as 5000: the last report must still show the listed total
  // and a progress of 1.
  ASSERT_TRUE(update({{"b", std::string(5000, 'b'), 1, "", 3000000}}));
  ASSERT_FALSE(tip->of("TipProgress").empty());
  EXPECT_EQ(tip->last("TipProgress")->size, 3000000);
  EXPECT_FLOAT_EQ(tip->last("TipProgress")->progress, 1.0f);
}

TEST_F(ForceFileListTest, FullPackageFetchesTheListDownloadsNothingAndRewritesForceConfUnchanged) {
  LocalConfig::Singleton().FullPackage = true;
  writeForceConf({{"a", "0123"}});
  const std::string stored = testing::readBytes(forceConf());
  // Moves the file time back an hour, so that a rewrite with identical bytes still shows as a
  // changed time.
  fs::last_write_time(forceConf(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  auto oldTime = fs::last_write_time(forceConf());
  ListedFile b{"b", "b", 1, "", -1};
  site.publish(kVersion, {b});
  // Two addresses are given so that the address index has somewhere to move; it must be 0 again
  // afterwards.
  start({site.fileUrl(), server.url("/mirror/v{0}/")});
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_EQ(server.hits("/list/7.json"), 1);
  EXPECT_EQ(site.hits(b), 0);
  EXPECT_EQ(testing::readBytes(forceConf()), stored);
  EXPECT_NE(fs::last_write_time(forceConf()), oldTime);
  // Completed inside startDownload: the next instance starts at the first address again.
  EXPECT_EQ(Access::forceUrlIdx(ForceFileList::Singleton()), 0);
}

TEST_F(ForceFileListTest, ACompletedUpdateKeepsItsListForTheLanguageDownloadsAndIgnoresLateCallbacks) {
  int calledWithInstance = 0;
  site.publish(kVersion, {{"a", "a", 1}, {"fr/ui", "french", 4, "", 77}, {"fr/../x", "bad", 1}});
  ForceFileList& list = ForceFileList::Singleton();
  list.Reset(kVersion);
  list.SetUrlList({site.listUrl()});
  list.SetDownloadUrl({site.fileUrl()});
  // Spelled out instead of calling start(), because this callback also looks at the singleton
  // while the update is completing.
  list.CheckUpdate(0, [&] {
    ++done;
    // The callback may start the next step, which takes a fresh instance.
    calledWithInstance = ForceFileList::Singleton().checkMD5 ? 1 : 0;
  });
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_EQ(calledWithInstance, 1);
  auto fr = ForceFileList::GetToDownloadLanguageFileList("fr");
  ASSERT_TRUE(fr);
  // Two "fr" records were listed, but "fr/../x" is an unsafe name and is dropped.
  ASSERT_EQ(fr->size(), 1u);
  EXPECT_EQ((*fr)[0].key(), "fr/ui");
  EXPECT_EQ((*fr)[0].version, 4);
  EXPECT_EQ((*fr)[0].size, 77);
  // The published list does carry an MD5 for this file, since listText computes one, but the
  // language download entry leaves it empty.
  EXPECT_TRUE((*fr)[0].md5.empty());
  // The delayed completion checks and the watchdog of the disposed instance do nothing.
  world.runFor(12.0f);
  EXPECT_EQ(done, 1);
}

// Old files and records are written before the fault is set, because the seeding itself needs a
// working disk.
TEST_F(ForceFileListTest, AFullDiskShowsOneDialogPerRoundAndLeavesTheStoreAsItWas) {
  writeForceConf({{"a", md5("old a")}, {"b", md5("old b")}});
  ASSERT_TRUE(FileLayer::Replace(forced("a"), "old a"));
  ASSERT_TRUE(FileLayer::Replace(forced("b"), "old b"));
  const std::string stored = testing::readBytes(forceConf());
  FileLayer::ResetOperations();
  FileLayer::SetFault(FileLayer::Fault::NoSpace, 1, true);
  site.publish(kVersion, {{"a", "new a", 1}, {"b", "new b", 1}});
  start();
  ASSERT_TRUE(world.runUntil([&] { return log.count(engine::LogType::Info) > 0 && loader->pendingCount() == 0 &&
                                          !tip->of("TipWriteFileError").empty(); }));
  // Spans further watchdog periods. Both files failed to write, yet one dialog must cover them and
  // no further one may appear while it is unanswered.
  world.runFor(12.0f);
  EXPECT_EQ(tip->of("TipWriteFileError").size(), 1u);
  EXPECT_EQ(tip->last("TipWriteFileError")->seg, "ForceFileList");
  EXPECT_TRUE(logged("写文件出错 ForceFileList," + server.url("/files/v1/a.9") + ",cannot write"));
  EXPECT_TRUE(logged("No space left on device"));
  EXPECT_EQ(testing::readBytes(forceConf()), stored);
  // The failed write must leave the old file whole, so the old records and the old files still
  // match each other.
  EXPECT_EQ(testing::readBytes(forced("a")), "old a");
  EXPECT_EQ(testing::readBytes(forced("b")), "old b");
  EXPECT_EQ(done, 0);
  // Space again: the retry from the dialog finishes the update.
  FileLayer::ClearFault();
  // Answers the dialog only after the fault is cleared, so the new round can write.
  tip->last("TipWriteFileError")->yes();
  ASSERT_TRUE(world.runUntil([&] { return done > 0; }));
  EXPECT_EQ(testing::readBytes(forced("b")), "new b");
}

}  // namespace
}  // namespace harbor
