#include "dmRoderad.h"
