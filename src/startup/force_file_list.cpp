/*
 * Turns a fetched file list into a finished set of local files. onLoadCmp clears the state of the
 * last list, prunes the journal and lets compare fill fileMap and fileOrder with what must be
 * fetched. startDownload then arms a watchdog and runs a round: downloadFileList requests each
 * missing file, onFileLoaded checks and writes it, and tryComplete compares loadedMap with fileMap
 * to see whether the update is over. Failed files are only flagged, and checkTipFilesFailed starts
 * the next round on the next address. Completion writes the records, disposes the instance and
 * runs mCallback last, so callbacks that outlive it hold weak pointers and check m_disposed.
 */
#include "startup/force_file_list.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/file_layer.h"
#include "platform/engine/md5.h"
#include "platform/engine/device.h"
#include "platform/engine/stored_tree.h"
#include "platform/engine/world.h"
#include "resources/ab_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"
#include "startup/channel_manager.h"
#include "startup/language_config.h"
#include "startup/local_config.h"
#include "startup/startup_tip.h"
#include "startup/text_format.h"

namespace harbor {

namespace {

namespace fs = std::filesystem;
using engine::FileLayer;
using engine::JsonNode;

// Texts the logs and the players see, word for word.
constexpr const char* kListFailed = "下载失败，请检查网络链接 null";
constexpr const char* kAutoRefetch = "失败后自动从新下载>";
constexpr const char* kListParseFailed = "下载失败，请检查网络链接 json 解析失败";
constexpr const char* kDuplicate = "致命错误，检测到重复的强更资源";
constexpr const char* kFileFailed = "下载失败，请检查网络链接";
constexpr const char* kMd5Failed = "文件MD5校验失败，重新下载";
constexpr const char* kWriteFailed = "写文件出错 ForceFileList";
constexpr const char* kAutoRound = "失败自动重新下载>";
constexpr const char* kNoAddress = "没有找到下载地址";
constexpr const char* kEndError = "force file update end error";

// Automatic refetches of the list before the dialog. From failedTimes 0, failures 1 to 11 each
// call ReDownload, and the 12th resets the count and opens the no-network dialog.
constexpr int32_t kListRefetches = 11;
constexpr int32_t kAutoRounds = 10;        // rounds restarted by the watchdog before the dialog
constexpr float kWatchdogSeconds = 5.0f;
constexpr double kStallSeconds = 5.0;
constexpr double kJournalSeconds = 5.0;
constexpr int kJournalEvery = 10;
constexpr float kCompleteDelay = 0.5f;

// Shared ownership matters here: weak_from_this and shared_from_this work only on an object held
// by a shared_ptr, and dispose can drop this reference while a running method still keeps its own.
std::shared_ptr<ForceFileList>& instance() {
  static std::shared_ptr<ForceFileList> p;
  return p;
}

// The last fetched "files": the language downloads read it after the update ended.
std::optional<JsonNode>& lastFiles() {
  // The optional tells "no list fetched yet" apart from a list that holds no matching records.
  static std::optional<JsonNode> files;
  return files;
}

double now() { return engine::Time::time(); }

WWWLoader& loader() { return ForceFileList::Loader ? *ForceFileList::Loader : WWWLoader::Singleton(); }

int32_t intOf(const JsonNode& n) { return n.isScalar() ? n.asInt() : 0; }

// The name check of the store, plus: a name never takes the form of our temporary files.
bool usableName(const std::string& key) {
  // The second check exists because RemoveTemps clears leftover temporary files when a list
  // arrives, and a forced file named like one would be taken for such a leftover.
  if (!SafeName::Check(key, "forced file")) return false;
  if (FileLayer::IsTemp(key)) {
    Debuger::Err("Failed to use forced file '" + key + "': reserved name.");
    return false;
  }
  return true;
}

// Where a file of the list lies: the forced-update folder, the record's own language folder,
// the name with ".9" when it has no dot.
std::string targetOf(const ForceFileList::FileEntry& e) {
  // The path is built by plain concatenation, so GetForceABPath() has to end with a separator.
  std::string folder = PathUtil::GetForceABPath();
  if (!e.folder.empty()) folder += e.folder + "/";
  return folder + e.resName + std::string(PathUtil::SuffixFor(e.resName));
}

// A missing, unreadable or non-object file reads as an empty object. A damaged journal therefore
// vouches for no file, and those files are simply compared and fetched again.
JsonNode loadObject(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return JsonNode::object();
  std::string error;
  auto tree = engine::StoredTree::Load(path, &error);
  if (!tree || !tree->isObject()) return JsonNode::object();
  return std::move(*tree);
}

// Binary mode keeps the bytes exact for the MD5; a file that can't be opened gives an empty
// string.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CoroutineManager* scheduler() {
  CoroutineManager* cm = CoroutineManager::Singleton.get();
  if (!cm) Debuger::Err("Failed to schedule 'ForceFileList': no scheduler.");
  return cm;
}

}  // namespace

ForceFileList& ForceFileList::Singleton() {
  auto& p = instance();
  // The constructor is private, so make_shared can't reach it and the object is created with new.
  if (!p) p.reset(new ForceFileList());
  return *p;
}

void ForceFileList::resetState() {
  instance().reset();
  lastFiles().reset();
}

ForceFileList::ForceFileList() : BaseDownloader("ForceFileList") {}
ForceFileList::~ForceFileList() = default;

// Wraps a step for the scheduler or a dialog. The weak pointer keeps a pending callback from
// prolonging the instance's life, the lock holds the instance while the step runs, and m_disposed
// covers the time when it is finished but still referenced.
std::function<void()> ForceFileList::whileAlive(void (ForceFileList::*step)()) {
  std::weak_ptr<ForceFileList> weak = weak_from_this();
  return [weak, step] {
    auto self = weak.lock();
    if (!self || self->m_disposed) return;
    ((*self).*step)();
  };
}

// localVersion is only logged; whether a file is fetched is decided later by MD5. mVersion has to
// be set before this call, since the address and its query are built from it.
void ForceFileList::CheckUpdate(int localVersion, Callback callback) {
  Debuger::Log("startUp ", className(),
               "mVersion:" + std::to_string(mVersion) + ",localVersion:" + std::to_string(localVersion) +
                   ",ForceCheckVersion:" + std::to_string(ForceCheckVersion));
  mCallback = std::move(callback);
  Download();
}

std::string ForceFileList::getDownloadUrl() {
  // Adds {2}, the version, to the base's placeholders. getOrgUrl moves urlIdx on, so an extra
  // call, even just for logging, would skip an address.
  return FormatText(getOrgUrl(), {ChannelManager::Channel(), LocalConfig::Singleton().ConfigTag, std::to_string(mVersion)});
}

void ForceFileList::Download() {
  std::string url = getDownloadUrl();
  std::string version = std::to_string(mVersion);
  engine::ConsoleLog::info("forceFileList Download path=" + url + "?" + version);
  std::weak_ptr<ForceFileList> weak = weak_from_this();
  loader().Download(
      url + "?" + version,
      [weak](const std::string& path, bool success, const WWWLoader::Bytes* bytes) {
        auto self = weak.lock();
        if (self && !self->m_disposed) self->onLoadCmp(path, success, bytes);
      },
      nullptr, "", false);
}

void ForceFileList::openNoNetwork(Callback retry) {
  StartupTip::Singleton().TipNoNetwork(className(), std::move(retry), nullptr);
}

void ForceFileList::onLoadCmp(const std::string& path, bool success, const WWWLoader::Bytes* bytes) {
  // The steps below can end in dispose, which drops the singleton's reference; this one keeps the
  // object valid until the method returns.
  auto keep = shared_from_this();
  forceUrlIdx = 0;
  BaseDownloader::onLoadCmp(path, success, bytes);
  if (!Loaded) return;
  ended = false;
  // ReDownload brings the same instance back here, so totals and maps of an earlier list must go
  // first. With filePathMap empty, late answers for old addresses are ignored by onFileLoaded
  // until a round registers those addresses again.
  totalSize = loadedSize = 0;
  fileMap.clear();
  fileOrder.clear();
  loadedMap.clear();
  filePathMap.clear();
  loadingSizeMap.clear();
  m_journalSupplied = false;

  // Loaded without bytes means that every list address has failed in this round.
  if (!bytes) {
    Debuger::Log(kListFailed, path);
    if (failedTimes < kListRefetches) {
      ++failedTimes;
      Debuger::Log(kAutoRefetch, failedTimes);
      ReDownload();
      return;
    }
    failedTimes = 0;
    openNoNetwork(whileAlive(&ForceFileList::ReDownload));
    return;
  }

  // A killed run may have left temporary files; none of them is ever read.
  FileLayer::RemoveTemps(PathUtil::GetForceABPath());
  FileLayer::RemoveTemps(PathUtil::GetConfigPath());

  newJson = JsonNode::object();
  tmpLoadedPath = PathUtil::ForceFileTmpLoadedPath;
  jsonForceUpdated = loadObject(PathUtil::ForceFileListOutPath);
  tmpJson = loadObject(tmpLoadedPath);

  // A full package leaves the list unparsed. fileMap and newJson stay empty, so startDownload
  // reaches tryComplete with 0 of 0 files loaded and the update ends within the call.
  if (LocalConfig::Singleton().FullPackage) {
    startDownload();
    return;
  }

  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto json = JsonNode::parse(text);
  const JsonNode* files = json && json->isObject() ? json->find("files") : nullptr;
  if (!files || !files->isArray()) {
    Debuger::Log(kListParseFailed, path);
    // Unlike a failed fetch, an unusable list goes straight to the dialog, and the count starts
    // over for the retry.
    failedTimes = 0;
    openNoNetwork(whileAlive(&ForceFileList::ReDownload));
    return;
  }
  fileArr = *files;
  // Kept whole, before compare filters it, because the language downloads need the records of
  // languages that compare skips.
  lastFiles() = *files;
  pruneJournal(*files);
  compare(*files);

  engine::ConsoleLog::info("fileMap.Count=" + std::to_string(fileMap.size()));
  if (fileMap.empty()) {
    if (m_journalSupplied) {
      // Every listed file came from an interrupted run: record them as a completed update.
      tryComplete();
      return;
    }
    // Nothing new: a journal still lying here belongs to a run that was killed after its
    // records were written, and must not vouch for files later.
    FileLayer::Remove(tmpLoadedPath);
    // The copy keeps the function alive while it runs, even if it calls CheckUpdate and so
    // overwrites mCallback. The instance is not disposed on this path.
    Callback cb = mCallback;
    if (cb) cb();
    return;
  }
  // Only carrier data asks the player first; any other reachability starts the download at once.
  if (engine::Device::reachability() != engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
    startDownload();
    return;
  }
  std::string title = json->get("title").isScalar() ? json->get("title").text() : std::string("正在下载");
  std::string tip = json->get("tip").isScalar() ? json->get("tip").text() : std::string("稍等");
  // The view shows kilobytes of the byte size it is given.
  StartupTip::Singleton().TipForceResUpdate(title, tip, totalSize, whileAlive(&ForceFileList::startDownload));
}

bool ForceFileList::isUnchanged(const std::string& name, const std::string& md5) const {
  auto recorded = ABManager::Singleton().GetForceFileMD5(name);
  if (recorded && *recorded == md5) return true;
  // force.conf keeps bare names while the lookup above adds ".9" to a name without a dot.
  const JsonNode* bare = ABManager::Singleton().FindForceRecord(name);
  return bare && bare->isObject() && bare->get("md5").isScalar() && bare->get("md5").text() == md5;
}

namespace {

// Bare names listed both as a default file and as a language variant of the current language.
std::unordered_set<std::string> sharedNames(const JsonNode& files) {
  // With resLanguage "en", the records "ui", "en/ui" and "fr/ui" put "ui" in both sets, so it is
  // returned; "fr/ui" plays no part.
  std::unordered_set<std::string> plain, variant, both;
  for (const JsonNode& record : files.children()) {
    if (!record.isObject() || !record.get("res").isScalar()) continue;
    auto [folder, name] = ForceFileList::FileEntry::splitRes(record.get("res").text());
    if (folder.empty()) plain.insert(name);
    else if (folder == PathUtil::resLanguage) variant.insert(name);
  }
  for (const std::string& n : plain)
    if (variant.count(n)) both.insert(n);
  return both;
}

bool fileHasMd5(const std::string& path, const std::string& md5) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  // The digest is upper-case hex and the comparison is case-sensitive, so the list has to carry
  // its MD5s in upper case.
  return engine::Md5::hexUpper(readWhole(path)) == md5;
}

}  // namespace

void ForceFileList::compare(const JsonNode& files) {
  std::unordered_set<std::string> seen;
  // force.conf holds one record per bare name, so for a name listed twice (default and
  // variant) the file itself tells whether it is current.
  const std::unordered_set<std::string> shared = sharedNames(files);
  for (const JsonNode& record : files.children()) {
    if (!record.isObject()) continue;
    const JsonNode& resNode = record.get("res");
    std::string res = resNode.isScalar() ? resNode.text() : std::string();
    // Judged whole, before the language test, so a bad name is reported whatever its folder.
    if (!usableName(res)) continue;
    auto [folder, name] = FileEntry::splitRes(res);
    // Default files have an empty folder and always pass; variants pass only for the current
    // language.
    if (!folder.empty() && folder != PathUtil::resLanguage) continue;
    FileEntry entry = FileEntry::fromRecord(record, folder, name, true);
    const std::string key = entry.key();

    // Duplicates are judged by the full key, so "ui" and "en/ui" may both stand in the list. Of
    // two records with the same key the first one wins.
    if (!seen.insert(key).second) {
      Debuger::Err(kDuplicate, name);
      continue;
    }
    JsonNode rec = JsonNode::object();
    rec.set("md5", entry.md5);
    // Recorded before the checks below, so newJson also covers files that are already current or
    // come from the journal, not just those to be fetched.
    newJson.set(name, std::move(rec));
    if (isUnchanged(name, entry.md5)) continue;
    if (shared.count(name) && fileHasMd5(targetOf(entry), entry.md5)) continue;
    engine::ConsoleLog::info("resPath=" + name + ",ready add load");
    // A matching journal entry means that an interrupted run already put this version in place.
    // The file is not fetched again, but m_journalSupplied makes onLoadCmp go through tryComplete
    // even if fileMap ends up empty; otherwise its record would never reach force.conf.
    if (const JsonNode* j = tmpJson.find(key); j && j->isScalar() && j->text() == entry.md5) {
      m_journalSupplied = true;
      continue;
    }
    engine::ConsoleLog::info("resPath=" + name + ",ready add load ok");
    totalSize += entry.size;
    fileOrder.push_back(key);
    // The entry is moved away last: its size is read above, and key is a separate copy.
    fileMap.emplace(key, std::move(entry));
  }
}

void ForceFileList::pruneJournal(const JsonNode& files) {
  // Entries that no longer match the list could outlive a rewrite of their file: drop them
  // before any file is replaced, so every stored entry stays true to its file.
  std::unordered_map<std::string, std::string> listed;
  for (const JsonNode& record : files.children()) {
    if (!record.isObject() || !record.get("res").isScalar() || !record.get("md5").isScalar()) continue;
    // The raw "res" text serves as the key because splitting and joining gives it back: "en/ui"
    // becomes ("en", "ui"), and key() makes "en/ui" again.
    listed.emplace(record.get("res").text(), record.get("md5").text());
  }
  JsonNode kept = JsonNode::object();
  for (const std::string& key : tmpJson.keys()) {
    const JsonNode& md5 = tmpJson.get(key);
    auto it = listed.find(key);
    if (md5.isScalar() && it != listed.end() && it->second == md5.text()) kept.set(key, md5);
  }
  // kept is a subset of tmpJson, so equal sizes mean that nothing was dropped and the journal need
  // not be rewritten.
  if (kept.size() == tmpJson.size()) return;
  tmpJson = std::move(kept);
  saveJournal();
}

void ForceFileList::startDownload() {
  auto keep = shared_from_this();
  checkTipFilesFailed();
  if (m_disposed) return;
  downloadFileList();
  // The round may have completed the update inside the call (always so in full-package mode).
  if (m_disposed || ended) return;
  // A round uses one address for all its files, and the index moves on only afterwards. With two
  // addresses successive rounds use 0, 1, 0.
  ++forceUrlIdx;
  if (forceUrlIdx >= static_cast<int32_t>(downloadUrlList.size())) forceUrlIdx = 0;
}

std::string ForceFileList::getForceFileUrl() {
  if (downloadUrlList.empty()) {
    engine::ConsoleLog::info(kNoAddress + className());
    return {};
  }
  // SetDownloadUrl may have installed a shorter list since the last round, so an index out of
  // range falls back to the first address. Unlike getOrgUrl, this leaves the index alone.
  if (forceUrlIdx < 0 || forceUrlIdx >= static_cast<int32_t>(downloadUrlList.size())) return downloadUrlList.front();
  return downloadUrlList[static_cast<size_t>(forceUrlIdx)];
}

void ForceFileList::fetchFile(const std::string& address, const std::string& version) {
  std::weak_ptr<ForceFileList> weak = weak_from_this();
  loader().Download(
      address,
      [weak](const std::string& path, bool success, const WWWLoader::Bytes* bytes) {
        auto self = weak.lock();
        if (self && !self->m_disposed) self->onFileLoaded(path, success, bytes);
      },
      [weak](const std::string& path, float progress, std::uint64_t loaded) {
        auto self = weak.lock();
        if (self && !self->m_disposed) self->onLoadUpdate(path, progress, loaded);
      },
      version, false);
}

void ForceFileList::downloadFileList() {
  auto keep = shared_from_this();
  ended = false;
  // Identifies the round, so that onFileLoaded opens one write-error dialog for each round.
  ++m_round;
  const std::string base = getForceFileUrl();
  for (const std::string& key : fileOrder) {
    // A later round asks only for files not yet written; compare fills fileOrder and fileMap
    // together, so the lookup below finds every key.
    if (loadedMap.count(key)) continue;
    const FileEntry& entry = fileMap.at(key);
    // The per-file {0} is filled in the address template alone, never in the listed name.
    std::string address = PathUtil::GetServerPath(FormatText(base, {std::to_string(entry.version)}), key);
    // Addresses from earlier rounds stay in the map, so a late answer from a previous address is
    // still matched to its file.
    filePathMap[address] = entry;
    fetchFile(address, entry.md5);
  }
  // Needed for a round that has nothing left to request, where no file callback would arrive to
  // trigger the check.
  tryComplete();
}

void ForceFileList::onLoadUpdate(const std::string& path, float progress, std::uint64_t) {
  lastProgressTime = now();
  int64_t sum = 0;
  if (auto it = filePathMap.find(path); it != filePathMap.end()) {
    // Stores the bytes so far for this address, overwriting its last value: a size of 1000 at
    // progress 0.25 counts as 250.
    loadingSizeMap[path] = static_cast<int64_t>(static_cast<double>(it->second.size) * progress);
    for (const auto& [p, bytes] : loadingSizeMap) sum += bytes;
  }
  // Finished files count through loadedSize, running ones through sum. With two files of 1000, one
  // written and one at 250, this is 1250 / 2000 = 0.625. A total of 0 gives 0 instead of a
  // division by zero.
  float fraction = totalSize > 0 ? static_cast<float>(static_cast<double>(sum + loadedSize) / static_cast<double>(totalSize)) : 0.0f;
  StartupTip::Singleton().TipProgress(className(), fraction, hideLoading ? 0 : totalSize, hideLoading);
}

void ForceFileList::showLoadingTip(const std::string& text) const {
  if (ShowLoadingTip) ShowLoadingTip(text);
}

void ForceFileList::onFileLoaded(const std::string& path, bool success, const WWWLoader::Bytes* bytes) {
  auto keep = shared_from_this();
  auto found = filePathMap.find(path);
  if (found == filePathMap.end()) return;
  const FileEntry entry = found->second;
  // The fetch is over, so its partial bytes leave the sum; a written file is counted in loadedSize
  // instead, never in both.
  loadingSizeMap.erase(path);
  if (!success || !bytes) {
    Debuger::Err(kFileFailed, path);
    showLoadingTip(LanguageConfig::neterror);
    // Nothing is retried here: the flag lets the watchdog start a new round once progress has
    // stopped.
    hasFailedFile = true;
    return;
  }
  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (checkMD5) {
    std::string digest = engine::Md5::hexUpper(data);
    if (digest != entry.md5) {
      Debuger::Err(kMd5Failed, path, entry.md5, digest);
      showLoadingTip(LanguageConfig::neterror);
      // The first mismatch refetches at once under a version extended by the clock, so that a
      // cached bad copy is not served again. A second mismatch clears the mark and leaves the file
      // to the watchdog, so a later round gets its own immediate refetch.
      if (!md5FailedMap[path]) {
        md5FailedMap[path] = true;
        fetchFile(path, entry.md5 + std::to_string(LocalTicks()));
      } else {
        md5FailedMap.erase(path);
        hasFailedFile = true;
        failedTimes = 5;  // kept quirk: the count scripts have always read after a failed file
      }
      return;
    }
  }
  std::string error;
  // A file that can't be written stays out of loadedMap, which keeps the update from completing;
  // the dialog's retry starts a round that fetches it again.
  if (!FileLayer::Replace(targetOf(entry), data, &error)) {
    Debuger::Err(kWriteFailed, path, error);
    if (m_writeErrorRound != m_round) {
      // One dialog for the round however many of its files fail to be written.
      m_writeErrorRound = m_round;
      StartupTip::Singleton().TipWriteFileError(className(), whileAlive(&ForceFileList::startDownload), nullptr);
    }
    return;
  }
  const std::string key = entry.key();
  // The same file can arrive twice, from an older round and the current one; its size is added
  // only the first time.
  if (!loadedMap.count(key)) loadedSize += entry.size;
  // Changes the journal in memory only; tryComplete decides when it is saved.
  tmpJson.set(key, entry.md5);
  loadedMap[key] = true;
  lastProgressTime = now();
  // Each written file schedules its own check. Checks that come due after completion do nothing,
  // because the instance is then disposed.
  if (auto* cm = scheduler()) cm->delayedCall(kCompleteDelay, whileAlive(&ForceFileList::tryComplete));
}

void ForceFileList::checkTipFilesFailed() {
  // Progress on any file refreshes lastProgressTime, so a failed file waits while others are still
  // moving; a new round starts only after more than 5 seconds of silence.
  if (hasFailedFile && now() - lastProgressTime > kStallSeconds) {
    // Cleared before startDownload, which calls this method again first; the nested call then
    // takes the timer branch instead of recursing.
    hasFailedFile = false;
    lastProgressTime = now();
    // From 0, the counts 0 to 10 each restart a round; the next stall finds 11, resets the count
    // and asks the player. No timer is armed after the dialog until its retry calls startDownload.
    if (filesFailedTimes > kAutoRounds) {
      filesFailedTimes = 0;
      openNoNetwork(whileAlive(&ForceFileList::startDownload));
    } else {
      ++filesFailedTimes;
      Debuger::Wrn(kAutoRound, filesFailedTimes);
      startDownload();
    }
    return;
  }
  auto* cm = scheduler();
  if (!cm) return;
  // Both startDownload and the timer itself come here, so the earlier timer is stopped to keep a
  // single watchdog running.
  cm->stopCoroutine(fileFailedDelayId);
  fileFailedDelayId = cm->delayedCall(kWatchdogSeconds, whileAlive(&ForceFileList::checkTipFilesFailed));
}

void ForceFileList::saveJournal() {
  std::string error;
  // A failed save is only logged: the download goes on, and the loss is what a later run could
  // have resumed.
  if (!engine::StoredTree::Save(tmpJson, tmpLoadedPath, &error)) {
    Debuger::Err("Failed to save '" + tmpLoadedPath + "': " + error + ".");
  }
}

// Step 3 of tryComplete: the records of a finished update. False when force.conf could not be
// written (the update then stays resumable from its journal).
bool ForceFileList::recordCompletion() {
  try {
    for (const std::string& name : newJson.keys()) {
      ForceManager::Singleton().AddUpdateFile(name);
      // New records are merged into the loaded ones, so names missing from this list keep their
      // old records.
      jsonForceUpdated.set(name, newJson.get(name));
    }
  } catch (const std::exception& e) {
    Debuger::Err(std::string(e.what()) + "\n" + "ForceFileList::tryComplete");
  }
  ForceManager::Singleton().UpdateEnd();
  std::string error;
  if (!engine::StoredTree::Save(jsonForceUpdated, PathUtil::ForceFileListOutPath, &error)) {
    Debuger::Err(kWriteFailed, PathUtil::ForceFileListOutPath, error);
    return false;
  }
  ABManager::Singleton().UpdateForceFile();
  // Removed only once force.conf has been saved. Until then the journal is what lets a later run
  // reuse the files already written.
  FileLayer::Remove(tmpLoadedPath);
  return true;
}

void ForceFileList::tryComplete() {
  auto keep = shared_from_this();
  if (ended || m_disposed) return;
  if (loadedMap.size() < fileMap.size()) {
    // Both conditions must hold: with 20 of 35 files loaded and 6 seconds since the last save it
    // writes, with 21 it doesn't. The count is taken when the check runs, so a multiple of 10 can
    // be passed over and the save waits for a later one.
    if (loadedMap.size() % kJournalEvery == 0 && now() - lastWirteTime > kJournalSeconds) {
      lastWirteTime = now();
      saveJournal();
    }
    return;
  }
  bool recorded = false;
  try {
    recorded = recordCompletion();
  } catch (const std::exception& e) {
    Debuger::Err(std::string(e.what()) + "\n" + "ForceFileList::tryComplete");
  }
  // Without saved records mCallback is not run, so the update is not reported as finished.
  if (!recorded) {
    StartupTip::Singleton().TipForRestartGame(kEndError, nullptr);
    return;
  }
  // Taken out first: dispose drops this instance, and the callback may start the next step.
  Callback cb = std::move(mCallback);
  int64_t watchdog = fileFailedDelayId;
  dispose();
  // A startDownload further up the call stack tests this after downloadFileList returns and then
  // leaves the disposed state alone.
  ended = true;
  if (auto* cm = CoroutineManager::Singleton.get()) cm->stopCoroutine(watchdog);
  if (cb) cb();
}

void ForceFileList::dispose() {
  forceUrlIdx = 0;
  tmpJson = JsonNode::object();
  jsonForceUpdated = JsonNode::object();
  newJson = JsonNode::object();
  fileMap.clear();
  fileOrder.clear();
  loadedMap.clear();
  m_disposed = true;
  // Only the current instance is dropped, never a newer one. This may release the last outside
  // reference, so the caller must hold its own, as tryComplete does with keep.
  if (instance().get() == this) instance().reset();
}

std::optional<std::vector<ForceFileList::FileEntry>> ForceFileList::GetToDownloadLanguageFileList(
    const std::string& language) {
  const auto& files = lastFiles();
  if (!files) return std::nullopt;
  std::vector<FileEntry> out;
  for (const JsonNode& record : files->children()) {
    if (!record.isObject()) continue;
    const JsonNode& resNode = record.get("res");
    if (!resNode.isScalar()) continue;
    auto [folder, name] = FileEntry::splitRes(resNode.text());
    // Default files have no folder and are left out, even if language is empty.
    if (folder.empty() || folder != language) continue;
    FileEntry e = FileEntry::fromRecord(record, folder, name, false);
    // The whole "language/name" is checked, so a bad folder is rejected as well as a bad name.
    if (!usableName(e.key())) continue;
    out.push_back(std::move(e));
  }
  return out;
}

std::pair<std::string, std::string> ForceFileList::FileEntry::splitRes(const std::string& res) {
  // The search starts at index 1, so a leading '/' never yields an empty folder: "en/ui/a" gives
  // ("en", "ui/a"), while "ui" and "/ui" come back whole with no folder.
  const auto slash = res.find('/', 1);
  if (res.empty() || slash == std::string::npos) return {std::string(), res};
  return {res.substr(0, slash), res.substr(slash + 1)};
}

ForceFileList::FileEntry ForceFileList::FileEntry::fromRecord(const JsonNode& record, std::string folder,
                                                              std::string name, bool withMd5) {
  FileEntry e;
  e.folder = std::move(folder);
  e.resName = std::move(name);
  e.version = intOf(record.get("ver"));
  e.priority = intOf(record.get("level"));
  e.size = intOf(record.get("size"));
  if (withMd5) {
    const JsonNode& md5 = record.get("md5");
    e.md5 = md5.isScalar() ? md5.text() : std::string();
  }
  return e;
}

}  // namespace harbor
