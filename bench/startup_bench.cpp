// Reading the version configuration: parse and apply of a document of realistic size (every
// key, 20 addresses per list) against nlohmann's parse of the same text alone. The apply
// benchmark reports vs_nlohmann, its time per document over the parse-only time measured in
// the same run (best of a few batches each, the machine is shared).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/json_tree.h"
#include "startup/local_config.h"
#include "support/startup_access.h"

namespace harbor {
namespace {

using Clock = std::chrono::steady_clock;

// Builds the same text on each call. The two lists grow in one loop, with a comma put before each
// item but the first, so no trailing comma breaks the JSON. The gsIDs run from build-100000 to
// build-100019.
std::string document() {
  std::string gsIDs, languages;
  for (int i = 0; i < 20; ++i) {
    gsIDs += (i ? "," : "") + std::string("\"build-") + std::to_string(100000 + i) + "\"";
    languages += (i ? "," : "") + std::string(R"({"lan":"lan)") + std::to_string(i) +
                 R"(","desc":"Language name )" + std::to_string(i) + R"(","title":"Choose","select":"OK"})";
  }
  return R"({"app":1207,"forceApp":false,"appStore":"https://store.example.com/app/id1234567890",)"
         R"("backDownloadType":"back","serverList":88,"forceRes":3120,"forceCheckForce":3100,"backRes":512,)"
         R"("notice":41,"auditing":false,"markCheck":true,"log":false,"language":"",)"
         R"("multiLanguage":[)" +
         languages +
         R"(],"maintain":"",)"
         R"("repair":{"resVersion":3000,"all":false,"force":true,"back":false,"pref":false,"restart":true,)"
         R"("tip":"The client was repaired, please restart."},"gsIDs":[)" +
         gsIDs +
         R"(],)"
         R"("codeKey":"","cdnUrl":"cdn/res/{0}/","appUrl":"app/{0}/{1}/app_{2}.json",)"
         R"("backResUrl":"res/{0}/{1}/back_{2}.json","forceResUrl":"res/{0}/{1}/force_{2}.json",)"
         R"("backDownloadUrl":"res/{0}/{1}/back/{{0}}","forceDownloadUrl":"res/{0}/{1}/force/{{0}}",)"
         R"("serverListUrl":"list/{0}/{1}/servers.json","noticeUrl":"notice/{0}/{1}/notice.json",)"
         R"("loginUrl":"login/{0}/history?user={0}","markUrl":"mark/{0}/{1}"})";
}

// LocalConfig is a singleton that outlives one run, and the library may call a benchmark function
// several times while it settles the iteration count. Clearing both lists first keeps them at 20
// entries instead of growing by 20 on each call.
void setUp() {
  LocalConfig& local = LocalConfig::Singleton();
  local.channelUrlList.clear();
  local.loginUrlList.clear();
  for (int i = 0; i < 20; ++i) {
    local.channelUrlList.push_back("https://update" + std::to_string(i) + ".example.com/game/");
    local.loginUrlList.push_back("https://login" + std::to_string(i) + ".example.com/");
  }
  local.ConfigTag = "release";
  // Equals the last gsIDs entry of document() (100000 + 19), so a front-to-back search for it
  // would pass the 19 others first.
  local.BuildID = "build-100019";
}

// The tree is built afresh on each call, so a timing of this function covers parse and apply
// together. A failed parse returns false before doc is dereferenced.
bool parseAndApply(const std::string& text) {
  auto doc = engine::JsonNode::parse(text);
  return doc && VersionConfigTestAccess::apply(*doc);
}

// Seconds per call of f, best of five batches of n.
template <class F>
double bestPerCall(F&& f, int n) {
  // Start value above any real time, so the first batch replaces it. Dividing by n spreads the
  // cost of the two clock reads over the batch; n must be above zero.
  double best = 1e9;
  for (int batch = 0; batch < 5; ++batch) {
    auto start = Clock::now();
    for (int i = 0; i < n; ++i) f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / n);
  }
  return best;
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string text = document();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse);

void BM_VersionConfigParseAndApply(benchmark::State& state) {
  setUp();
  const std::string text = document();
  // Checked once before timing, since a refused document would make the loop time an early exit.
  // After SkipWithError the loop below runs no iterations.
  if (!parseAndApply(text)) state.SkipWithError("the document did not apply");
  for (auto _ : state) benchmark::DoNotOptimize(parseAndApply(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // Runs after the timed loop, so these 2 x 5 x 200 calls do not count in the reported time. Both
  // sides go through bestPerCall in the same run; 30 us to apply against 20 us to parse would give
  // 1.5.
  double parse = bestPerCall([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); }, 200);
  double apply = bestPerCall([&] { benchmark::DoNotOptimize(parseAndApply(text)); }, 200);
  state.counters["vs_nlohmann"] = apply / parse;
}
BENCHMARK(BM_VersionConfigParseAndApply);

}  // namespace
}  // namespace harbor

BENCHMARK_MAIN();
