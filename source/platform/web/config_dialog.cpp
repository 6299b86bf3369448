/*
 * Shows the configuration dialog on the web page and turns the four numbers it leaves into a
 * ConfigDialogAnswer. The fields are read only after WaitForPageDialog returns.
 */
#include "platform/config_dialog.h"

#include "platform/web/page_dialogs.h"

#include <array>
#include <cstddef>
#include <vector>

namespace platform {

ConfigDialogAnswer RunConfigDialog(const ConfigDialogContent& content) {
    std::vector<const char*> entries;
    entries.reserve(content.modeEntries.size());
    for (const std::string& entry : content.modeEntries) {
        // The pointers borrow from content, which must stay unchanged while the page may read
        // them.
        entries.push_back(entry.c_str());
    }
    // "Demo" or "Die", the selected entry, "Fullscreen", "Vertical Sync".
    std::array<int, 4> fields{};
    ConfigDialogAnswer answer;
    if (web_config_dialog_show(entries.data(), static_cast<int>(entries.size()), content.selectedEntry,
                               content.fullscreen ? 1 : 0, content.vsync ? 1 : 0, fields.data()) == 0) {
        return answer; // no page to show it on
    }
    web::WaitForPageDialog();
    // Anything but 0 means Die, and the other three fields are then ignored.
    if (fields[0] != 0) {
        answer.result = DialogResult::Die;
        return answer;
    }
    answer.result = DialogResult::Demo;
    const int selected = fields[1];
    // An index outside the list, such as -1, leaves selectedEntry as constructed.
    if (selected >= 0 && static_cast<std::size_t>(selected) < content.modeEntries.size()) {
        answer.selectedEntry = content.modeEntries[static_cast<std::size_t>(selected)];
    }
    answer.fullscreen = fields[2] != 0;
    answer.vsync = fields[3] != 0;
    return answer;
}

} // namespace platform
