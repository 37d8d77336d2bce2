#pragma once
// Player preferences: small typed settings by key, kept in memory and persisted by save() to
// "prefs.dat" in the persistent data folder (written to a temporary file, then renamed, so a
// kill leaves the old or the new file). Loaded on first use; a change of the persistent folder
// loads that folder's file. Safe from any thread.

#include <string>

namespace harbor::engine {

class Prefs {
 public:
  // A key of another type reads as the default.
  static int getInt(const std::string& key, int defaultValue = 0);
  static float getFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string getString(const std::string& key, const std::string& defaultValue = "");
  // Setting a key replaces any value of another type under it.
  static void setInt(const std::string& key, int value);
  static void setFloat(const std::string& key, float value);
  static void setString(const std::string& key, const std::string& value);

  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  static void deleteAll();

  // Writes every setting to disk. False (with an error line) when the file cannot be written.
  static bool save();
  // Forgets what is in memory and reads the file again (a fresh launch, for tests).
  static void reload();
};

}  // namespace harbor::engine
