/*
 * Runs the configuration dialog modally and returns the user's choices. RunConfigDialog keeps a
 * DialogState on its stack and passes its address through DialogBoxParamW to the procedure, which
 * fills the controls from the content at the start and reads them back on OK. The value given to
 * EndDialog comes back as the result and decides what the answer says.
 */
#include "platform/config_dialog.h"

#include "platform/message_box.h"
#include "platform/win32/dialog_resource.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {
namespace {

// What the dialog procedure works with while the dialog runs.
struct DialogState {
    // Borrowed from RunConfigDialog's caller; it stays valid because the modal call ends before
    // that function returns.
    const ConfigDialogContent* content = nullptr;
    ConfigDialogAnswer answer;
};

// Centres the dialog on the desktop window without changing its size or z-order.
void CentreOnDesktop(HWND dialog) {
    RECT box{};
    RECT desktop{};
    GetWindowRect(dialog, &box);
    GetWindowRect(GetDesktopWindow(), &desktop);
    // A 400 pixel wide box on a 1920 pixel wide desktop lands at (1920 - 400) / 2 = 760.
    const int x = ((desktop.right - desktop.left) - (box.right - box.left)) / 2;
    const int y = ((desktop.bottom - desktop.top) - (box.bottom - box.top)) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void FillDialog(HWND dialog, const ConfigDialogContent& content) {
    const HWND list = GetDlgItem(dialog, dialog_resource::kModeList);
    for (const std::string& entry : content.modeEntries) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::Widen(entry).c_str()));
    }
    // An index into the list; one past its end leaves nothing selected, and ReadAnswer then skips
    // the text.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(content.selectedEntry), 0);
    EnableWindow(GetDlgItem(dialog, dialog_resource::kFullscreenBox), TRUE);
    CheckDlgButton(dialog, dialog_resource::kFullscreenBox, content.fullscreen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, dialog_resource::kVsyncBox, content.vsync ? BST_CHECKED : BST_UNCHECKED);
}

void ReadAnswer(HWND dialog, ConfigDialogAnswer& answer) {
    const HWND list = GetDlgItem(dialog, dialog_resource::kModeList);
    const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR) {
        // The list's texts are short ("1920x1080 @ 60.00Hz"); one longer than 256 characters is
        // not one of them and is not read.
        const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
        // The length leaves out the terminating null, so 255 characters still fit the buffer.
        // CB_ERR is negative and fails the first test.
        if (length >= 0 && length < 256) {
            wchar_t text[256] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
            answer.selectedEntry = Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
        }
    }
    answer.fullscreen = IsDlgButtonChecked(dialog, dialog_resource::kFullscreenBox) == BST_CHECKED;
    answer.vsync = IsDlgButtonChecked(dialog, dialog_resource::kVsyncBox) == BST_CHECKED;
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<DialogState*>(lParam);
        // Only WM_INITDIALOG carries the pointer, so it is stored in the dialog for later
        // messages, and before the controls are touched.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        CentreOnDesktop(dialog);
        FillDialog(dialog, *state->content);
        return TRUE;
    }
    case WM_COMMAND: {
        auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // Enter and Escape also arrive as IDOK and IDCANCEL, through the dialog manager.
        if (LOWORD(wParam) == IDOK) {
            // The controls are gone once DialogBoxParamW returns, so their values must be copied
            // out here.
            ReadAnswer(dialog, state->answer);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

ConfigDialogAnswer RunConfigDialog(const ConfigDialogContent& content) {
    DialogState state;
    state.content = &content;
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialog_resource::kDialogId),
                                           nullptr, DialogProcedure, reinterpret_cast<LPARAM>(&state));
    switch (result) {
    case IDOK: state.answer.result = DialogResult::Demo; break;
    // Cancelling never runs ReadAnswer, so the other fields keep their defaults.
    case IDCANCEL: state.answer.result = DialogResult::Die; break;
    default: state.answer = ConfigDialogAnswer{}; break; // the dialog could not be shown
    }
    return state.answer;
}

} // namespace platform
