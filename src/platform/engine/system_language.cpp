#include "platform/engine/system_language.h"

#include <array>
#include <atomic>
#include <mutex>

namespace harbor::engine {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> kNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
    "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek",
    "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian",
    "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese",
    "ChineseSimplified", "ChineseTraditional", "Hindi", "Unknown",
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::atomic<SystemLanguage> g_language{SystemLanguage::English};
std::mutex g_idMutex;
std::string g_id;

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  auto i = static_cast<size_t>(language);
  return i < kNames.size() ? kNames[i] : kNames.back();
}

std::optional<SystemLanguage> FindSystemLanguage(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (equalsIgnoringCase(kNames[i], name)) return static_cast<SystemLanguage>(i);
  return std::nullopt;
}

SystemLanguage Device::systemLanguage() { return g_language.load(); }
void Device::setSystemLanguage(SystemLanguage language) { g_language.store(language); }

std::string Device::uniqueIdentifier() {
  std::lock_guard lock(g_idMutex);
  return g_id;
}

void Device::setUniqueIdentifier(std::string id) {
  std::lock_guard lock(g_idMutex);
  g_id = std::move(id);
}


}  // namespace harbor::engine
