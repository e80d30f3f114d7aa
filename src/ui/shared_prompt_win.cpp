/*
 * Asks in a modal dialog whether a shared file may be deleted. AskRemoveSharedFile loads the
 * question and advice texts, joins them with the path, and hands the result to the dialog through
 * lParam. On WM_INITDIALOG, SharedDlg widens, labels and centres the dialog. It ends the dialog
 * with the id of the answer button pressed, or of Esc or Close, and that id becomes the return
 * value.
 */
#include "ui/shared_prompt.h"

#include "base/messages.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "ui/dialog_ids.h"
#include "ui/prompt_text.h"
#include "ui/widen.h"

namespace {

void SetMessageText(HWND dialog, int id, int messageId) {
    char text[TEXT_SIZE];
    LoadMessageText(runState.instance, messageId, text, sizeof text);
    SetDlgItemTextA(dialog, id, text);
}

// Widening moves the dialog, so centring comes last. The button labels come from the message
// lookup and overwrite the template's texts.
BOOL InitSharedPrompt(HWND dialog, const char *prompt) {
    WidenDialog(dialog);
    SetDlgItemTextA(dialog, IDC_DESCRIPTION, prompt ? prompt : "");
    char caption[TEXT_SIZE];
    LoadMessageText(runState.instance, MSG_SHARED_FILE_CAPTION, caption, sizeof caption);
    SetWindowTextA(dialog, caption);
    SetMessageText(dialog, IDC_SHARED_YES, MSG_YES);
    SetMessageText(dialog, IDC_SHARED_NO, MSG_NO);
    SetMessageText(dialog, IDC_NEXT, MSG_NO_TO_ALL);
    CentreOnScreen(dialog);
    // Returning TRUE lets the dialog manager give the keyboard focus to the control it picks.
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK SharedDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return InitSharedPrompt(dialog, reinterpret_cast<const char *>(lParam));
    case WM_COMMAND:
        // The whole wParam is the answer: only the buttons' clicks and Esc or Close (2) end it.
        switch (wParam) {
        case SHARED_ANSWER_NO_TO_ALL:
        case SHARED_ANSWER_CLOSED:
        case SHARED_ANSWER_YES:
        case SHARED_ANSWER_NO:
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            break;
        default:
            break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

int32_t AskRemoveSharedFile(const char *path) {
    char question[TEXT_SIZE];
    char advice[TEXT_SIZE];
    char prompt[LONG_TEXT_SIZE];
    LoadMessageText(runState.instance, MSG_SHARED_FILE_QUESTION, question, sizeof question);
    LoadMessageText(runState.instance, MSG_SHARED_FILE_ADVICE, advice, sizeof advice);
    ComposeSharedPrompt(prompt, sizeof prompt, question, advice, path);
    // The prompt buffer stays valid for the whole dialog, because the modal call returns only
    // after the dialog is gone.
    INT_PTR answer = DialogBoxParamA(runState.instance, MAKEINTRESOURCEA(DLG_SHARED_FILE), runState.mainWindow,
                                     SharedDlg, reinterpret_cast<LPARAM>(prompt));
    // The progress display keeps the keyboard, so that its Cancel is at hand again.
    if (runState.wizardWindow) SetFocus(runState.wizardWindow);
    // A prompt that could not be shown (-1) answers nothing: the file stays.
    return answer == -1 ? SHARED_ANSWER_CLOSED : static_cast<int32_t>(answer);
}
