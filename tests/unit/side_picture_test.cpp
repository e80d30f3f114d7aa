// The wizard's side picture at every scaling: its place and size, and the smooth growing of its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/side_picture.h"

namespace {

constexpr int32_t ROOMY = 10000;  // more room than any picture takes

TEST(SidePicture, PlaceGrowsWithTheScalingAndKeepsWithinItsRoom) {
    struct Case {
        const char *context;
        int32_t dpi, roomRight, roomBottom;
        PictureRect expected;
    };
    const Case cases[] = {
        {"96 dpi: as drawn", 96, ROOMY, ROOMY, {12, 12, 122, 262}},
        {"96 dpi, exactly the room it needs", 96, 134, 274, {12, 12, 122, 262}},
        {"120 dpi: a quarter larger, rounded", 120, ROOMY, ROOMY, {15, 15, 153, 328}},
        {"144 dpi: half as large again", 144, ROOMY, ROOMY, {18, 18, 183, 393}},
        {"192 dpi: twice the size", 192, ROOMY, ROOMY, {24, 24, 244, 524}},
        {"no dpi known: as drawn", 0, ROOMY, ROOMY, {12, 12, 122, 262}},
        {"144 dpi, narrow room: width to the room, height in proportion", 144, 150, ROOMY, {18, 18, 132, 283}},
        {"144 dpi, low room: height to the room, width in proportion", 144, ROOMY, 311, {18, 18, 136, 293}},
        {"96 dpi, both tight: the tighter side decides", 96, 73, 143, {12, 12, 61, 131}},
        {"no room at all: one pixel", 96, 0, 0, {12, 12, 1, 1}},
    };
    for (const Case &c : cases) {
        PictureRect got = SidePictureRectOf(c.dpi, c.roomRight, c.roomBottom);
        EXPECT_EQ(got.x, c.expected.x) << c.context;
        EXPECT_EQ(got.y, c.expected.y) << c.context;
        EXPECT_EQ(got.width, c.expected.width) << c.context;
        EXPECT_EQ(got.height, c.expected.height) << c.context;
        EXPECT_LE(got.x + got.width, c.roomRight > got.x ? c.roomRight : got.x + 1) << c.context;
    }
}

TEST(SidePicture, ScaledLengthRoundsToTheNearestPixel) {
    const struct {
        int32_t length, dpi, expected;
    } cases[] = {{122, 96, 122}, {122, 120, 153}, {262, 120, 328}, {12, 144, 18}, {1, 144, 2}, {1, 120, 1}, {262, 192, 524}};
    for (const auto &c : cases)
        EXPECT_EQ(ScaledLength(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi << " dpi";
}

std::vector<uint32_t> Scale(const std::vector<uint32_t> &source, int32_t width, int32_t height, int32_t targetWidth,
                            int32_t targetHeight) {
    // A sentinel beyond the target's end catches a write past it.
    std::vector<uint32_t> target(size_t(targetWidth) * targetHeight + 1, 0xBDBDBDBD);
    ScalePixelsSmooth(source.data(), width, height, target.data(), targetWidth, targetHeight);
    EXPECT_EQ(target.back(), 0xBDBDBDBDu) << "written past the target";
    target.pop_back();
    return target;
}

TEST(SidePicture, SameSizeCopiesThePixels) {
    std::vector<uint32_t> source = {0x000080, 0x008080, 0xFFFF00, 0xC0C0C0, 0x000000, 0xFFFFFF};
    EXPECT_EQ(Scale(source, 3, 2, 3, 2), source);
}

TEST(SidePicture, OneColourStaysOneColour) {
    std::vector<uint32_t> source(4 * 3, 0x008080);
    for (uint32_t pixel : Scale(source, 4, 3, 7, 5)) ASSERT_EQ(pixel, 0x008080u);
}

TEST(SidePicture, GrownEdgeBlendsInsteadOfStepping) {
    // Black beside white, grown to eight pixels: the ends keep their colours, and in between the
    // grey rises step by step: a smooth edge, not four black pixels and four white ones.
    std::vector<uint32_t> row = Scale({0x000000, 0xFFFFFF}, 2, 1, 8, 1);
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row.front(), 0x000000u);
    EXPECT_EQ(row.back(), 0xFFFFFFu);
    int greys = 0;
    for (size_t i = 1; i < row.size(); i++) {
        uint32_t before = row[i - 1] & 0xFF, now = row[i] & 0xFF;
        EXPECT_GE(now, before) << "pixel " << i;
        EXPECT_EQ(row[i] >> 8 & 0xFF, now) << "pixel " << i << " is grey";
        EXPECT_EQ(row[i] >> 16 & 0xFF, now) << "pixel " << i << " is grey";
        if (now != 0 && now != 0xFF) greys++;
    }
    EXPECT_GE(greys, 3) << "pixels between black and white";
}

TEST(SidePicture, ChannelsBlendEachOnItsOwn) {
    // Red over blue, grown to four rows: the middle rows hold parts of both, no channel leaking
    // into another.
    std::vector<uint32_t> column = Scale({0xFF0000, 0x0000FF}, 1, 2, 1, 4);
    ASSERT_EQ(column.size(), 4u);
    EXPECT_EQ(column[0], 0xFF0000u);
    EXPECT_EQ(column[3], 0x0000FFu);
    for (uint32_t pixel : column) {
        EXPECT_EQ((pixel >> 8) & 0xFF, 0u) << std::hex << pixel;
        EXPECT_EQ(((pixel >> 16) & 0xFF) + (pixel & 0xFF), 0xFFu) << std::hex << pixel;
    }
}

}  // namespace
