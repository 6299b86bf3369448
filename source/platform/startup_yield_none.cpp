#include "platform/startup_yield.h"

namespace platform {

// The desktop's start-up runs straight through: the dialog is gone and the window shows nothing
// until the first frame.
void YieldDuringStartUp() {}

} // namespace platform
