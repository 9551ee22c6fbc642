#pragma once
// The running program's file name (rtl::ProgramFileName) as a shared text.
#include <memory>
#include <string>

namespace rtl {

// The same name as ProgramFileName, shared and never changed afterwards: a
// later change of the name makes a new one. For callers that keep the name
// with every entry they make, without a copy each time.
std::shared_ptr<const std::string> SharedProgramFileName();

}  // namespace rtl
