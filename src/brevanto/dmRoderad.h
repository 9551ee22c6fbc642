#pragma once
// TRoderad: the order business object the windows and dialogs create; it is
// TBaseRoderad as it is.
#include "dmBaseRoderad.h"

namespace brevanto {

class TRoderad : public TBaseRoderad {
public:
    using TBaseRoderad::TBaseRoderad;
};

}  // namespace brevanto
