#pragma once
// The one formatter for texts with numbered placeholders ("{0}", "{1}", ...) that start-up
// shows or fetches. Any thread; pure function.
//
// One pass over the pattern: "{n}" with n a decimal index below args.size() becomes args[n];
// "{{" and "}}" become "{" and "}"; everything else (out-of-range or malformed placeholders,
// format suffixes such as "{0:F1}", stray braces) is copied as it stands. A substituted
// argument is never read again, so braces inside a channel id or a user name cannot change the
// result. Address templates that are formatted twice (first with the channel id, later per
// file with a version) write the later placeholder as "{{0}}". Never throws.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace harbor
