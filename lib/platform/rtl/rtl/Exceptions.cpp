#include "rtl/Exceptions.h"

namespace rtl {

void Abort() { throw EAbort(); }

}  // namespace rtl
