#pragma once
// The number form of the start-up texts. Any thread; pure function.

#include <string>

namespace harbor {

// A single-precision number as the scripts' runtime prints it ("1.5", "1024", "0.24414062"):
// the fewest digits that read back to the same float, "." as the decimal point in every locale.
std::string NumberText(float value);

}  // namespace harbor
