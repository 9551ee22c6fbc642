#pragma once
// Whole numbers written straight into a text, for texts written often (time
// stamps, log lines).
#include <string>

namespace rtl {

// Appends the number with at least `digits` digits (zeros in front, after the
// minus sign of a negative one).
void AppendDigits(std::string& out, long long value, int digits);

}  // namespace rtl
