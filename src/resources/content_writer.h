#pragma once
// Writers of everything the resource store reads from a package or a download: the tables,
// the built-in container with its list, the review configuration, password packs and the
// expansion file. Used by tools/content_tool and the tests. Pure; callable from any thread.
// Malformed input (a too long string, an unwritable archive) throws std::runtime_error.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harbor::content {

using DepRecords = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::string DependencyTable(const DepRecords& records);
// withLanguages false gives the form of a ".lgbytes" pack (the bundle names only).
std::string LanguageTable(const std::vector<std::string>& bundles, const std::vector<std::string>& languages,
                          bool withLanguages = true);
std::string NameMap(const std::vector<std::pair<std::string, std::string>>& pairs);

// Bundle images (key, bytes) back to back; the offsets are where each image starts.
struct Container {
  std::string bytes;
  std::vector<std::pair<std::string, int32_t>> offsets;
};
Container BuildContainer(const std::vector<std::pair<std::string, std::string>>& bundles);

struct ListedBundle {
  std::string key;
  std::string md5;
};
std::string BuildInList(const std::string& containerFile, const std::string& reviewConfigName,
                        const std::vector<ListedBundle>& md5List, const std::vector<ListedBundle>& containerList,
                        const std::vector<int32_t>& offsets);

std::string ReviewConfig(const std::string& containerFile, const std::optional<std::string>& dll,
                         const DepRecords& deps, const std::vector<std::pair<std::string, std::string>>& beans,
                         const std::vector<std::pair<std::string, int32_t>>& offsets);

// A zip archive of one entry; with a password the entry is encrypted (traditional PKWARE).
std::string PasswordPack(const std::string& entryName, const std::string& bytes, const std::string& password);

struct ObbBundle {
  std::string key;
  int32_t version = 0;
  std::string image;
};
// The expansion file: header with its MD5 self-check, then the bundle images.
std::string ExpansionFile(const std::vector<ObbBundle>& bundles, const std::string& text = "harbor",
                          int64_t number = 0);

}  // namespace harbor::content
