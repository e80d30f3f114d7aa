// The progress display: the wizard dialog turned into a status line and a bar of blocks while the
// uninstall runs, and the message pumping that keeps the windows alive between its actions.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/platform.h"
#include "base/runstate.h"

// The progress state: written by the uninstall driver, read by the wizard's painting.
struct ProgressState {
    int32_t progressMode;  // set once the uninstall has begun; the wizard then paints the bar
    int32_t done;          // records of the counted lists passed so far, never above total
    int32_t total;         // records of the counted lists, at least 1
    // Without a status pause: whether the status lines have taken the waiting messages yet, and the
    // tick count when they last did.
    int32_t dispatched;
    uint32_t lastDispatch;
};
extern ProgressState progressState;

enum : UINT_PTR { WAIT_TIMER_ID = 8298 };  // the timer of every timed wait, on the background window
// Without a status pause, the status lines take the waiting messages at most this often.
enum : uint32_t { UNPAUSED_DISPATCH_MS = STATUS_PAUSE_DEFAULT_MS };

// The bar's blocks for a bar rectangle and the counters: step pixels from one block's left edge to
// the next, blocks of step - 3 pixels, as many as cover filled pixels (none when step is 0).
struct BarGeometry {
    int32_t step;
    int32_t filled;
    int32_t blockCount;
};

// BarGeometryOf - the blocks of a bar whose inner rectangle runs from left to right and top to
// bottom, with done of total records passed. A total of 0 or less shows an empty bar.
BarGeometry BarGeometryOf(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t done, int32_t total);

// BarBlockEdges - the left and right edge of block index: step - 3 pixels from left + index * step,
// the right edge kept within the bar (barRight), so that the last block never covers the frame.
void BarBlockEdges(const BarGeometry &bar, int32_t barLeft, int32_t barRight, int32_t index, int32_t *blockLeft,
                   int32_t *blockRight);

// FormatStatusLine - the text the status line shows for a status: two line breaks, then the
// status, so that it stands below the bar. Cut to size.
void FormatStatusLine(char *line, size_t size, const char *status);

// BeginProgress - turns the wizard into the progress display: the description says the product is
// being uninstalled, Next and Back are disabled while Cancel stays, the progress frame shows when
// the 3-D control library is registered, and the progress mode is set. Without a wizard (a silent
// run) only the mode is set.
void BeginProgress();

// ShowStatus - shows a status line below the bar (null: keeps the line), repaints the bar, then
// pumps messages for the status pause (10 ms unless the settings file asks otherwise). With a pause
// of 0 it dispatches what is waiting, the repaint and a click on Cancel among it, and goes on at
// once. Without a wizard it only pumps.
void ShowStatus(const char *text);

// WaitWithMessages - dispatches window messages until the given milliseconds have passed, measured,
// or the wait timer of the background window has fired once after them, whichever comes first (0:
// only the messages already waiting). Sleeps while the queue is empty. Without the background
// window it only dispatches what is waiting. Must not nest: the wait flag and the timer are single.
void WaitWithMessages(uint32_t milliseconds);
