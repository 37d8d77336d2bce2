#pragma once
// The device languages and their names. The device's current language is read through
// engine::Device (device.h, included here for its callers).

#include <optional>
#include <string>
#include <string_view>

namespace harbor::engine {

// The device languages. Their names (SystemLanguageName) are what language tables and saved
// choices use in lower case, so the spellings are a stored contract.
enum class SystemLanguage {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
  English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
  Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
  Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish,
  Ukrainian, Vietnamese, ChineseSimplified, ChineseTraditional, Hindi, Unknown,
};

// The enumeration name ("English", "ChineseSimplified").
std::string_view SystemLanguageName(SystemLanguage language);
// The value whose name equals `name` ignoring ASCII case; nullopt when none does.
std::optional<SystemLanguage> FindSystemLanguage(std::string_view name);


}  // namespace harbor::engine

#include "platform/engine/device.h"
