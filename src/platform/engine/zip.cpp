/*
 * Unpacks the first entry of an in-memory zip archive into a string. firstEntry wraps the bytes in
 * a libzip source, opens an archive on it, checks the entry's metadata, then decrypts and reads in
 * chunks under a size cap. Failures go through fail(), and the two closers release the libzip
 * handles on whichever path returns.
 */
#include "platform/engine/zip.h"

#include <memory>

#include <zip.h>

namespace harbor::engine {

namespace {

// Discarding closes without writing anything back, and also frees the source the archive took over
// when it opened.
struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

std::optional<std::string> Zip::firstEntry(std::string_view archive, const std::string& password,
                                           std::string* error, size_t maxEntry) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells libzip not to free the buffer. It reads from the caller's bytes directly, so they
  // must outlive the archive handle.
  zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &zerr);
  if (!src) {
    fail(error, zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    return std::nullopt;
  }
  std::unique_ptr<zip_t, ArchiveCloser> z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
  if (!z) {
    // A failed open leaves the source with the caller; after a successful one this call would free
    // it twice.
    zip_source_free(src);
    fail(error, std::string("not a zip archive: ") + zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    return std::nullopt;
  }
  zip_error_fini(&zerr);
  if (zip_get_num_entries(z.get(), 0) < 1) return fail(error, "the archive has no entry"), std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z.get(), 0, 0, &st) != 0) return fail(error, zip_strerror(z.get())), std::nullopt;
  if ((st.valid & ZIP_STAT_SIZE) && st.size > maxEntry) {
    fail(error, "entry of " + std::to_string(st.size) + " bytes exceeds the limit of " + std::to_string(maxEntry));
    return std::nullopt;
  }
  // Refused here rather than by zip_fopen_index_encrypted, which leaks its reader for an
  // entry whose encryption it cannot undo.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && !zip_encryption_method_supported(st.encryption_method, 0)) {
    return fail(error, "the entry's encryption method is not supported"), std::nullopt;
  }
  // Declared after z, so it is destroyed first and the file closes before its archive.
  std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index_encrypted(z.get(), 0, 0, password.c_str()));
  if (!f) return fail(error, zip_strerror(z.get())), std::nullopt;

  // Read to the entry's real end: libzip checks the CRC when the end is reached, and
  // a declared size that lies cannot make us read past the cap.
  std::string out;
  out.reserve((st.valid & ZIP_STAT_SIZE) ? static_cast<size_t>(st.size) : 0);
  char buf[64 * 1024];
  for (;;) {
    zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
    if (n < 0) return fail(error, zip_file_strerror(f.get())), std::nullopt;
    if (n == 0) break;
    // Tested before appending, so out never exceeds the cap. With maxEntry 100000, a first chunk
    // of 65536 fits; a second of 40000 would make 105536 and is refused.
    if (out.size() + static_cast<size_t>(n) > maxEntry) {
      fail(error, "entry exceeds the limit of " + std::to_string(maxEntry) + " bytes");
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace harbor::engine
