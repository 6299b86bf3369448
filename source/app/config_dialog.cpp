/*
 * Offers the display modes in a dialog and copies the answer into the settings. RunConfiguration
 * builds the mode list once, since it both fills the dialog and supplies the refresh rate
 * afterwards.
 */
#include "app/config_dialog.h"

bool RunConfiguration(DemoSettings& settings) {
    const platform::DisplayOutput output = platform::QueryDisplayOutput();
    const ModeList modes = BuildModeList(output.modes, output.desktop);
    const platform::ConfigDialogAnswer answer = platform::RunConfigDialog(DialogContent(modes, settings));
    ApplyDialogAnswer(modes, answer, settings);
    return answer.result != platform::DialogResult::Die;
}

platform::ConfigDialogContent DialogContent(const ModeList& modes, const DemoSettings& settings) {
    platform::ConfigDialogContent content;
    content.modeEntries = modes.entries;
    content.selectedEntry = modes.entries.empty() ? -1 : modes.selected;
    content.fullscreen = settings.fullscreen;
    content.vsync = settings.vsync;
    return content;
}

void ApplyDialogAnswer(const ModeList& modes, const platform::ConfigDialogAnswer& answer,
                       DemoSettings& settings) {
    if (answer.result == platform::DialogResult::Failed) {
        return;
    }
    // Applies to every result except Failed, Die included. The fraction is replaced only when both
    // halves are known.
    if (modes.refreshNumerator && modes.refreshDenominator) {
        settings.refreshNumerator = *modes.refreshNumerator;
        settings.refreshDenominator = *modes.refreshDenominator;
    }
    if (answer.result != platform::DialogResult::Demo) {
        return;
    }
    // Without a selected entry the width and height stay as they were, while fullscreen and vsync
    // are still taken.
    if (answer.selectedEntry) {
        const ParsedModeEntry size = ParseModeEntry(*answer.selectedEntry);
        settings.width = size.width;
        settings.height = size.height;
    }
    settings.fullscreen = answer.fullscreen;
    settings.vsync = answer.vsync;
}
