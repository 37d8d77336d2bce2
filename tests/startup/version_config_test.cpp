#include "startup/version_config.h"

#include <limits>

#include <gtest/gtest.h>

#include "resources/path_util.h"
#include "support/http_server.h"
#include "support/startup_fixture.h"

namespace harbor {
namespace {

using engine::JsonNode;
using testing::HttpServer;

constexpr const char* kSecretKey = "Zq9-distinct-pack-key";

class VersionConfigTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  VersionConfigTest() {
    ChannelManager::curChannel = "c7";
    LocalConfig::Singleton().ConfigTag = "tagX";
    LocalConfig::Singleton().BuildID = "B77";
    LocalConfig::Singleton().channelUrlList = {"a/", "b/"};
    LocalConfig::Singleton().loginUrlList = {"l/"};
  }
  VersionConfig& vc() { return VersionConfig::Singleton(); }
  // Starts a round over `urls` and runs until the callback or a dialog arrives.
  void check(const std::vector<std::string>& urls, size_t dialogs = 1) {
    vc().SetUrlList(urls);
    vc().CheckUpdate([this] { ++called; }, false);
    ASSERT_TRUE(web.runUntil([&] { return called > 0 || tip->of("TipNoNetwork").size() >= dialogs; }, 0.05f,
                             std::chrono::milliseconds(1), std::chrono::seconds(3)))
        << allLines();
  }
  int called = 0;
  HttpServer server;
};

TEST_F(VersionConfigTest, SecondAddressIsFetchedInTheSameRoundWhenTheFirstFails) {
  server.serve("/c7/tagX/v.json", R"({"app":3})");
  check({server.url("/missing/v.json"), server.url("/{0}/{1}/v.json")});
  EXPECT_EQ(called, 1);
  EXPECT_EQ(vc().AppVersion, 3);
  EXPECT_EQ(requests(server, "/missing/v.json"), 1);
  EXPECT_EQ(server.hits("/c7/tagX/v.json"), 1);
  EXPECT_EQ(vc().failedTimes, 0);
  EXPECT_FALSE(log.contains("失败后自动从新下载"));
  EXPECT_TRUE(tip->of("TipNoNetwork").empty());
  // Each fetch carries a fresh version, so no cache serves it.
  for (const auto& target : server.targets()) EXPECT_NE(target.find('?'), std::string::npos) << target;
  ASSERT_FALSE(tip->of("TipProgress").empty());
  EXPECT_EQ(tip->of("TipProgress").front()->seg, "VersionConfig");
  EXPECT_TRUE(tip->of("TipProgress").front()->hideProgress);
}

TEST_F(VersionConfigTest, DocumentThatIsNoVersionConfigurationOpensTheDialogAtOnce) {
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"no app", R"({"forceRes":3})"},
      {"an array", R"([{"app":3}])"},
      {"a scalar", "12"},
      {"null", "null"},
      {"does not parse", R"({"app":3,)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::HttpServer s;
    s.serve("/first", c.body);
    s.serve("/second", R"({"app":4})");
    tip->calls.clear();
    called = 0;
    check({s.url("/first"), s.url("/second")});
    EXPECT_EQ(called, 0);
    ASSERT_EQ(tip->of("TipNoNetwork").size(), 1u);
    EXPECT_EQ(tip->last("TipNoNetwork")->seg, "VersionConfig");
    EXPECT_FALSE(tip->last("TipNoNetwork")->no);  // the other button quits
    // Kept: a reply that is no configuration does not move on to the next address.
    EXPECT_EQ(s.hits("/second"), 0);
    EXPECT_EQ(vc().failedTimes, 0);
    EXPECT_TRUE(log.contains("解析失败文件,VersionConfig"));

    // Retry from the dialog starts a new round at the first address.
    s.serve("/first", R"({"app":5})");
    tip->last("TipNoNetwork")->yes();
    ASSERT_TRUE(web.runUntil([&] { return called > 0; }, 0.05f));
    EXPECT_EQ(vc().AppVersion, 5);
    EXPECT_EQ(s.hits("/first"), 2);
  }
}

TEST_F(VersionConfigTest, FailingRoundsRetryFourTimesThenAskAndEachRetryAllowsFourMore) {
  check({server.url("/x"), server.url("/y")});
  EXPECT_EQ(called, 0);
  ASSERT_EQ(tip->of("TipNoNetwork").size(), 1u);
  EXPECT_EQ(requests(server, "/x"), 5);
  EXPECT_EQ(requests(server, "/y"), 5);
  EXPECT_EQ(vc().failedTimes, 0);
  EXPECT_TRUE(log.contains("网络错误:VersionConfig"));
  EXPECT_TRUE(log.contains("失败后自动从新下载>,4"));

  tip->last("TipNoNetwork")->yes();
  ASSERT_TRUE(web.runUntil([&] { return tip->of("TipNoNetwork").size() == 2; }, 0.05f));
  EXPECT_EQ(requests(server, "/x"), 10);
  EXPECT_EQ(requests(server, "/y"), 10);

  server.serve("/y", R"({"app":1})");
  tip->last("TipNoNetwork")->yes();
  ASSERT_TRUE(web.runUntil([&] { return called > 0; }, 0.05f));
  EXPECT_EQ(tip->of("TipNoNetwork").size(), 2u);
}

TEST_F(VersionConfigTest, ReadsEveryKeyOfTheDocument) {
  auto doc = JsonNode::parse(R"({
    "app": 12, "forceApp": true, "appStore": "https://store/page", "backDownloadType": "hand",
    "serverList": 4, "forceRes": 30, "forceCheckForce": 29, "backRes": 7, "notice": 8,
    "auditing": false, "markCheck": true, "log": true, "language": "english",
    "multiLanguage": [{"lan": "english", "desc": "English", "title": "Language", "select": "OK"}, "thai"],
    "maintain": "back soon", "repair": {"resVersion": 3, "all": true}, "codeKey": "k2",
    "cdnUrl": "res/", "appUrl": "app/{0}", "backResUrl": "back/{1}", "forceResUrl": "force/v",
    "backDownloadUrl": "bd/{0}/{1}/{{0}}", "forceDownloadUrl": "https://cdn/{0}/{1}/{{0}}",
    "serverListUrl": "sl", "noticeUrl": "nt", "loginUrl": "lg", "markUrl": "mk/{1}"})");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(VersionConfigTestAccess::apply(*doc));
  EXPECT_EQ(vc().AppVersion, 12);
  EXPECT_TRUE(vc().IsForceUpdateApp);
  EXPECT_TRUE(vc().AppStoreUpdateApp);  // a web page reads as true
  EXPECT_EQ(vc().AppStoreConfig, "https://store/page");
  EXPECT_EQ(vc().BackDownloadType, "hand");
  EXPECT_EQ(vc().ServerListVersion, 4);
  EXPECT_EQ(vc().ForceResVersion, 30);
  EXPECT_EQ(vc().ForceCheckForceVersion, 29);
  EXPECT_EQ(vc().BackResVersion, 7);
  EXPECT_EQ(vc().NoticeVersion, 8);
  EXPECT_FALSE(VersionConfig::IsInAuditing);
  EXPECT_TRUE(vc().doMarkCheck);
  EXPECT_TRUE(Debuger::IsWorking());
  EXPECT_EQ(vc().ForceLanguage, "english");
  EXPECT_EQ(vc().MultiLanguageList, doc->get("multiLanguage"));  // as received, both forms
  EXPECT_EQ(vc().MaintainDesc, "back soon");
  EXPECT_EQ(vc().RepairJson.get("resVersion").asInt(), 3);
  EXPECT_EQ(PathUtil::ByteCode, "k2");
  EXPECT_EQ(vc().CDNPath, "a/res/");
  using List = std::vector<std::string>;
  EXPECT_EQ(vc().AppUrlList, (List{"a/app/{0}", "b/app/{0}"}));
  EXPECT_EQ(vc().BackResUrlList, (List{"a/back/{1}", "b/back/{1}"}));
  EXPECT_EQ(vc().ForceResUrlList, (List{"a/force/v", "b/force/v"}));
  EXPECT_EQ(vc().ServerListUrlList, (List{"a/sl", "b/sl"}));
  EXPECT_EQ(vc().NoticeUrlList, (List{"a/nt", "b/nt"}));
  EXPECT_EQ(vc().LoginUrlList, (List{"l/lg"}));
  EXPECT_EQ(vc().MarkUrlList, (List{"l/mk/{1}"}));
  // The download lists get the channel and the tag now and keep the per-file placeholder.
  EXPECT_EQ(vc().BackDownloadUrlList, (List{"a/bd/c7/tagX/{0}", "b/bd/c7/tagX/{0}"}));
  EXPECT_EQ(vc().ForceDownloadUrlList, (List{"https://cdn/c7/tagX/{0}"}));

  // Missing keys read as 0, false or empty; a missing address key gives the bare prefixes.
  ASSERT_TRUE(VersionConfigTestAccess::apply(*JsonNode::parse(R"({"app":"13","appStore":"yes"})")));
  EXPECT_EQ(vc().AppVersion, 13);
  EXPECT_FALSE(vc().AppStoreUpdateApp);
  EXPECT_EQ(vc().ForceResVersion, 0);
  EXPECT_TRUE(vc().MultiLanguageList.isNull());
  EXPECT_TRUE(vc().RepairJson.isNull());
  EXPECT_EQ(vc().AppUrlList, (List{"a/", "b/"}));
  EXPECT_EQ(vc().CDNPath, "a/");
  EXPECT_EQ(PathUtil::ByteCode, "k2");  // an empty key leaves the password alone
}

TEST_F(VersionConfigTest, NumbersThatDoNotFitAreClampedNotWrapped) {
  ASSERT_TRUE(VersionConfigTestAccess::apply(
      *JsonNode::parse(R"({"app":99999999999,"forceRes":-99999999999,"notice":"abc","backRes":1.5e3})")));
  EXPECT_EQ(vc().AppVersion, 2147483647);
  EXPECT_EQ(vc().ForceResVersion, -2147483647 - 1);
  EXPECT_EQ(vc().NoticeVersion, 0);
  EXPECT_EQ(vc().BackResVersion, 1500);
}

TEST_F(VersionConfigTest, ReviewModeComesFromAuditingOrAMatchingBuildAndStays) {
  struct Case {
    const char* name;
    const char* doc;
    bool auditing;
  } cases[] = {
      {"auditing", R"({"app":1,"auditing":true})", true},
      {"matching build", R"({"app":1,"gsIDs":["A1","B77"]})", true},
      {"other builds", R"({"app":1,"gsIDs":["A1","B7"]})", false},
      {"gsIDs not an array", R"({"app":1,"gsIDs":"B77"})", false},
      {"neither", R"({"app":1})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionConfig::IsInAuditing = false;
    ASSERT_TRUE(VersionConfigTestAccess::apply(*JsonNode::parse(c.doc)));
    EXPECT_EQ(VersionConfig::IsInAuditing, c.auditing);
  }
  ASSERT_TRUE(VersionConfigTestAccess::apply(*JsonNode::parse(R"({"app":1,"auditing":true})")));
  ASSERT_TRUE(VersionConfigTestAccess::apply(*JsonNode::parse(R"({"app":1,"auditing":false})")));
  EXPECT_TRUE(VersionConfig::IsInAuditing);
}

TEST_F(VersionConfigTest, CdnPathIsAbsoluteOrAppendedToTheFirstPrefix) {
  struct Case {
    const char* name;
    std::vector<std::string> prefixes;
    const char* doc;
    const char* expected;
  } cases[] = {
      {"relative", {"a/", "b/"}, R"({"app":1,"cdnUrl":"res/"})", "a/res/"},
      {"absolute", {"a/"}, R"({"app":1,"cdnUrl":"http://cdn/res/"})", "http://cdn/res/"},
      {"relative, no prefixes", {}, R"({"app":1,"cdnUrl":"res/"})", "res/"},
      {"missing", {"a/"}, R"({"app":1})", "a/"},
      {"never encoded", {"a/"}, R"({"app":1,"cdnUrl":"r s/{0}"})", "a/r s/{0}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalConfig::Singleton().channelUrlList = c.prefixes;
    ASSERT_TRUE(VersionConfigTestAccess::apply(*JsonNode::parse(c.doc)));
    EXPECT_EQ(vc().CDNPath, c.expected);
  }
}

TEST_F(VersionConfigTest, ThePackKeyNeverReachesAnyLog) {
  server.serve("/v", std::string(R"({"app":2,"codeKey":")") + kSecretKey + R"(","log":true})");
  check({server.url("/v")});
  EXPECT_EQ(called, 1);
  EXPECT_EQ(PathUtil::ByteCode, kSecretKey);
  EXPECT_TRUE(log.contains(R"("codeKey":"***")"));
  server.serve("/broken", std::string(R"({"app":2,"codeKey":")") + kSecretKey + "\"");
  called = 0;
  check({server.url("/broken")});
  EXPECT_EQ(tip->of("TipNoNetwork").size(), 1u);
  EXPECT_TRUE(log.contains("bytes, not an object>"));
  std::string lines = allLines();
  EXPECT_EQ(lines.find(kSecretKey), std::string::npos) << lines;
}

// A downloader that fetches nothing, for the base behaviour.
class PlainDownloader : public BaseDownloader {
 public:
  PlainDownloader() : BaseDownloader("PlainDownloader") {}
  int downloads = 0;
  void Download() override { ++downloads; }
};

TEST_F(VersionConfigTest, BaseTakesAddressesInTurnAndKeepsThemOnAnEmptyList) {
  PlainDownloader d;
  EXPECT_EQ(d.getOrgUrl(), "");
  EXPECT_TRUE(log.contains("没有找到下载地址PlainDownloader"));
  EXPECT_TRUE(d.AllUrlTried());
  d.SetUrlList({"u0/{0}", "u1/{1}"});
  d.SetUrlList({});
  EXPECT_EQ(d.urlList.size(), 2u);
  EXPECT_EQ(d.getDownloadUrl(), "u0/c7");
  EXPECT_FALSE(d.AllUrlTried());
  EXPECT_EQ(d.getDownloadUrl(), "u1/tagX");
  EXPECT_TRUE(d.AllUrlTried());
  EXPECT_EQ(d.getOrgUrl(), "u0/{0}");  // wraps

  d.CheckUpdate(nullptr, true);
  EXPECT_TRUE(d.loadCache);
  EXPECT_EQ(d.urlIdx, 0);
  EXPECT_EQ(d.downloads, 1);
  d.getOrgUrl();
  d.onLoadCmp("p", false, nullptr);  // one address left: fetch it
  EXPECT_FALSE(d.Loaded);
  EXPECT_EQ(d.downloads, 2);
  d.getOrgUrl();
  d.onLoadCmp("p", false, nullptr);  // every address tried
  EXPECT_TRUE(d.Loaded);
  EXPECT_EQ(d.downloads, 2);

  d.onLoadUpdate("p", 0.25f, 100);
  d.onLoadUpdate("p", 0.0f, 100);
  d.onLoadUpdate("p", 0.5f, 0);
  ASSERT_EQ(tip->of("TipProgress").size(), 1u);
  EXPECT_EQ(tip->last("TipProgress")->seg, "PlainDownloader");
  EXPECT_FLOAT_EQ(tip->last("TipProgress")->progress, 0.25f);
  EXPECT_EQ(tip->last("TipProgress")->size, 400);
  d.onLoadUpdate("p", 1e-30f, ~0ull);  // the total does not fit: clamped
  EXPECT_EQ(tip->last("TipProgress")->size, std::numeric_limits<std::int64_t>::max());

  d.Reset(9);
  EXPECT_EQ(d.mVersion, 9);
  EXPECT_TRUE(d.urlList.empty());
}

}  // namespace
}  // namespace harbor
