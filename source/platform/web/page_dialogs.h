#pragma once

// The in-page forms of page_dialogs.js and the wait for their answer.
extern "C" {
// Shows the configuration dialog; see page_dialogs.js for the answer's layout. 0 without a page.
int web_config_dialog_show(const char* const* entries, int count, int selected, int fullscreen, int vsync,
                           int* answer);
// Shows a message box (and writes it to the browser's console). 0 without a page.
int web_message_box_show(const char* text, const char* caption);
}

namespace platform::web {

// Returns once the form on the page has been answered; the browser runs meanwhile.
void WaitForPageDialog();

} // namespace platform::web
