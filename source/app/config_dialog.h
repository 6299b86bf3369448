#pragma once

#include "app/demo_settings.h"
#include "app/mode_list.h"
#include "platform/config_dialog.h"

// Shows the configuration dialog with the primary output's modes and writes the choices into
// `settings`. False when the user chose "Die" (or closed the dialog): the process then ends at once.
// A dialog that cannot be shown leaves the settings as they were and lets the demo go on.
bool RunConfiguration(DemoSettings& settings);

// What the dialog opens with: the mode list and the boxes ticked as `settings` say.
platform::ConfigDialogContent DialogContent(const ModeList& modes, const DemoSettings& settings);

// Writes the dialog's outcome into `settings`: once the dialog was shown, the desktop match's
// refresh rate; with "Demo", the selected entry's size (when an entry is selected) and the boxes.
void ApplyDialogAnswer(const ModeList& modes, const platform::ConfigDialogAnswer& answer,
                       DemoSettings& settings);
