#pragma once
// The running application: its folders, identity, platform and play state. Folders and platform
// are set by the executable at start and by tests (so the phone code paths run here too).
// Reads are safe from any thread; set before starting worker threads.

#include <filesystem>
#include <string>

namespace harbor::engine {

enum class RuntimePlatform { Editor, LinuxPlayer, Android, IPhone };

class Application {
 public:
  // The installed package (stand-in for the app's own read-only files).
  static std::filesystem::path packagePath();
  static void setPackagePath(std::filesystem::path path);
  // The application's data folder.
  static std::filesystem::path dataPath();
  static void setDataPath(std::filesystem::path path);
  // The writable folder that persists across launches.
  static std::filesystem::path persistentDataPath();
  static void setPersistentDataPath(std::filesystem::path path);
  // Packaged files reachable by path; by default "StreamingAssets" in the package.
  static std::filesystem::path streamingAssetsPath();
  static void setStreamingAssetsPath(std::filesystem::path path);

  // Package identifier, e.g. "com.example.game".
  static std::string identifier();
  static void setIdentifier(std::string id);
  // Version text of the installed client.
  static std::string version();
  static void setVersion(std::string version);

  static RuntimePlatform platform();
  static void setPlatform(RuntimePlatform platform);
  static bool isMobilePlatform() { return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhone; }
  static bool isEditor() { return platform() == RuntimePlatform::Editor; }

  // True while the game runs (the executable and world tests); false for plain unit tests.
  static bool isPlaying();
  static void setPlaying(bool playing);

  // Asks the executable's loop to end after the current frame.
  static void quit();
  static bool quitRequested();

  // Back to the defaults (tests).
  static void reset();
};

}  // namespace harbor::engine
