/*
 * Creates a uniquely named folder, writes test files below it and deletes the tree on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace harbor::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "harbor-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so the real path is known only after it
  // succeeds.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Failed to create temporary folder.");
  m_path = pattern;
}

TempDir::~TempDir() {
  // The error code overloads keep a failed clean-up from throwing out of the destructor. Owner
  // access comes back first, in case a test took it away.
  std::error_code ec;
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, std::string_view bytes) const {
  auto p = m_path / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace harbor::testing
