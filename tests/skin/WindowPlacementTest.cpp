/*
 * Tests how the skin's 800 x 620 main window is placed on a screen. TitleRow gives the rectangle
 * from the window origin to the far corner of the minimise and close buttons. CentreWindow and
 * FitWindow are both given that row and keep either the whole window or at least that row inside
 * the work area.
 */
#include <gtest/gtest.h>

#include "skin/SkinIndexMap.h"
#include "skin/WindowPlacement.h"

namespace trq::skin {
namespace {

// The shipped skin: an 800 x 620 window whose minimise and close buttons end at (778, 38).
constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 620;
// The title row used by every placement case below, as TitleRow gives it for the shipped button
// areas checked in the first test.
constexpr SkinRect kRow{0, 0, 778, 38};

TEST(TitleRow, ReachesTheFarCornerOfTheMinimiseAndCloseButtons) {
    SkinLayout main(kMainItems);
    main.areas[mainitem::kMinimise] = {734, 18, 20, 20};
    main.areas[mainitem::kClose] = {758, 18, 20, 20};
    // The close button ends at 758 + 20 = 778 and both buttons at 18 + 20 = 38, which gives the
    // far corner of kRow.
    EXPECT_EQ(TitleRow(main), kRow);
    // A skin that puts the buttons lower keeps them in the row all the same.
    main.areas[mainitem::kMinimise] = {10, 90, 20, 20};
    // The moved minimise button now ends lowest at 90 + 20 = 110, while the close button still
    // gives the right edge of 778.
    EXPECT_EQ(TitleRow(main), (SkinRect{0, 0, 778, 110}));
}

TEST(CentreWindow, KeepsTheWindowOrItsTitleRowInsideTheWorkArea) {
    struct Case {
        const char* what;
        SkinRect workArea;
        SkinPoint want;
    };
    for (const Case& c : {
             // Centred: x = (1920 - 800) / 2 = 560 and y = (1050 - 620) / 2 = 215. A work area
             // shorter than 620 puts the top at its top edge. One narrower than 800 puts x at 640
             // - 778 = -138, so the buttons end at the right edge.
             Case{"1080p with a bottom panel: centred", {0, 0, 1920, 1050}, {560, 215}},
             Case{"1024 x 600, no panel: too tall, top at the top", {0, 0, 1024, 600}, {112, 0}},
             Case{"1024 x 600 under a 28 px top panel", {0, 28, 1024, 572}, {112, 28}},
             Case{"800 x 600: exactly as wide", {0, 0, 800, 600}, {0, 0}},
             Case{"1080p at scale 2 (960 x 540 logical)", {0, 0, 960, 540}, {80, 0}},
             Case{"narrower than the window: the buttons at the right edge",
                  {0, 0, 640, 480},
                  {640 - 778, 0}},
             Case{"a second screen right of the first", {1920, 0, 1280, 1024}, {2160, 202}},
             Case{"a screen left of the primary", {-1024, 0, 1024, 600}, {-912, 0}},
             Case{"a screen below the primary", {0, 1080, 1024, 600}, {112, 1080}},
         }) {
        // Work areas with non-zero or negative origins check that the offsets are added, e.g. 1920
        // + (1280 - 800) / 2 = 2160.
        EXPECT_EQ(CentreWindow(kWidth, kHeight, c.workArea, kRow), c.want) << c.what;
    }
}

TEST(FitWindow, MovesTheWindowAsLittleAsNeeded) {
    struct Case {
        const char* what;
        SkinPoint at;
        SkinRect workArea;
        SkinPoint want;
    };
    for (const Case& c : {
             // A window pulled in from the right and bottom ends at 1920 - 800 = 1120 and 1050 -
             // 620 = 430. A window too tall for the area only needs its 38-pixel row inside, so y
             // = 590 becomes 600 - 38 = 562.
             Case{"inside: stays", {100, 50}, {0, 0, 1920, 1050}, {100, 50}},
             Case{"off the right and bottom: pulled in",
                  {1500, 900},
                  {0, 0, 1920, 1050},
                  {1120, 430}},
             Case{"off the left and top: pulled in", {-300, -40}, {0, 0, 1920, 1050}, {0, 0}},
             Case{"too tall, row inside: stays", {112, 100}, {0, 0, 1024, 600}, {112, 100}},
             Case{"too tall, row above the top", {112, -10}, {0, 0, 1024, 600}, {112, 0}},
             Case{"too tall, row below the bottom", {112, 590}, {0, 0, 1024, 600}, {112, 562}},
             Case{"the screen it was on is gone: onto the remaining one",
                  {2200, 300},
                  {0, 0, 1024, 768},
                  {224, 148}},
         }) {
        // The window keeps kWidth x kHeight, and only its position at is taken from each case.
        EXPECT_EQ(FitWindow({c.at.x, c.at.y, kWidth, kHeight}, c.workArea, kRow), c.want) << c.what;
    }
}

}  // namespace
}  // namespace trq::skin
