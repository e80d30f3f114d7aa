// The wizard's side picture at every scaling: where it stands and how its pixels are scaled.
#pragma once
#include <cstdint>

// The picture as drawn (bitmap 106) and where it stands in the wizard at 96 pixels per inch.
enum : int32_t {
    SIDE_PICTURE_X = 12,
    SIDE_PICTURE_Y = 12,
    SIDE_PICTURE_WIDTH = 122,
    SIDE_PICTURE_HEIGHT = 262,
    SIDE_PICTURE_GAP = 4,  // the least room between the picture and the list or the separator
    DESIGN_DPI = 96,
};

struct PictureRect {
    int32_t x, y, width, height;
};

// ScaledLength - a length of the 96-dpi design at dpi pixels per inch, rounded to the nearest pixel.
int32_t ScaledLength(int32_t length, int32_t dpi);

// SidePictureRectOf - where the side picture stands at dpi: the designed place and size grown with
// the scaling, as the dialog grows with its font, then made smaller, in its own proportions, where
// the dialog leaves less room (its right edge at most roomRight, its bottom at most roomBottom, in
// the dialog's client pixels). At 96 dpi with room enough it is the designed 12, 12, 122 x 262.
PictureRect SidePictureRectOf(int32_t dpi, int32_t roomRight, int32_t roomBottom);

// ScalePixelsSmooth - the picture of sourceWidth x sourceHeight pixels (rows top-down, 0x00RRGGBB)
// resampled to targetWidth x targetHeight by weighing the four nearest source pixels of each target
// pixel (bilinear), so that a grown picture stays smooth instead of showing steps. Both sizes at
// least 1; target holds targetWidth x targetHeight pixels.
void ScalePixelsSmooth(const uint32_t *source, int32_t sourceWidth, int32_t sourceHeight, uint32_t *target,
                       int32_t targetWidth, int32_t targetHeight);
