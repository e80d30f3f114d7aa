// The progress bar's geometry and the status line, as pure functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/progress.h"

namespace {

// One row of the geometry table: the rectangle and the two counts go in, and step, filled and
// blockCount are what BarGeometryOf must return.
struct GeometryCase {
    const char *context;
    int32_t left, top, right, bottom;  // the bar's inner rectangle
    int32_t done, total;
    int32_t step, filled, blockCount;
};

}  // namespace

TEST(ProgressBar, Geometry) {
    // The expected values follow one pattern: step is two thirds of the height rounded down (20
    // gives 13, 19 gives 12, 4 gives 2, 1 gives 0), filled is the width times done over total
    // rounded down (300 × 49000 / 49152 gives 299), and blockCount is filled over step rounded up
    // (150 / 13 gives 12, 26 / 13 gives 2).
    const GeometryCase cases[] = {
        {"20 high: step 13", 10, 100, 310, 120, 1, 2, 13, 150, 12},
        {"nothing counted: total 1, empty", 10, 100, 310, 120, 0, 1, 13, 0, 0},
        {"all done fills the width", 10, 100, 310, 120, 7, 7, 13, 300, 24},
        {"one of three", 0, 0, 90, 20, 1, 3, 13, 30, 3},
        {"filled below one step still shows a block", 0, 0, 300, 20, 1, 100, 13, 3, 1},
        {"exact multiple of step", 0, 0, 26, 20, 1, 1, 13, 26, 2},
        {"19 high rounds down", 0, 0, 100, 19, 1, 1, 12, 100, 9},
        {"1 high: step 0 draws nothing", 0, 0, 100, 1, 1, 1, 0, 0, 0},
        {"flat bar", 0, 5, 100, 5, 1, 1, 0, 0, 0},
        {"total 0 guarded", 0, 0, 100, 20, 0, 0, 13, 0, 0},
        {"done past total stands at total", 0, 0, 100, 20, 9, 4, 13, 100, 8},
        {"negative done stands at 0", 0, 0, 100, 20, -3, 4, 13, 0, 0},
        {"large counts do not overflow", 0, 0, 300, 20, 49000, 49152, 13, 299, 23},
    };
    for (const GeometryCase &c : cases) {
        BarGeometry bar = BarGeometryOf(c.left, c.top, c.right, c.bottom, c.done, c.total);
        EXPECT_EQ(bar.step, c.step) << c.context;
        EXPECT_EQ(bar.filled, c.filled) << c.context;
        EXPECT_EQ(bar.blockCount, c.blockCount) << c.context;
    }
}

TEST(ProgressBar, BlocksAreStepMinusThreeWideWithThreePixelGaps) {
    // The 20-pixel bar: blocks 10 wide, 3 apart.
    BarGeometry bar = BarGeometryOf(10, 100, 310, 120, 1, 2);
    const struct {
        int32_t index, left, right;
    } blocks[] = {{0, 10, 20}, {1, 23, 33}, {2, 36, 46}, {11, 153, 163}};
    for (const auto &b : blocks) {
        int32_t left = -1, right = -1;
        // Each block starts step pixels after the one before and is step minus 3 wide: block 11
        // starts at 10 + 11 × 13 = 153 and ends at 163.
        BarBlockEdges(bar, 10, 310, b.index, &left, &right);
        EXPECT_EQ(left, b.left) << "block " << b.index;
        EXPECT_EQ(right, b.right) << "block " << b.index;
    }
    // The last block reaches past the filled width (10 + 150) but not past the bar.
    int32_t left = -1, right = -1;
    // Block 11, the twelfth, ends at 163 while the filled width ends at 160: blocks stay whole
    // instead of being cut at the filled edge.
    BarBlockEdges(bar, 10, 310, bar.blockCount - 1, &left, &right);
    EXPECT_GT(right, 10 + bar.filled);

    BarGeometry full = BarGeometryOf(0, 0, 100, 20, 5, 5);
    // Five of five fills 100 pixels in 8 blocks; the last starts at 7 × 13 = 91 and would end at
    // 101, one past the bar's right edge.
    BarBlockEdges(full, 0, 100, full.blockCount - 1, &left, &right);
    EXPECT_EQ(left, 91);
    EXPECT_EQ(right, 100) << "kept inside the bar instead of 101";
}

TEST(ProgressBar, BlocksOfATinyBarHaveNoWidth) {
    BarGeometry bar = BarGeometryOf(0, 0, 40, 4, 1, 1);  // step 2: a gap wider than the step
    ASSERT_EQ(bar.step, 2);
    ASSERT_EQ(bar.blockCount, 20);
    int32_t left = -1, right = -1;
    // Block 3 starts at 3 × 2 = 6, and its right edge of 6 + 2 − 3 = 5 lies left of it.
    BarBlockEdges(bar, 0, 40, 3, &left, &right);
    EXPECT_EQ(left, 6);
    EXPECT_LE(right, left) << "nothing to fill";
}

TEST(ProgressBar, StatusLineStandsTwoLinesDown) {
    char line[32];
    memset(line, 0xbd, sizeof line);
    FormatStatusLine(line, sizeof line, "Removing File:\r\nC:\\A.DLL");
    EXPECT_STREQ(line, "\r\n\r\nRemoving File:\r\nC:\\A.DLL");

    // A status longer than the line is cut, and nothing is written past the buffer.
    char small[16 + 4];
    memset(small, 0xbd, sizeof small);
    // Only 16 of the 20 bytes are offered: the 4-byte prefix and 11 status characters take 15, the
    // terminator the sixteenth, and the 4 bytes after keep their 0xbd fill.
    FormatStatusLine(small, 16, "Removing Directory:\r\nC:\\LONG\\PATH");
    EXPECT_EQ(std::string(small), std::string("\r\n\r\nRemoving Di"));
    for (size_t i = 16; i < sizeof small; i++)
        EXPECT_EQ(static_cast<unsigned char>(small[i]), 0xbd) << "byte " << i << " past the buffer";
}
