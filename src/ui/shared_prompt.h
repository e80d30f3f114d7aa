// The shared-file prompt: asks whether a shared file whose use count ran out may be deleted.
#pragma once
#include <windows.h>

#include <cstdint>

// The prompt's answers: the id of the button pressed, or 2 for Esc and the system menu's Close.
enum : int32_t {
    SHARED_ANSWER_NO_TO_ALL = 1,  // the default button: Enter
    SHARED_ANSWER_CLOSED = 2,     // Esc or Close; counts as No
    SHARED_ANSWER_YES = 1005,
    SHARED_ANSWER_NO = 1006,
};

// SharedDlg - the prompt's dialog procedure; lParam of WM_INITDIALOG is the prompt text.
INT_PTR CALLBACK SharedDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// AskRemoveSharedFile - shows the prompt for path, modal and owned by the background window, and
// returns the answer; the keyboard focus then goes back to the wizard.
int32_t AskRemoveSharedFile(const char *path);
