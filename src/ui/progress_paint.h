// The progress branch of the wizard's painting.
#pragma once
#include <windows.h>

#include <cstdint>

constexpr COLORREF PROGRESS_BLOCK_COLOUR = 0x7F0000;  // dark blue: red 0, green 0, blue 127

// PaintProgress - the blocks for done of total records inside bar (the frame's inner rectangle),
// and a black frame around it when the 3-D control library does not draw the frame control.
void PaintProgress(HDC dc, const RECT &bar, int32_t done, int32_t total, bool frameDrawn);
