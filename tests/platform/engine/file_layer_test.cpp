/*
 * Exercises whole-file replacement through a temporary and a rename, with faults injected at
 * chosen operations. FileLayer numbers its operations: a Replace that succeeds takes two, the
 * write and then the rename, and a Remove of an existing file takes one. A fault plan names such a
 * number, so the counter must start from a known value before a plan is set. Real kills run in a
 * forked child, and the parent then inspects what is left on disk.
 */
#include "platform/engine/file_layer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace harbor::engine {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path tempOf(const fs::path& p) { return p.string() + std::string(FileLayer::kTempSuffix); }

// The fault plan and the operation counter are static, so each test starts them afresh; clearing
// on exit keeps a plan from hitting the next test, even after a failed ASSERT.
struct FaultGuard {
  FaultGuard() {
    FileLayer::ClearFault();
    FileLayer::ResetOperations();
  }
  ~FaultGuard() { FileLayer::ClearFault(); }
};

TEST(FileLayer, ReplaceCreatesTheFolderAndReplacesWholeFiles) {
  FaultGuard guard;
  testing::TempDir dir;
  fs::path target = dir.path() / "a" / "b" / "x.9";
  ASSERT_TRUE(FileLayer::Replace(target, std::string(1000, 'o')));
  ASSERT_TRUE(FileLayer::Replace(target, "new"));
  EXPECT_EQ(readAll(target), "new");
  EXPECT_FALSE(fs::exists(tempOf(target)));
  // Creating the missing folders in the first Replace does not count as an operation.
  EXPECT_EQ(FileLayer::Operations(), 4);  // two writes, two renames
  ASSERT_TRUE(FileLayer::Remove(target));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(FileLayer::Remove(target));  // absent: nothing to do, not counted
  EXPECT_EQ(FileLayer::Operations(), 5);
}

TEST(FileLayer, InjectedFailuresLeaveTheOldFileAndNoTemporary) {
  struct Case {
    const char* plan;
    const char* reason;
  } cases[] = {
      {"enospc@1", "No space left on device"},  // the write
      {"enospc@2", "No space left on device"},  // the rename
      {"eacces@1", "Permission denied"},
      {"eacces@2+", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    FaultGuard guard;
    testing::TempDir dir;
    fs::path target = dir.path() / "force.conf";
    {
      // Written without FileLayer, so the counter is still at zero and operation 1 is the write
      // inside Replace.
      std::ofstream(target) << "old";
    }
    ASSERT_TRUE(FileLayer::SetFaultFromText(c.plan));
    std::string error;
    EXPECT_FALSE(FileLayer::Replace(target, "new bytes", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(readAll(target), "old");
    // This holds for "eacces@2+" too: the temporary has to be removed even though that plan keeps
    // failing operations after the rename.
    EXPECT_FALSE(fs::exists(tempOf(target)));
  }
}

TEST(FileLayer, OnwardFaultsFailEveryLaterOperationAndSingleOnesOnlyTheirOwn) {
  FaultGuard guard;
  testing::TempDir dir;
  FileLayer::SetFault(FileLayer::Fault::NoSpace, 3);
  EXPECT_TRUE(FileLayer::Replace(dir.path() / "a", "1"));   // 1, 2
  // The failed write uses up number 3 and the rename is not attempted, which is why the next
  // Replace gets 4 and 5.
  EXPECT_FALSE(FileLayer::Replace(dir.path() / "b", "2"));  // 3 fails
  EXPECT_TRUE(FileLayer::Replace(dir.path() / "c", "3"));   // 4, 5
  FileLayer::ResetOperations();
  // With the last argument true the fault stays on from operation 3, so the Remove below fails as
  // well and "a" stays on disk.
  FileLayer::SetFault(FileLayer::Fault::NoSpace, 3, true);
  EXPECT_TRUE(FileLayer::Replace(dir.path() / "a", "1"));
  EXPECT_FALSE(FileLayer::Replace(dir.path() / "b", "2"));
  EXPECT_FALSE(FileLayer::Replace(dir.path() / "c", "3"));
  EXPECT_FALSE(FileLayer::Remove(dir.path() / "a"));
  EXPECT_TRUE(fs::exists(dir.path() / "a"));
}

TEST(FileLayer, FaultPlansParse) {
  FaultGuard guard;
  // A plan is a known word, "@", a number from 1 up and an optional "+", with nothing after it.
  for (const char* bad : {"", "kill", "kill@", "kill@0", "kill@-1", "crash@3", "kill@3x", "enospc@+"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(FileLayer::SetFaultFromText(bad));
  }
  // An accepted plan is armed at once, so no file operation may run here before the guard clears
  // it.
  for (const char* good : {"kill@1", "enospc@12", "eacces@7+"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(FileLayer::SetFaultFromText(good));
  }
}

// The child process kills itself inside operation `nth` of one Replace.
int killedReplace(const fs::path& target, const std::string& bytes, int nth) {
  // SIGKILL can't be caught and would end the test runner, so the operation runs in a forked
  // child. The child resets its own copy of the counter, and its fault plan does not reach the
  // parent.
  pid_t pid = ::fork();
  if (pid == 0) {
    FileLayer::ResetOperations();
    FileLayer::SetFault(FileLayer::Fault::Kill, nth);
    FileLayer::Replace(target, bytes);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Gives -1 when the child exited normally, meaning the fault did not fire.
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(FileLayer, AKillLeavesTheOldFileAndAPartialTemporaryThatRemoveTempsDeletes) {
  FaultGuard guard;
  testing::TempDir dir;
  fs::path target = dir.path() / "abForce" / "en" / "ui.9";
  ASSERT_TRUE(FileLayer::Replace(target, "old"));
  const std::string bytes(4000, 'n');

  EXPECT_EQ(killedReplace(target, bytes, 1), SIGKILL);  // inside the write
  EXPECT_EQ(readAll(target), "old");
  // The kill comes after half of the 4000 bytes are written.
  EXPECT_EQ(readAll(tempOf(target)), bytes.substr(0, 2000));

  EXPECT_EQ(killedReplace(target, bytes, 2), SIGKILL);  // before the rename
  EXPECT_EQ(readAll(target), "old");
  // The second attempt overwrites the 2000 bytes left by the first instead of appending, so the
  // temporary holds exactly 4000.
  EXPECT_EQ(readAll(tempOf(target)), bytes);

  fs::path keep = dir.path() / "abForce" / "keep.9";
  ASSERT_TRUE(FileLayer::Replace(keep, "k"));
  fs::path outside = dir.path() / "outside" / ("x" + std::string(FileLayer::kTempSuffix));
  fs::create_directories(outside.parent_path());
  std::ofstream(outside) << "x";
  // A link inside the cleaned tree leads to a folder holding a file with the temporary suffix,
  // which a walk that follows links would delete.
  fs::create_directory_symlink(outside.parent_path(), dir.path() / "abForce" / "link");
  FileLayer::RemoveTemps(dir.path() / "abForce");
  EXPECT_FALSE(fs::exists(tempOf(target)));
  EXPECT_EQ(readAll(target), "old");
  EXPECT_EQ(readAll(keep), "k");
  EXPECT_TRUE(fs::exists(outside));  // the link is not followed
}

}  // namespace
}  // namespace harbor::engine
