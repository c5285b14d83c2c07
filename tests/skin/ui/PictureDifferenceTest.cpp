/*
 * Tests DifferingAreas, which compares a picture with a base picture in 16-pixel tiles and returns
 * rectangles covering the tiles that differ. Neighbouring tiles in a row are joined, and runs with
 * the same columns in rows below are joined downwards. Each result is checked against the expected
 * rectangles and also for covering every changed pixel without overlap. Pictures of different size
 * or format, or a null base, count as differing everywhere.
 */
#include <gtest/gtest.h>

#include <QRegion>
#include <vector>

#include "skin/ui/PictureDifference.h"
#include "skin/ui/SkinPictures.h"

namespace trq::skinui {
namespace {

// Every pixel has the same colour, so only the pixels set by WithChanged differ from the base.
QImage Plain(QSize size) {
    QImage image(size, kPictureFormat);
    image.fill(qRgb(10, 20, 30));
    return image;
}

QImage WithChanged(QSize size, const std::vector<QPoint>& pixels) {
    QImage image = Plain(size);
    for (const QPoint& p : pixels)
        image.setPixel(p, qRgb(200, 0, 0));
    return image;
}

// Every changed pixel is covered, the rectangles stay inside the picture and do not overlap.
void ExpectCovering(const QImage& picture, const QImage& base, const std::vector<QRect>& got) {
    QRegion covered;
    for (const QRect& r : got) {
        EXPECT_TRUE(picture.rect().contains(r)) << r.x() << "," << r.y();
        EXPECT_FALSE(covered.intersects(r)) << r.x() << "," << r.y();
        covered += r;
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != base.pixel(x, y)) {
                EXPECT_TRUE(covered.contains(QPoint(x, y))) << x << "," << y;
            }
        }
    }
}

TEST(DifferingAreas, KeepsTheDifferingTilesJoinedIntoFewRectangles) {
    // 70 = 4 x 16 + 6 and 40 = 2 x 16 + 8, so the right column and the bottom row of tiles are cut
    // short.
    const QSize size(70, 40);  // partial tiles at the right and the bottom
    struct Case {
        const char* what;
        std::vector<QPoint> changed;
        std::vector<QRect> want;
    };
    const Case cases[] = {
        {"the same pictures", {}, {}},
        {"one pixel", {{17, 3}}, {QRect(16, 0, 16, 16)}},
        {"neighbours in a row join", {{1, 1}, {20, 2}, {40, 3}}, {QRect(0, 0, 48, 16)}},
        {"a gap keeps them apart", {{1, 1}, {40, 3}}, {QRect(0, 0, 16, 16), QRect(32, 0, 16, 16)}},
        {"the same columns down join", {{17, 3}, {18, 20}, {30, 39}}, {QRect(16, 0, 16, 40)}},
        {"other columns below stay apart",
         {{17, 3}, {18, 20}, {40, 20}},
         {QRect(16, 0, 16, 16), QRect(16, 16, 32, 16)}},
        {"the corner's partial tile", {{69, 39}}, {QRect(64, 32, 6, 8)}},
    };
    for (const Case& c : cases) {
        const QImage base = Plain(size);
        const QImage picture = WithChanged(size, c.changed);
        const std::vector<QRect> got = DifferingAreas(picture, base);
        EXPECT_EQ(got, c.want) << c.what;
        ExpectCovering(picture, base, got);
    }
}

TEST(DifferingAreas, PicturesThatCannotBeComparedDifferEverywhere) {
    const QImage picture = Plain({20, 10});
    // A different height, a null base or another pixel format each give the whole picture, while a
    // null picture gives no rectangles.
    EXPECT_EQ(DifferingAreas(picture, Plain({20, 11})), std::vector<QRect>{picture.rect()});
    EXPECT_EQ(DifferingAreas(picture, QImage()), std::vector<QRect>{picture.rect()});
    EXPECT_EQ(DifferingAreas(picture, picture.convertToFormat(QImage::Format_RGB888)),
              std::vector<QRect>{picture.rect()});
    EXPECT_TRUE(DifferingAreas(QImage(), picture).empty());
}

}  // namespace
}  // namespace trq::skinui
