#include "ui/side_picture.h"

namespace {

constexpr int32_t WEIGHT_ONE = 256;  // the weight of a whole source pixel, in fixed point

// The picture shrunk, in its own proportions, to at most limit along the side that has length.
void FitSide(int32_t limit, int32_t *length, int32_t *other) {
    if (*length <= limit) return;
    int32_t kept = limit > 1 ? limit : 1;
    *other = static_cast<int32_t>(static_cast<int64_t>(*other) * kept / *length);
    if (*other < 1) *other = 1;
    *length = kept;
}

// Where target pixel i of count falls among source pixels of sourceCount: the left source pixel
// and the weight of the right one, centres matched so that the picture neither shifts nor shrinks.
void SourcePosition(int32_t i, int32_t count, int32_t sourceCount, int32_t *first, int32_t *weight) {
    int64_t at = (static_cast<int64_t>(2 * i + 1) * sourceCount * WEIGHT_ONE) / (2 * count) - WEIGHT_ONE / 2;
    if (at < 0) at = 0;
    int64_t last = static_cast<int64_t>(sourceCount - 1) * WEIGHT_ONE;
    if (at > last) at = last;
    *first = static_cast<int32_t>(at / WEIGHT_ONE);
    *weight = static_cast<int32_t>(at % WEIGHT_ONE);
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The four pixels weighed: wx toward the right column, wy toward the lower row.
uint32_t Blend(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight, int32_t wx, int32_t wy) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t top = Channel(topLeft, shift) * (WEIGHT_ONE - wx) + Channel(topRight, shift) * wx;
        uint32_t bottom = Channel(bottomLeft, shift) * (WEIGHT_ONE - wx) + Channel(bottomRight, shift) * wx;
        uint32_t value = (top * (WEIGHT_ONE - wy) + bottom * wy + WEIGHT_ONE * WEIGHT_ONE / 2) / (WEIGHT_ONE * WEIGHT_ONE);
        result |= value << shift;
    }
    return result;
}

}  // namespace

int32_t ScaledLength(int32_t length, int32_t dpi) {
    return static_cast<int32_t>((static_cast<int64_t>(length) * dpi + DESIGN_DPI / 2) / DESIGN_DPI);
}

PictureRect SidePictureRectOf(int32_t dpi, int32_t roomRight, int32_t roomBottom) {
    if (dpi <= 0) dpi = DESIGN_DPI;
    PictureRect rect{ScaledLength(SIDE_PICTURE_X, dpi), ScaledLength(SIDE_PICTURE_Y, dpi),
                     ScaledLength(SIDE_PICTURE_WIDTH, dpi), ScaledLength(SIDE_PICTURE_HEIGHT, dpi)};
    FitSide(roomRight - rect.x, &rect.width, &rect.height);
    FitSide(roomBottom - rect.y, &rect.height, &rect.width);
    return rect;
}

void ScalePixelsSmooth(const uint32_t *source, int32_t sourceWidth, int32_t sourceHeight, uint32_t *target,
                       int32_t targetWidth, int32_t targetHeight) {
    for (int32_t y = 0; y < targetHeight; y++) {
        int32_t row = 0;
        int32_t wy = 0;
        SourcePosition(y, targetHeight, sourceHeight, &row, &wy);
        const uint32_t *upper = source + static_cast<int64_t>(row) * sourceWidth;
        const uint32_t *lower = row + 1 < sourceHeight ? upper + sourceWidth : upper;
        for (int32_t x = 0; x < targetWidth; x++) {
            int32_t column = 0;
            int32_t wx = 0;
            SourcePosition(x, targetWidth, sourceWidth, &column, &wx);
            int32_t right = column + 1 < sourceWidth ? column + 1 : column;
            target[static_cast<int64_t>(y) * targetWidth + x] =
                Blend(upper[column], upper[right], lower[column], lower[right], wx, wy);
        }
    }
}
