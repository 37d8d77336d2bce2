#pragma once
// The store's one way to replace and remove files. Replace writes the bytes to a temporary file
// beside the target and renames it over the target, so a killed process leaves the old or the new
// file, never half of one (a process kill, not a power cut: nothing is synced to the device).
// Callable from any thread.
//
// Every write, rename and removal made here is one numbered operation (1, 2, ...). A fault plan,
// set by a test or read from the environment variable HARBOR_FILE_FAULT, acts on the Nth one:
//   "kill@N"    the process kills itself (SIGKILL) in operation N: a write stops after half of
//               its bytes, a rename or a removal never happens;
//   "enospc@N"  operation N fails as a full disk would (errno ENOSPC);
//   "eacces@N"  operation N fails as a read-only store would (errno EACCES);
// a trailing "+" ("enospc@N+") fails every operation from the Nth on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace harbor::engine {

class FileLayer {
 public:
  enum class Op { Write, Rename, Remove };
  enum class Fault { None, Kill, NoSpace, NoAccess };

  // Suffix of the temporary files; a run removes those a killed run left (RemoveTemps).
  static constexpr std::string_view kTempSuffix = ".hbtmp~";

  // Writes bytes to `target` through a temporary file and a rename, creating the folder.
  // On failure the target is unchanged, no temporary file is left, and *error holds the reason.
  static bool Replace(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr);
  // Removes a file; an absent file is no error.
  static bool Remove(const std::filesystem::path& path, std::string* error = nullptr);

  static bool IsTemp(std::string_view fileName);
  // Removes every temporary file below `folder` (symbolic links are never followed).
  static void RemoveTemps(const std::filesystem::path& folder);

  // The fault plan (see above). nth <= 0 or Fault::None clears it.
  static void SetFault(Fault fault, int64_t nth, bool onward = false);
  static void ClearFault() { SetFault(Fault::None, 0); }
  // Parses a plan text; false (plan unchanged) when it does not parse.
  static bool SetFaultFromText(std::string_view spec);
  // Reads HARBOR_FILE_FAULT when it is set.
  static void LoadFaultFromEnvironment();

  // Operations numbered so far, and back to 0 (the plan counts from the reset).
  static int64_t Operations();
  static void ResetOperations();
  // Called with each operation's number, kind and path before it runs; set before any worker
  // thread writes (the crash-consistency program lists the operations of a run with it).
  static inline std::function<void(int64_t, Op, const std::filesystem::path&)> Observer;
};

}  // namespace harbor::engine
