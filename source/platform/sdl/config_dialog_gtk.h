#pragma once

#include "platform/config_dialog.h"

namespace platform {

// The GTK dialog itself, in the calling process (RunConfigDialog runs it in a child process).
ConfigDialogAnswer RunConfigDialogInThisProcess(const ConfigDialogContent& content);

} // namespace platform
