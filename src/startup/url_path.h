#pragma once
// The one encoder for names appended to an address (file keys such as "language/name", a user
// name in a query): each byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) becomes %XX,
// '/' is kept so the segments stay as published. Templates, prefixes and suffixes are never
// passed through it. Any thread; pure function.

#include <string>
#include <string_view>

namespace harbor {

std::string EncodeUrlPath(std::string_view name);

}  // namespace harbor
