/*
 * Holds typed settings in one process-wide map behind a mutex and writes them to a file of
 * length-prefixed records. Each access locks the store and calls ensureLoaded, which reads the
 * file on first use or when its path has changed. The setters and deletions touch memory only;
 * save rewrites the whole file from the map. What save writes and what parse accepts must
 * therefore change together.
 */
#include "platform/engine/prefs.h"

#include <charconv>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <variant>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"

namespace harbor::engine {
namespace {

// File layout, after the header line "harbor-prefs 1\n", one record per setting:
//   <kind: i|f|s> ' ' <key length> ':' <key bytes> ' ' <value length> ':' <value bytes> '\n'
// Lengths are decimal byte counts, so keys and values may hold any byte.
constexpr std::string_view kHeader = "harbor-prefs 1\n";
constexpr const char* kFileName = "prefs.dat";

using Value = std::variant<int, float, std::string>;

struct Store {
  std::mutex mutex;
  std::map<std::string, Value> values;
  // The path the values came from; ensureLoaded compares it with the current one to notice a
  // changed data folder.
  std::filesystem::path loadedFrom;
  bool loaded = false;
};

Store& store() {
  static Store s;
  return s;
}

std::filesystem::path filePath() { return Application::persistentDataPath() / kFileName; }

// Takes one "<length>:<bytes>" field off the front of `in`. From "5:lives 1:3\n" it gives "lives"
// and leaves " 1:3\n". On failure `in` is left as it was.
bool readField(std::string_view& in, std::string& out) {
  size_t colon = in.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 10) return false;
  size_t length = 0;
  auto [end, ec] = std::from_chars(in.data(), in.data() + colon, length);
  // The whole text before the colon must be digits, and the length may not reach past the input,
  // so a cut-off file fails here.
  if (ec != std::errc() || end != in.data() + colon || length > in.size() - colon - 1) return false;
  out.assign(in.substr(colon + 1, length));
  in.remove_prefix(colon + 1 + length);
  return true;
}

// A wrong header yields no settings. Broken framing stops the reading but keeps the records before
// it, while a bad number or an unknown kind loses just that record. For a repeated key, the last
// record that reads properly wins.
void parse(std::string_view in, std::map<std::string, Value>& out) {
  if (in.substr(0, kHeader.size()) != kHeader) return;
  in.remove_prefix(kHeader.size());
  while (in.size() >= 2) {
    char kind = in[0];
    if (in[1] != ' ') return;
    in.remove_prefix(2);
    std::string key, text;
    if (!readField(in, key) || in.empty() || in[0] != ' ') return;
    in.remove_prefix(1);
    if (!readField(in, text) || in.empty() || in[0] != '\n') return;
    in.remove_prefix(1);
    if (kind == 's') {
      out[key] = text;
    } else if (kind == 'i') {
      int v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec == std::errc() && end == text.data() + text.size()) out[key] = v;
    } else if (kind == 'f') {
      float v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec == std::errc() && end == text.data() + text.size()) out[key] = v;
    }
  }
}

// Caller holds the mutex.
void ensureLoaded(Store& s) {
  auto path = filePath();
  if (s.loaded && s.loadedFrom == path) return;
  // Changes not yet saved are lost here when the path has changed.
  s.values.clear();
  // Set before the file is opened, so a missing file counts as loaded and empty and is not tried
  // again at each access.
  s.loaded = true;
  s.loadedFrom = path;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  parse(bytes.str(), s.values);
}

void appendField(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

template <class T>
T get(const std::string& key, T fallback) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureLoaded(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}

// Loading comes before the assignment; the other way round, the first load would clear the new
// value.
void set(const std::string& key, Value value) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureLoaded(s);
  s.values[key] = std::move(value);
}

}  // namespace

int Prefs::getInt(const std::string& key, int d) { return get<int>(key, d); }
float Prefs::getFloat(const std::string& key, float d) { return get<float>(key, d); }
std::string Prefs::getString(const std::string& key, const std::string& d) { return get<std::string>(key, d); }
void Prefs::setInt(const std::string& key, int v) { set(key, v); }
void Prefs::setFloat(const std::string& key, float v) { set(key, v); }
void Prefs::setString(const std::string& key, const std::string& v) { set(key, v); }

bool Prefs::hasKey(const std::string& key) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureLoaded(s);
  return s.values.count(key) != 0;
}

void Prefs::deleteKey(const std::string& key) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureLoaded(s);
  s.values.erase(key);
}

void Prefs::deleteAll() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureLoaded(s);
  s.values.clear();
}

bool Prefs::save() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  // If nothing has been read yet, the existing settings must come in first, or the rewrite below
  // would replace them with an empty file.
  ensureLoaded(s);
  std::string out(kHeader);
  for (const auto& [key, value] : s.values) {
    std::string text;
    char kind = 's';
    if (auto* i = std::get_if<int>(&value)) {
      kind = 'i';
      text = std::to_string(*i);
    } else if (auto* f = std::get_if<float>(&value)) {
      kind = 'f';
      char buf[32];
      // Gives the shortest text that reads back as the same float, whatever the locale: 0.1f is
      // written as "0.1".
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
      text.assign(buf, end);
    } else {
      text = std::get<std::string>(value);
    }
    out += kind;
    out += ' ';
    appendField(out, key);
    out += ' ';
    appendField(out, text);
    out += '\n';
  }
  auto path = filePath();
  auto temp = path;
  // Beside the target, so the rename stays within one folder.
  temp += ".tmp";
  std::error_code ec;
  // The result is not checked here: if the folder is missing, opening the file fails and is
  // reported below.
  std::filesystem::create_directories(path.parent_path(), ec);
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Pushes buffered bytes out so that a write error shows in the check below. The enclosing
    // block then closes the file before the rename.
    file.flush();
    if (!file) {
      ConsoleLog::error("Failed to save preferences '" + path.string() + "': cannot write the file.");
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    ConsoleLog::error("Failed to save preferences '" + path.string() + "': " + ec.message() + ".");
    // Must follow the log line, because remove overwrites ec.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

void Prefs::reload() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  // Clearing the flag is enough: ensureLoaded then empties the map and reads the file, dropping
  // unsaved changes.
  s.loaded = false;
  ensureLoaded(s);
}

}  // namespace harbor::engine
