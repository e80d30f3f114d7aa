#include "ui/progress.h"
#include "ui/progress_paint.h"

#include "base/messages.h"
#include "base/pump.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "log/model.h"
#include "ui/dialog_ids.h"
#include "ui/pages.h"

namespace {

// The frame control as the 3-D control library draws it: a hollow frame, so that the blocks the
// dialog paints inside it stay visible (a filled rectangle would paint over them).
void ShowProgressFrame(HWND wizard) {
    HWND frame = GetDlgItem(wizard, IDC_PROGRESS_FRAME);
    LONG_PTR style = GetWindowLongPtrA(frame, GWL_STYLE);
    SetWindowLongPtrA(frame, GWL_STYLE, (style & ~LONG_PTR{SS_TYPEMASK}) | SS_BLACKFRAME);
    ShowWindow(frame, SW_SHOW);
}

// The frame control's rectangle in the wizard's client coordinates.
RECT FrameRectangle(HWND wizard) {
    RECT frame{};
    GetWindowRect(GetDlgItem(wizard, IDC_PROGRESS_FRAME), &frame);
    MapWindowPoints(nullptr, wizard, reinterpret_cast<POINT *>(&frame), 2);
    return frame;
}

bool WaitIsPending() { return runState.waitPending != 0; }

}  // namespace

void BeginProgress() {
    HWND wizard = runState.wizardWindow;
    if (wizard) {
        char pattern[LONG_TEXT_SIZE];
        char text[LONG_TEXT_SIZE];
        LoadMessageText(runState.instance, MSG_PROGRESS_TEXT, pattern, sizeof pattern);
        ExpandTitle(text, sizeof text, pattern, logHeader.productTitle ? logHeader.productTitle : "");
        SetDlgItemTextA(wizard, IDC_DESCRIPTION, text);
        EnableWindow(GetDlgItem(wizard, IDC_NEXT), FALSE);
        EnableWindow(GetDlgItem(wizard, IDC_BACK), FALSE);
        if (runState.ctl3dRegistered) ShowProgressFrame(wizard);
    }
    progressState.progressMode = 1;
}

void ShowStatus(const char *text) {
    HWND wizard = runState.wizardWindow;
    if (wizard) {
        if (text) {
            char line[LONG_TEXT_SIZE];
            FormatStatusLine(line, sizeof line, text);
            SetDlgItemTextA(wizard, IDC_SECOND_TEXT, line);
        }
        RECT frame = FrameRectangle(wizard);
        InvalidateRect(wizard, &frame, FALSE);  // only the bar, without erasing: no flicker
    }
    if (runState.statusPause) {
        WaitWithMessages(runState.statusPause);
        return;
    }
    // Without a pause the lines may follow each other every few microseconds, and a look at the
    // message queue can cost more than deleting a file: the display is repainted at once, and the
    // waiting messages (a click on Cancel among them) are taken at most every UNPAUSED_DISPATCH_MS.
    if (wizard) UpdateWindow(wizard);
    DWORD now = GetTickCount();
    if (progressState.dispatched && now - progressState.lastDispatch < UNPAUSED_DISPATCH_MS) return;
    progressState.dispatched = 1;
    progressState.lastDispatch = now;
    WaitWithMessages(0);  // only what is waiting, no timer
}

void WaitWithMessages(uint32_t milliseconds) {
    if (milliseconds) {
        runState.waitPending = 1;
        // Only the window's timer ends the wait: without the window or its timer (a timer of no
        // window posts WM_TIMER to no procedure) it would never end.
        if (!runState.mainWindow || !SetTimer(runState.mainWindow, WAIT_TIMER_ID, milliseconds, nullptr))
            runState.waitPending = 0;
    } else {
        runState.waitPending = 0;
    }
    if (runState.waitPending) {
        // The timer wakes the wait as designed, but may fire late; the measured time ends it too.
        PumpMessagesFor(WaitIsPending, nullptr, milliseconds);
    } else {
        DispatchWaitingMessages(nullptr);
    }
    runState.waitPending = 0;  // over, whether the timer or the measured time ended it
    if (milliseconds) KillTimer(runState.mainWindow, WAIT_TIMER_ID);
}

void PaintProgress(HDC dc, const RECT &bar, int32_t done, int32_t total, bool frameDrawn) {
    BarGeometry geometry = BarGeometryOf(bar.left, bar.top, bar.right, bar.bottom, done, total);
    COLORREF previous = SetBkColor(dc, PROGRESS_BLOCK_COLOUR);
    for (int32_t i = 0; i < geometry.blockCount; i++) {
        RECT block{0, bar.top + 1, 0, bar.bottom - 1};
        int32_t left = 0;
        int32_t right = 0;
        BarBlockEdges(geometry, bar.left, bar.right, i, &left, &right);
        block.left = left;
        block.right = right;
        if (block.right > block.left)  // a bar too low for a gap leaves its blocks empty
            ExtTextOutA(dc, block.left, block.top, ETO_OPAQUE | ETO_CLIPPED, &block, "", 0, nullptr);
    }
    SetBkColor(dc, previous);
    if (frameDrawn) return;
    RECT outline{bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &outline, black);
    DeleteObject(black);
}
