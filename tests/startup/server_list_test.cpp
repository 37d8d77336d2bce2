/*
 * Drives the server list, the notice and the login history against a loopback HTTP server and
 * checks what they store, which addresses they ask for and which events they announce. The fixture
 * resets the three singletons before and after each test and records the id of each announced
 * event, so a test pumps frames until the recorded count has grown. Server list tests go through
 * load(), which serves a document, points the list at it and waits for the announcement. Failed
 * downloads are announced too, which is why waiting for an event works for good and bad replies
 * alike.
 */
#include "startup/server_list.h"

#include <gtest/gtest.h>

#include "core/base_event_id.h"
#include "core/game_event_dispatcher.h"
#include "platform/engine/prefs.h"
#include "resources/path_util.h"
#include "startup/history_server.h"
#include "startup/notice.h"
#include "support/startup_access.h"
#include "support/http_server.h"
#include "support/startup_fixture.h"

namespace harbor {


namespace {

using engine::JsonNode;

class ServerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerListTestAccess::reset();
    NoticeTestAccess::reset();
    HistoryServerTestAccess::reset();
    engine::Prefs::deleteAll();
    PathUtil::resLanguage = "en";
    // Each listener copies id, since the loop variable is gone by the time an event fires, and
    // holds this to reach the fixture's events.
    for (int id : {int(BaseEventID::ServerListLoaded), int(BaseEventID::NoticeLoaded), int(BaseEventID::LoginHistory)})
      GED::ED().addListener(id, [this, id](GameEvent&) { events.push_back(id); });
  }
  void TearDown() override {
    // The listeners hold a pointer to this fixture, so they have to go before it is destroyed.
    GED::ED().clear();
    ServerListTestAccess::reset();
    NoticeTestAccess::reset();
    HistoryServerTestAccess::reset();
    PathUtil::resLanguage.clear();
  }

  static std::string server(int id, const char* name, int random, int state = 1) {
    return R"({"id":)" + std::to_string(id) + R"(,"ip":"10.0.0.)" + std::to_string(id) + R"(","port":700)" +
           std::to_string(id) + R"(,"name":")" + name + R"(","random":)" + std::to_string(random) +
           R"(,"state":)" + std::to_string(state) + "}";
  }
  // Commas go between entries, not after them, so an empty vector gives a valid empty array.
  // document() joins its groups the same way.
  static std::string group(int id, const char* language, const std::vector<std::string>& servers) {
    std::string list;
    for (const auto& s : servers) list += (list.empty() ? "" : ",") + s;
    return R"({"groupId":)" + std::to_string(id) + R"(,"groupName":"g)" + std::to_string(id) + R"(","language":")" +
           language + R"(","servers":[)" + list + "]}";
  }
  static std::string document(const std::vector<std::string>& groups) {
    std::string list;
    for (const auto& g : groups) list += (list.empty() ? "" : ",") + g;
    return R"({"closeDesc":"closed for a while","servers":[)" + list + "]}";
  }

  // Fetches `doc` from the loopback server into the list.
  void load(const std::string& doc) {
    // The server ends with this call while its address stays in urlList, so a test that downloads
    // again sets a new address first.
    testing::HttpServer http;
    http.serve("/servers.json", doc);
    ServerList& list = ServerList::Singleton();
    list.urlList = {http.url("/servers.json")};
    // Shared by all tests of the process, so two loads cannot meet under one version.
    static int version = 0;
    list.mVersion = ++version;  // a version no cache has seen
    // Counted before the request starts, so a second load in the same test does not take the first
    // one's event for its own.
    const size_t before = events.size();
    list.CheckUpdate(nullptr, false);
    // A fatal failure leaves load() but not the test that called it, whose later checks then run
    // on the earlier content.
    ASSERT_TRUE(fixture.web.runUntil([&] { return events.size() > before; }, 0.05f, std::chrono::milliseconds(1), std::chrono::seconds(3))) << fixture.allLines();
  }

  testing::StartupFixture fixture;
  // Ids in the order of their announcement, repeats included, so the size counts the finished
  // rounds.
  std::vector<int> events;
};

TEST_F(ServerListTest, ReadsGroupsAndServersAndAnnouncesTheResult) {
  load(document({group(1, "en", {server(11, "Alpha", 1), server(12, "Beta 周版本", 1, 2)}),
                 group(2, "de", {server(21, "Gamma", 1, 2)})}));
  ServerList& list = ServerList::Singleton();
  EXPECT_EQ(events, (std::vector<int>{int(BaseEventID::ServerListLoaded)}));
  EXPECT_EQ(list.CloseDesc, "closed for a while");
  ASSERT_EQ(list.ServerGroups.size(), 2u);
  EXPECT_EQ(list.ServerGroups[1]->language, "de");
  auto beta = list.GetServer(12);
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->ip, "10.0.0.12");
  EXPECT_EQ(beta->port, 70012);
  EXPECT_EQ(list.GetServerGroup(21)->id, 2);
  EXPECT_FALSE(list.GetServer(99));
  // Beta is the one entry with 周版本 in its name. Below, the new servers are the two with state 2,
  // listed in document order across the groups.
  EXPECT_EQ(list.GetWeekVersion(), beta);
  auto fresh = list.GetNewServers();
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0]->id, 12);
  EXPECT_EQ(fresh[1]->id, 21);
}

TEST_F(ServerListTest, RandomChoiceByWeightWithinTheLanguage) {
  struct Case {
    const char* name;
    std::string doc;
    // With weights 2 and 5 the source is asked for a number below 7. A draw of 1 is under the
    // first weight and picks server 1; a draw of 3 is past it and picks server 2. Counting the
    // "de" group would raise the range to 107.
    int draw;              // what the random source gives
    int expectedId;        // 0: none
    int expectedRange;     // the n the source was asked for
  } cases[] = {
      {"weighted, language groups only", document({group(1, "en", {server(1, "a", 2), server(2, "b", 5)}),
                                                   group(2, "de", {server(3, "c", 100)})}),
       3, 2, 7},
      {"weighted, first pick", document({group(1, "en", {server(1, "a", 2), server(2, "b", 5)})}), 1, 1, 7},
      {"all weights 0: uniform among the language's servers",
       document({group(1, "en", {server(1, "a", 0), server(2, "b", 0)}), group(2, "de", {server(3, "c", 0)})}), 1, 2, 2},
      {"no group of the language: all servers", document({group(1, "de", {server(1, "a", 1), server(2, "b", 1)})}), 1, 2, 2},
      {"an empty list", document({}), 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays -1 if the source is not asked, which is what the empty list expects.
    int asked = -1;
    // The lambda refers to locals of this pass, so it is installed anew before each load and pick.
    ServerList::randomBelow = [&](int n) {
      asked = n;
      return c.draw;
    };
    load(c.doc);
    auto pick = ServerList::Singleton().GetRandomServer();
    EXPECT_EQ(pick ? pick->id : 0, c.expectedId);
    EXPECT_EQ(asked, c.expectedRange);
  }
}

TEST_F(ServerListTest, CurrentServerFallsBackFromTheStoredToARandomOne) {
  load(document({group(1, "en", {server(1, "a", 1), server(2, "b", 1)})}));
  ServerList& list = ServerList::Singleton();
  // With two servers of weight 1 a draw of 1 lands on server 2, so below id 2 means a random pick
  // and id 1 the stored one.
  ServerList::randomBelow = [](int) { return 1; };
  EXPECT_FALSE(list.LastServer()) << "nothing stored";
  EXPECT_EQ(list.CurrentServer()->id, 2) << "random";

  engine::Prefs::setInt(ServerList::Last_Server_Key, 77);
  EXPECT_FALSE(list.LastServer()) << "an id the list does not know";
  EXPECT_EQ(list.CurrentServer()->id, 2);

  list.CurrentServer(list.GetServer(1));
  EXPECT_EQ(engine::Prefs::getInt(ServerList::Last_Server_Key), 1);
  // Drops the server held in memory, so the next read has to go through the stored id.
  list.curServer.reset();
  EXPECT_EQ(list.CurrentServer()->id, 1) << "the stored one";

  // Setting null removes the key instead of storing some id for "none", and leaves a log line.
  list.CurrentServer(nullptr);
  EXPECT_FALSE(engine::Prefs::hasKey(ServerList::Last_Server_Key));
  fixture.web.frame();
  EXPECT_NE(fixture.allLines().find("当前服务器被设置为空"), std::string::npos);

  load(document({}));
  EXPECT_FALSE(list.CurrentServer()) << "an empty list has no current server";
  EXPECT_FALSE(list.GetWeekVersion());
}

// The first event comes from load(), the second from the failed round. After 2.9 seconds there is
// still no third; another 0.2 passes the 3 second pause, and the retry fails and announces again.
TEST_F(ServerListTest, AFailedRoundRetriesEveryThreeSecondsAnnouncingThePreviousContent) {
  load(document({group(1, "en", {server(1, "a", 1)})}));
  ServerList& list = ServerList::Singleton();
  const std::string previous = list.Content;
  // No path is registered, so the download fails although the server answers.
  testing::HttpServer down;
  list.urlList = {down.url("/none.json")};
  list.ReDownload();
  ASSERT_TRUE(fixture.web.runUntil([&] { return events.size() == 2; }, 0.05f));
  EXPECT_EQ(list.Content, previous);
  EXPECT_EQ(list.ServerGroups.size(), 1u);
  fixture.web.runFor(2.9f);
  EXPECT_EQ(events.size(), 2u);
  fixture.web.runFor(0.2f);
  ASSERT_TRUE(fixture.web.runUntil([&] { return events.size() == 3; }, 0.05f));
  EXPECT_GE(down.targets().size(), 2u);
  EXPECT_NE(fixture.allLines().find("服务器列表下载失败，重新下载 3秒"), std::string::npos);
}

TEST_F(ServerListTest, AReplyThatIsNoServerListKeepsThePreviousOne) {
  load(document({group(1, "en", {server(1, "a", 1)})}));
  const std::string previous = ServerList::Singleton().Content;
  // The fetch itself succeeds and the body fails to parse, so the old content may be replaced only
  // after parsing.
  load("<html>maintenance</html>");
  EXPECT_EQ(ServerList::Singleton().Content, previous);
  EXPECT_EQ(ServerList::Singleton().ServerGroups.size(), 1u);
  EXPECT_EQ(events.size(), 2u) << "still announced";
}

TEST_F(ServerListTest, NoticeKeepsItsTextOnFailureAndAnnouncesEachResult) {
  testing::HttpServer http;
  http.serve("/notice.txt", "Welcome back");
  Notice& notice = Notice::Singleton();
  notice.mVersion = 5;
  notice.urlList = {http.url("/notice.txt")};
  notice.CheckUpdate(nullptr, false);
  ASSERT_TRUE(fixture.web.runUntil([&] { return events.size() == 1; }, 0.05f));
  EXPECT_EQ(notice.Content, "Welcome back");
  // The version is appended as the query, here 5.
  EXPECT_EQ(http.targets().back(), "/notice.txt?5");
  notice.urlList = {http.url("/missing.txt")};
  notice.ReDownload();
  ASSERT_TRUE(fixture.web.runUntil([&] { return events.size() == 2; }, 0.05f));
  EXPECT_EQ(notice.Content, "Welcome back");
  EXPECT_EQ(events, (std::vector<int>{int(BaseEventID::NoticeLoaded), int(BaseEventID::NoticeLoaded)}));
}

// The name holds characters that mean something to a URL and to the {0} template. Encoded once, &
// becomes %26 and the braces %7B and %7D; a second pass would turn each % into %25. The first
// address has no answer, so the second is tried, and both together give a single event.
TEST_F(ServerListTest, HistoryEncodesTheUserNameOnceAndTriesTheNextAddress) {
  testing::HttpServer http;
  http.serve("/b/history/a&b{1}",  // the server sees the decoded path
             R"([{"role_name":"old","server_id":3,"level":9,"icon":2,"login_time":1700000000000},)"
             R"({"role_name":"new","server_id":4,"level":1,"icon":1,"login_time":1800000000000.9},)"
             R"({"role_name":"again","server_id":3,"level":10,"icon":2,"login_time":1600000000000}])");
  HistoryServer& history = HistoryServer::Singleton();
  history.mVersion = -1;
  history.urlList = {http.url("/a/history/{0}"), http.url("/b/history/{0}")};
  history.StartDownLoad("a&b{1}");
  ASSERT_TRUE(fixture.web.runUntil([&] { return !events.empty(); }, 0.05f));
  const auto targets = http.targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], "/a/history/a%26b%7B1%7D?-1");
  EXPECT_EQ(targets[1], "/b/history/a%26b%7B1%7D?-1");
  EXPECT_EQ(events, (std::vector<int>{int(BaseEventID::LoginHistory)}));

  // Records are keyed by server id: of the ids 3, 4, 3 the third element replaces the first and
  // two remain. The sorted list puts the latest login first, so 4 comes before 3. The fraction in
  // 1800000000000.9 is cut off, not rounded.
  auto info = history.GetHistoryInfoById(3);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->roleName, "again") << "a later element replaces an earlier one";
  auto sorted = history.GetHistoryServerList();
  ASSERT_TRUE(sorted);
  ASSERT_EQ(sorted->size(), 2u);
  EXPECT_EQ((*sorted)[0]->serverId, 4);
  EXPECT_EQ((*sorted)[0]->login_time, 1800000000000);

  // The address whose fetch ended last, asked again: nothing is fetched.
  history.urlList = {http.url("/b/history/{0}")};
  history.StartDownLoad("a&b{1}");
  // A second of frames gives an unwanted request time to show up before the counts are compared.
  fixture.web.runFor(1.0f, 0.05f);
  EXPECT_EQ(http.targets().size(), 2u);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(ServerListTest, HistoryWithoutAnswerReportsOnceAndHasNoList) {
  testing::HttpServer http;
  HistoryServer& history = HistoryServer::Singleton();
  history.urlList = {http.url("/none/{0}")};
  history.RestartDownLoad("someone");
  ASSERT_TRUE(fixture.web.runUntil([&] { return !events.empty(); }, 0.05f));
  // No answer gives a null list, which a caller can tell from an empty one.
  EXPECT_FALSE(history.GetHistoryServerList());
  fixture.web.frame();
  EXPECT_NE(fixture.allLines().find("历史区服记录获取失败!"), std::string::npos);
  EXPECT_NE(fixture.allLines().find("--------------->>>开始拉取历史区服"), std::string::npos);
}

}  // namespace
}  // namespace harbor
