// Resource store readers and writers against baselines measured in the same run:
//   stored tree encode + decode of a 10,000-record version record   vs nlohmann's CBOR round trip
//   dependency table parse of 20,000 records                        vs memcpy of the same bytes
//   expansion header check (MD5 of the prepared header)             vs EVP_Digest of the same bytes
// Compare the bytes_per_second of each pair.

#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/stored_tree.h"
#include "resources/content_writer.h"
#include "resources/obb_manager.h"
#include "resources/record_change.h"
#include "resources/res_dep_manager.h"

namespace {

using harbor::engine::JsonNode;
using harbor::engine::StoredTree;

// Builds a 32-digit hex string from i alone, so every call with the same i returns the same text
// and both version records carry equal md5 fields. Four %08X groups plus the terminating zero fill
// the 33 bytes exactly. The unsigned factors make the products wrap modulo 2^32; i = 1 gives
// 9E3779B100009E375A5A5A5B00001EEF.
std::string md5Of(int i) {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%08X%08X%08X%08X", i * 2654435761u, i * 40503u, i ^ 0x5A5A5A5A, i * 7919u);
  return buf;
}

// Must stay field for field the same as versionRecordNlohmann, or the two round trips no longer
// carry the same content.
JsonNode versionRecord() {
  JsonNode root = JsonNode::object();
  for (int i = 0; i < 10000; ++i) {
    // The name serves both as the record's key in root and as its "name" field, so each name is
    // stored twice in the encoded output.
    std::string name = "ui_bundle_" + std::to_string(i) + ".9";
    JsonNode rec = JsonNode::object();
    rec.set("name", name);
    rec.set("type", static_cast<int>(harbor::RecordChange::Downloaded));
    // Cycles through 17 to 21, so the value differs between neighbouring records.
    rec.set("ver", 17 + i % 5);
    rec.set("md5", md5Of(i));
    root.set(name, std::move(rec));
  }
  return root;
}

nlohmann::json versionRecordNlohmann() {
  nlohmann::json root = nlohmann::json::object();
  for (int i = 0; i < 10000; ++i) {
    std::string name = "ui_bundle_" + std::to_string(i) + ".9";
    // nlohmann reads a braced list of pairs that all start with a string as an object, so this
    // makes four named fields rather than nested arrays.
    root[name] = {{"name", name}, {"type", static_cast<int>(harbor::RecordChange::Downloaded)}, {"ver", 17 + i % 5}, {"md5", md5Of(i)}};
  }
  return root;
}

void BM_StoredTreeRoundTrip(benchmark::State& state) {
  JsonNode tree = versionRecord();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = StoredTree::encode(tree);
    auto back = StoredTree::decode(out);
    benchmark::DoNotOptimize(back);
    // Adds the encoded size once per iteration, although the iteration both writes and reads those
    // bytes. Each format is rated on its own output size, so the rates also reflect how compact
    // the encodings are.
    bytes += out.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_StoredTreeRoundTrip)->Unit(benchmark::kMillisecond);

void BM_BaselineCborRoundTrip(benchmark::State& state) {
  nlohmann::json tree = versionRecordNlohmann();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = nlohmann::json::to_cbor(tree);
    auto back = nlohmann::json::from_cbor(out);
    benchmark::DoNotOptimize(back);
    bytes += out.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_BaselineCborRoundTrip)->Unit(benchmark::kMillisecond);

std::string dependencyTable() {
  harbor::content::DepRecords records;
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::string> deps;
    // Record i gets i % 4 dependencies: record 0 has none, record 3 lists common_4, common_5 and
    // common_6. That makes 30,000 dependencies over the 20,000 records, drawn from 500 names.
    for (int j = 1; j <= i % 4; ++j) deps.push_back("common_" + std::to_string((i + j) % 500));
    records.emplace_back("ui_bundle_" + std::to_string(i), std::move(deps));
  }
  return harbor::content::DependencyTable(records);
}

void BM_DependencyTableParse(benchmark::State& state) {
  std::string table = dependencyTable();
  auto& deps = harbor::ResDepManager::Singleton();
  for (auto _ : state) {
    // The manager is a singleton whose map outlives the iteration. Emptying it makes each parse
    // fill an empty map; the clearing is part of the measured time.
    deps.depConfMap.clear();
    deps.ApplyDependencyTable(table, "bench");
    benchmark::DoNotOptimize(deps.depConfMap.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_DependencyTableParse)->Unit(benchmark::kMillisecond);

void BM_BaselineMemcpyTable(benchmark::State& state) {
  std::string table = dependencyTable();
  // Sized up front because memcpy writes into existing storage, and so that the loop times no
  // allocation.
  std::string copy(table.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), table.data(), table.size());
    // Makes the compiler treat the copied bytes as observed, since nothing reads copy afterwards.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_BaselineMemcpyTable)->Unit(benchmark::kMicrosecond);

std::string expansionHeader() {
  std::vector<harbor::content::ObbBundle> bundles;
  for (int i = 0; i < 5000; ++i) bundles.push_back({"ui_bundle_" + std::to_string(i) + ".9", i % 9, ""});
  return harbor::content::ExpansionFile(bundles);
}

void BM_ExpansionHeaderCheck(benchmark::State& state) {
  std::string header = expansionHeader();
  // Takes the 32 characters that start at offset 6, so the header has to be at least 38 bytes
  // long. Extracting them before the loop leaves just the hash and the comparison in the timing.
  std::string stored(header.data() + 6, 32);
  for (auto _ : state) {
    bool ok = harbor::ObbManager::HeaderMd5(header) == stored;
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * header.size()));
}
BENCHMARK(BM_ExpansionHeaderCheck)->Unit(benchmark::kMicrosecond);

void BM_BaselineEvpDigest(benchmark::State& state) {
  std::string header = expansionHeader();
  // EVP_MAX_MD_SIZE has room for any digest EVP can produce; MD5 fills the first 16 bytes and len
  // receives that count.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  for (auto _ : state) {
    EVP_Digest(header.data(), header.size(), md, &len, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(md);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * header.size()));
}
BENCHMARK(BM_BaselineEvpDigest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
