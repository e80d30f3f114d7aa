// The progress display: the wizard turned into a status line and a bar while the uninstall runs.
#pragma once
#include <cstdint>

struct ProgressState {
    int32_t progressMode;  // set when the uninstall starts; the wizard then paints the bar
    int32_t done;          // records the counted phases have reached
    int32_t total;         // records of the counted lists, at least 1
};
extern ProgressState progressState;  // written by the driver, read by the display

// BeginProgress - the wizard's progress page: message 45 with the product title, Next and Back
// disabled, the progress frame, the progress-mode flag.
void BeginProgress();

// ShowStatus - shows text in the status line (nullptr: none, only repaints the bar), then pumps
// messages for 10 milliseconds.
void ShowStatus(const char *text);

// WaitWithMessages - pumps messages for the given time.
void WaitWithMessages(uint32_t milliseconds);
