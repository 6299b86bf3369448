#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the configuration dialog shows when it opens.
struct ConfigDialogContent {
    // The "Resolution:" list, top to bottom.
    std::vector<std::string> modeEntries;
    // The entry selected at first; outside the list, none.
    int selectedEntry = -1;
    bool fullscreen = true;
    bool vsync = true;
};

// How the dialog ended: "Demo", "Die" (also Escape and closing the dialog), or it could not be shown.
enum class DialogResult { Demo, Die, Failed };

// The user's answer. The list text and the boxes are read only when "Demo" ends the dialog.
struct ConfigDialogAnswer {
    DialogResult result = DialogResult::Failed;
    // The text of the selected list entry; none when nothing is selected.
    std::optional<std::string> selectedEntry;
    bool fullscreen = false;
    bool vsync = false;
};

// Shows the modal "Configuration" dialog centred on the screen and waits for the user: the
// "Resolution:" list, the "Fullscreen" and "Vertical Sync" boxes, the buttons "Demo" (the default,
// also Return) and "Die". The dialog is gone from the screen when this returns.
ConfigDialogAnswer RunConfigDialog(const ConfigDialogContent& content);

} // namespace platform
