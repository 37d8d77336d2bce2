/*
 * Formats a float by handing it to the debug log's formatter.
 */
#include "startup/number_text.h"

#include "core/debuger.h"

namespace harbor {

std::string NumberText(float value) {
  std::string out;
  debuger_detail::append(out, value);
  return out;
}

}  // namespace harbor
