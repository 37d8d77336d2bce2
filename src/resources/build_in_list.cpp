#include "resources/build_in_list.h"

#include "resources/table_reader.h"

namespace harbor {

BuildInList BuildInList::Parse(std::string_view bytes) {
  TableReader r(bytes);
  BuildInList list;
  list.containerFile = r.readString();
  list.reviewConfigName = r.readString();
  int32_t n = r.readCount(4);
  list.md5List.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    Packed p;
    p.name = r.readString();
    p.md5 = r.readString();
    list.md5List.push_back(std::move(p));
  }
  n = r.readCount(8);
  list.offsetList.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    Packed p;
    p.name = r.readString();
    p.md5 = r.readString();
    p.offset = r.readInt();
    if (p.offset < 0) throw TableError("negative offset of '" + p.name + "'");
    list.offsetList.push_back(std::move(p));
  }
  return list;
}

std::string BuildInList::Write() const {
  TableWriter w;
  w.writeString(containerFile).writeString(reviewConfigName);
  w.writeInt(static_cast<int32_t>(md5List.size()));
  for (const Packed& p : md5List) w.writeString(p.name).writeString(p.md5);
  w.writeInt(static_cast<int32_t>(offsetList.size()));
  for (const Packed& p : offsetList) w.writeString(p.name).writeString(p.md5).writeInt(p.offset);
  return w.take();
}

}  // namespace harbor
