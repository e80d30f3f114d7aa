/*
 * Computes the progress bar's block layout and the status line's text without touching any window;
 * the wizard's painting and status display use these results.
 */
#include "ui/progress.h"

#include "base/text.h"

ProgressState progressState;

BarGeometry BarGeometryOf(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t done, int32_t total) {
    BarGeometry bar{};
    bar.step = (bottom - top) * 2 / 3;
    if (total <= 0 || right <= left || bar.step <= 0) return bar;  // nothing to show, and no endless loop
    if (done < 0) done = 0;
    if (done > total) done = total;
    // 64-bit so that width times done cannot overflow. Example: a bar 300 wide and 30 high with 1
    // of 3 done gives a step of 20, fills 100 pixels, and needs (100 + 19) / 20 = 5 blocks.
    bar.filled = static_cast<int32_t>(int64_t{right - left} * done / total);
    bar.blockCount = (bar.filled + bar.step - 1) / bar.step;
    return bar;
}

void BarBlockEdges(const BarGeometry &bar, int32_t barLeft, int32_t barRight, int32_t index, int32_t *blockLeft,
                   int32_t *blockRight) {
    *blockLeft = barLeft + index * bar.step;
    int32_t right = *blockLeft + bar.step - 3;
    *blockRight = right < barRight ? right : barRight;
}

void FormatStatusLine(char *line, size_t size, const char *status) {
    CopyText(line, size, "\r\n\r\n");
    AppendText(line, size, status);
}
