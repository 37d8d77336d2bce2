/*
 * Replaces and removes files through numbered steps that a fault plan can make fail. Replace takes
 * two numbers, a Write and then a Rename, and Remove takes one; begin hands out the number and
 * returns the fault to apply. The counter is atomic and the plan sits behind g_planLock, so
 * threads share one numbering.
 */
#include "platform/engine/file_layer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

namespace harbor::engine {

namespace fs = std::filesystem;

namespace {

std::atomic<int64_t> g_ops{0};
std::mutex g_planLock;
FileLayer::Fault g_fault = FileLayer::Fault::None;
int64_t g_nth = 0;
bool g_onward = false;

// Numbers the operation and tells what the plan does to it.
FileLayer::Fault begin(FileLayer::Op op, const fs::path& path) {
  int64_t n = ++g_ops;
  // The observer is called before the plan lock is taken, so it may call SetFault itself.
  if (FileLayer::Observer) FileLayer::Observer(n, op, path);
  std::lock_guard lock(g_planLock);
  if (g_fault == FileLayer::Fault::None) return FileLayer::Fault::None;
  // With nth 3, only operation 3 is hit; with onward set, 4, 5 and later ones are too.
  if (n == g_nth || (g_onward && n > g_nth)) return g_fault;
  return FileLayer::Fault::None;
}

[[noreturn]] void killSelf() {
  ::kill(::getpid(), SIGKILL);
  // Keeps the noreturn promise should kill return.
  std::abort();
}

int errnoOf(FileLayer::Fault f) { return f == FileLayer::Fault::NoSpace ? ENOSPC : EACCES; }

bool fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal interrupted the call before any byte was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The Write operation: the whole of bytes into a fresh file at `path`.
bool writeFile(const fs::path& path, std::string_view bytes, std::string* error) {
  FileLayer::Fault f = begin(FileLayer::Op::Write, path);
  if (f == FileLayer::Fault::NoSpace || f == FileLayer::Fault::NoAccess) return fail(error, "cannot write " + path.string(), errnoOf(f));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(error, "cannot create " + path.string(), errno);
  if (f == FileLayer::Fault::Kill) {
    writeAll(fd, bytes.data(), bytes.size() / 2);
    killSelf();
  }
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  // Saved now because close may overwrite errno; a failed close supplies the error only when the
  // write itself succeeded.
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::error_code ec;
    fs::remove(path, ec);
    return fail(error, "cannot write " + path.string(), err);
  }
  return true;
}

}  // namespace

bool FileLayer::Replace(const fs::path& target, std::string_view bytes, std::string* error) {
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(error, "cannot create folder " + target.parent_path().string(), ec.value());
  }
  fs::path temp = target;
  // Beside the target, so the rename stays within one folder and can replace the target in one
  // step.
  temp += std::string(kTempSuffix);
  if (!writeFile(temp, bytes, error)) return false;
  Fault f = begin(Op::Rename, target);
  // A kill here leaves the complete temporary file beside the old target: for a first Replace,
  // that is kill@2.
  if (f == Fault::Kill) killSelf();
  int err = 0;
  if (f != Fault::None) err = errnoOf(f);
  else if (::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    // Removed directly, not through Remove, so the clean-up takes no number and meets no planned
    // fault.
    fs::remove(temp, ec);
    return fail(error, "cannot rename " + temp.string() + " to " + target.string(), err);
  }
  return true;
}

bool FileLayer::Remove(const fs::path& path, std::string* error) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link is still removed. An absent path
  // returns before begin and uses no number.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  Fault f = begin(Op::Remove, path);
  if (f == Fault::Kill) killSelf();
  if (f != Fault::None) return fail(error, "cannot remove " + path.string(), errnoOf(f));
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(error, "cannot remove " + path.string(), errno);
  return true;
}

bool FileLayer::IsTemp(std::string_view fileName) {
  return fileName.size() >= kTempSuffix.size() && fileName.substr(fileName.size() - kTempSuffix.size()) == kTempSuffix;
}

void FileLayer::RemoveTemps(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so links are ruled out first.
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    if (IsTemp(it->path().filename().string())) Remove(it->path());
  }
}

void FileLayer::SetFault(Fault fault, int64_t nth, bool onward) {
  std::lock_guard lock(g_planLock);
  if (fault == Fault::None || nth <= 0) {
    g_fault = Fault::None;
    g_nth = 0;
    g_onward = false;
    return;
  }
  g_fault = fault;
  g_nth = nth;
  g_onward = onward;
}

bool FileLayer::SetFaultFromText(std::string_view spec) {
  auto at = spec.find('@');
  if (at == std::string_view::npos) return false;
  std::string_view kind = spec.substr(0, at), rest = spec.substr(at + 1);
  Fault f;
  if (kind == "kill") f = Fault::Kill;
  else if (kind == "enospc") f = Fault::NoSpace;
  else if (kind == "eacces") f = Fault::NoAccess;
  else return false;
  // For enospc@12+, rest is 12+; the plus sets onward and is cut, and the digits build 1, then 12.
  bool onward = !rest.empty() && rest.back() == '+';
  if (onward) rest.remove_suffix(1);
  if (rest.empty()) return false;
  int64_t n = 0;
  for (char c : rest) {
    // The limit is tested before multiplying, so n * 10 + 9 still fits in int64_t.
    if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10) return false;
    n = n * 10 + (c - '0');
  }
  if (n <= 0) return false;
  SetFault(f, n, onward);
  return true;
}

void FileLayer::LoadFaultFromEnvironment() {
  if (const char* spec = std::getenv("HARBOR_FILE_FAULT")) SetFaultFromText(spec);
}

int64_t FileLayer::Operations() { return g_ops.load(); }
void FileLayer::ResetOperations() { g_ops = 0; }

}  // namespace harbor::engine
