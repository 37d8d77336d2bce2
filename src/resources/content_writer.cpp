#include "resources/content_writer.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include <zip.h>

#include "resources/obb_manager.h"
#include "resources/table_reader.h"

namespace harbor::content {

namespace {

void writeDeps(TableWriter& w, const DepRecords& records) {
  w.writeInt(static_cast<int32_t>(records.size()));
  for (const auto& [name, deps] : records) {
    if (deps.size() > 0x7FFF) throw std::runtime_error("too many dependencies of '" + name + "'");
    w.writeString(name).writeShort(static_cast<int16_t>(deps.size()));
    for (const auto& d : deps) w.writeString(d);
  }
}

}  // namespace

std::string DependencyTable(const DepRecords& records) {
  TableWriter w;
  writeDeps(w, records);
  return w.take();
}

std::string LanguageTable(const std::vector<std::string>& bundles, const std::vector<std::string>& languages,
                          bool withLanguages) {
  TableWriter w;
  w.writeInt(static_cast<int32_t>(bundles.size()));
  for (const auto& b : bundles) w.writeString(b);
  if (withLanguages) {
    w.writeInt(static_cast<int32_t>(languages.size()));
    for (const auto& l : languages) w.writeString(l);
  }
  return w.take();
}

std::string NameMap(const std::vector<std::pair<std::string, std::string>>& pairs) {
  TableWriter w;
  w.writeInt(static_cast<int32_t>(pairs.size()));
  for (const auto& [k, v] : pairs) w.writeString(k).writeString(v);
  return w.take();
}

Container BuildContainer(const std::vector<std::pair<std::string, std::string>>& bundles) {
  Container c;
  for (const auto& [key, image] : bundles) {
    if (c.bytes.size() > 0x7FFFFFFF) throw std::runtime_error("container larger than 2 GiB");
    c.offsets.emplace_back(key, static_cast<int32_t>(c.bytes.size()));
    c.bytes += image;
  }
  return c;
}

std::string BuildInList(const std::string& containerFile, const std::string& reviewConfigName,
                        const std::vector<ListedBundle>& md5List, const std::vector<ListedBundle>& containerList,
                        const std::vector<int32_t>& offsets) {
  if (containerList.size() != offsets.size()) throw std::runtime_error("one offset per container bundle");
  TableWriter w;
  w.writeString(containerFile).writeString(reviewConfigName);
  w.writeInt(static_cast<int32_t>(md5List.size()));
  for (const auto& b : md5List) w.writeString(b.key).writeString(b.md5);
  w.writeInt(static_cast<int32_t>(containerList.size()));
  for (size_t i = 0; i < containerList.size(); ++i) {
    w.writeString(containerList[i].key).writeString(containerList[i].md5).writeInt(offsets[i]);
  }
  return w.take();
}

std::string ReviewConfig(const std::string& containerFile, const std::optional<std::string>& dll,
                         const DepRecords& deps, const std::vector<std::pair<std::string, std::string>>& beans,
                         const std::vector<std::pair<std::string, int32_t>>& offsets) {
  TableWriter w;
  w.writeString(containerFile);
  w.writeInt(dll ? static_cast<int32_t>(dll->size()) : 0);
  if (dll) w.writeBytes(*dll);
  writeDeps(w, deps);
  w.writeInt(static_cast<int32_t>(beans.size()));
  for (const auto& [name, bytes] : beans) w.writeString(name).writeInt(static_cast<int32_t>(bytes.size())).writeBytes(bytes);
  w.writeInt(static_cast<int32_t>(offsets.size()));
  for (const auto& [key, offset] : offsets) w.writeString(key).writeInt(offset);
  return w.take();
}

std::string PasswordPack(const std::string& entryName, const std::string& bytes, const std::string& password) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!archive) throw std::runtime_error(zip_error_strerror(&err));
  zip_source_keep(archive);
  zip_t* z = zip_open_from_source(archive, ZIP_TRUNCATE, &err);
  if (!z) {
    zip_source_free(archive);
    throw std::runtime_error(zip_error_strerror(&err));
  }
  auto fail = [&](const std::string& why) {
    zip_discard(z);
    zip_source_free(archive);
    throw std::runtime_error("Failed to write pack: " + why);
  };
  zip_source_t* entry = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
  if (!entry) fail(zip_strerror(z));
  zip_int64_t index = zip_file_add(z, entryName.c_str(), entry, ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(entry);
    fail(zip_strerror(z));
  }
  if (!password.empty() &&
      zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, password.c_str()) != 0 &&
      zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password.c_str()) != 0) {
    fail(zip_strerror(z));
  }
  if (zip_close(z) != 0) fail(zip_strerror(z));
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(archive, &st) != 0 || zip_source_open(archive) != 0) {
    zip_source_free(archive);
    throw std::runtime_error("Failed to write pack: cannot read the archive back");
  }
  out.resize(static_cast<size_t>(st.size));
  zip_int64_t n = zip_source_read(archive, out.data(), out.size());
  zip_source_close(archive);
  zip_source_free(archive);
  if (n != static_cast<zip_int64_t>(out.size())) throw std::runtime_error("Failed to write pack: short read");
  return out;
}

std::string ExpansionFile(const std::vector<ObbBundle>& bundles, const std::string& text, int64_t number) {
  // The header's size does not depend on the offsets, so lay it out once with zeros first.
  auto header = [&](const std::vector<int32_t>& offsets) {
    TableWriter w;
    w.writeInt(0).writeString(ObbManager::kCheckText).writeString(text).writeLong(number);
    w.writeInt(static_cast<int32_t>(bundles.size()));
    for (size_t i = 0; i < bundles.size(); ++i) {
      w.writeString(bundles[i].key).writeInt(bundles[i].version).writeInt(offsets.empty() ? 0 : offsets[i]);
    }
    return w.take();
  };
  size_t headerLength = header({}).size();
  std::vector<int32_t> offsets;
  size_t at = headerLength;
  for (const auto& b : bundles) {
    if (at > 0x7FFFFFFF) throw std::runtime_error("expansion file larger than 2 GiB");
    offsets.push_back(static_cast<int32_t>(at));
    at += b.image.size();
  }
  std::string h = header(offsets);
  TableWriter len;
  len.writeInt(static_cast<int32_t>(h.size()));
  std::memcpy(h.data(), len.bytes().data(), 4);
  std::string md5 = ObbManager::HeaderMd5(h);
  std::memcpy(h.data() + 6, md5.data(), 32);
  for (const auto& b : bundles) h += b.image;
  return h;
}

}  // namespace harbor::content
