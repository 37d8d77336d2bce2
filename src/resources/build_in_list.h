#pragma once
// The built-in list (packaged resource "_buildin_res_list"): the container file, the review
// configuration's name, the MD5 of each packaged bundle and the offsets inside the container.
// Big-endian: string containerFile, string reviewConfigName,
//   int32 md5Count, md5Count x (string name, string md5),
//   int32 offsetCount, offsetCount x (string key, string md5, int32 offset).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

struct BuildInList {
  struct Packed {
    std::string name;
    std::string md5;
    int32_t offset = 0;
  };
  std::string containerFile;
  std::string reviewConfigName;
  std::vector<Packed> md5List;
  std::vector<Packed> offsetList;

  // Throws TableError on truncated or inconsistent bytes.
  static BuildInList Parse(std::string_view bytes);
  std::string Write() const;
};

}  // namespace harbor
