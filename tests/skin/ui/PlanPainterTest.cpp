/*
 * Tests PlanPainter, which paints a PaintPlan onto a canvas. A plan has a page, a font and a list
 * of copy, fill and text ops, and painting starts from that page's Normal picture loaded through
 * SkinPictures. The fixture writes each picture as one flat JPEG colour, so a pixel shows which
 * source drew it. The tests cover op order, clipping, missing pictures, canvas reuse and text
 * placement from MeasureText and TextOrigin. They also check that kept layouts match a fresh
 * drawing and that repainting only ChangedArea or another region equals a whole paint. The font
 * choice and text far off the window are covered too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "skin/ui/PlanPainter.h"

namespace trq::skinui {
namespace {

using skin::CopyOp;
using skin::FillOp;
using skin::Page;
using skin::Picture;
using skin::SkinRect;
using skin::TextAlign;
using skin::TextOp;

// The size of every saved picture and of the canvas a paint produces.
constexpr QSize kWindow{120, 80};

bool Near(QRgb got, QRgb want) {
    // The pictures are JPEG files; a flat colour comes back within a step or two.
    return qAbs(qRed(got) - qRed(want)) <= 3 && qAbs(qGreen(got) - qGreen(want)) <= 3 &&
           qAbs(qBlue(got) - qBlue(want)) <= 3;
}

// A skin folder whose pictures are each one flat colour, so every pixel tells its source.
class PlanPainterTest : public ::testing::Test {
  protected:
    // No Gray picture is saved for Main and no Blue one for Color, so the missing-picture cases
    // have something absent.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        Save(Page::Main, Picture::Normal, kNormal);
        Save(Page::Main, Picture::Over, kOver);
        Save(Page::Main, Picture::Down, kDown);
        Save(Page::Color, Picture::Normal, kNormal);
        Save(Page::Color, Picture::Gray, kGray);
    }

    void Save(Page page, Picture picture, QRgb colour) {
        QImage image(kWindow, QImage::Format_RGB32);
        image.fill(colour);
        // The name comes from PictureFile, so SkinPictures finds the file under the name it
        // expects.
        const std::string name(skin::PictureFile(page, picture));
        ASSERT_TRUE(
            image.save(QDir(folder_.path()).filePath(QString::fromStdString(name)), "JPG", 100));
    }

    // Four clearly different colours, so a probe matched within 3 per channel cannot be mistaken
    // for another source.
    static constexpr QRgb kNormal = 0xFF204060;
    static constexpr QRgb kOver = 0xFF00C000;
    static constexpr QRgb kDown = 0xFFC00000;
    static constexpr QRgb kGray = 0xFF808080;

    QTemporaryDir folder_;
    PlanPainter painter_;
};

TEST_F(PlanPainterTest, CopiesAndFillsInPlanOrderOverTheNormalPicture) {
    SkinPictures pictures(folder_.path(), kWindow);
    skin::PaintPlan plan;
    plan.page = Page::Main;
    plan.ops = {
        CopyOp{Picture::Over, {10, 10, 20, 10}},
        CopyOp{Picture::Down, {40, 10, 20, 10}},
        FillOp{{70, 10, 20, 10}, {0, 0, 255}},
        CopyOp{Picture::Over, {80, 15, 30, 10}},     // later ops cover earlier ones
        CopyOp{Picture::Gray, {0, 40, 50, 10}},      // no gray picture on the Main page
        FillOp{{110, 70, 100, 100}, {255, 0, 255}},  // clipped at the window's edge
    };
    QImage canvas;
    painter_.Paint(plan, pictures, canvas);
    ASSERT_EQ(canvas.size(), kWindow);

    struct Probe {
        QPoint at;
        QRgb want;
    };
    // An op's rectangle {x, y, w, h} covers x to x + w - 1, so {10, 10, 20, 10} includes 29,19 but
    // not 30,10. The later Over copy covers the blue fill from 80,15. The skipped Gray op leaves
    // 5,45 Normal, and the clipped fill reaches only 110..119 x 70..79.
    const Probe probes[] = {
        {{10, 10}, kOver},
        {{29, 19}, kOver},
        {{30, 10}, kNormal},
        {{9, 10}, kNormal},
        {{40, 10}, kDown},
        {{59, 19}, kDown},
        {{70, 10}, qRgb(0, 0, 255)},
        {{79, 14}, qRgb(0, 0, 255)},
        {{80, 15}, kOver},
        {{89, 19}, kOver},
        {{109, 24}, kOver},
        {{5, 45}, kNormal},
        {{119, 79}, qRgb(255, 0, 255)},
        {{109, 79}, kNormal},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(canvas.pixel(p.at), p.want))
            << p.at.x() << "," << p.at.y() << ": " << std::hex << canvas.pixel(p.at);
    }
}

TEST_F(PlanPainterTest, EachPaintStartsAgainFromTheNormalPictureOnTheSameCanvas) {
    SkinPictures pictures(folder_.path(), kWindow);
    skin::PaintPlan hovered;
    hovered.ops = {CopyOp{Picture::Over, {0, 0, 50, 50}}};
    QImage canvas;
    painter_.Paint(hovered, pictures, canvas);
    // The buffer address is kept, to check that the next paint draws into the same memory.
    const uchar* bits = canvas.constBits();
    painter_.Paint(skin::PaintPlan{}, pictures, canvas);
    EXPECT_EQ(canvas.constBits(), bits) << "the canvas is reused";
    // The empty plan shows plain Normal again, so nothing from the hovered paint stays on the
    // reused canvas.
    EXPECT_TRUE(Near(canvas.pixel(10, 10), kNormal));
}

TEST_F(PlanPainterTest, ColorPageDrawsItsExtraPreviewPictures) {
    SkinPictures pictures(folder_.path(), kWindow);
    skin::PaintPlan plan;
    plan.page = Page::Color;
    plan.ops = {CopyOp{Picture::Gray, {5, 5, 10, 10}}, CopyOp{Picture::Blue, {30, 5, 10, 10}}};
    QImage canvas;
    painter_.Paint(plan, pictures, canvas);
    EXPECT_TRUE(Near(canvas.pixel(6, 6), kGray));
    // The blue picture is missing: its area shows the neutral colour instead.
    EXPECT_EQ(canvas.pixel(31, 6), kMissingPictureColor.rgb());
}

TEST_F(PlanPainterTest, MissingNormalPictureStillGivesAWindowSizedCanvas) {
    // A folder that does not exist leaves even the Normal picture missing.
    SkinPictures pictures(folder_.path() + "/nothing-here", kWindow);
    QImage canvas;
    painter_.Paint(skin::PaintPlan{}, pictures, canvas);
    EXPECT_EQ(canvas.size(), kWindow);
    EXPECT_EQ(canvas.pixel(0, 0), kMissingPictureColor.rgb());
}

// The bounding box of the pixels whose colour is close to `ink`.
QRect InkBox(const QImage& image, QRgb ink) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A summed channel distance under 150 also picks up anti-aliased glyph edges, while
            // the Normal background lies far above that from both white and red.
            const int distance = qAbs(qRed(p) - qRed(ink)) + qAbs(qGreen(p) - qGreen(ink)) +
                                 qAbs(qBlue(p) - qBlue(ink));
            // Uniting with an empty QRect gives the first pixel's rectangle, so the box grows from
            // the first matching pixel.
            if (distance < 150) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST_F(PlanPainterTest, TextsArePlacedByTheirMeasuredSizeInTheirColour) {
    struct Case {
        const char* name;
        skin::SkinFont font;
        std::string text;
        TextAlign align;
        skin::SkinColor color;
    };
    const Case cases[] = {
        {"English centred, white",
         skin::SkinFont::English,
         "Apply",
         TextAlign::Centred,
         {255, 255, 255}},
        {"English left, red",
         skin::SkinFont::English,
         "Left Button",
         TextAlign::LeftCentred,
         {255, 0, 0}},
        {"Chinese centred, white",
         skin::SkinFont::Chinese,
         "应用",
         TextAlign::Centred,
         {255, 255, 255}},
    };
    const SkinRect area{10, 20, 100, 40};
    for (const Case& c : cases) {
        SkinPictures pictures(folder_.path(), kWindow);
        skin::PaintPlan plan;
        plan.font = c.font;
        plan.ops = {TextOp{c.text, area, c.align, c.color}};
        QImage canvas;
        painter_.Paint(plan, pictures, canvas);

        // The expected box is built from the painter's own measure and TextOrigin, so the test
        // checks that painting follows them.
        const QSize size = painter_.MeasureText(c.font, QString::fromStdString(c.text));
        const skin::SkinPoint origin = skin::TextOrigin(area, c.align, size.width(), size.height());
        const QRect expected(origin.x, origin.y, size.width(), size.height());
        const QRect ink = InkBox(canvas, qRgb(c.color.r, c.color.g, c.color.b));
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        // Glyphs may reach a pixel beyond their advance; the ink stays in the text's box.
        EXPECT_TRUE(expected.adjusted(-1, 0, 1, 0).contains(ink)) << c.name;
        // Vertically and at the left, the ink may differ from the measured box by up to 3 pixels,
        // because glyphs do not fill their whole line height.
        EXPECT_LE(qAbs(ink.center().y() - expected.center().y()), 3) << c.name;
        EXPECT_LE(ink.left() - expected.left(), 3) << c.name;
    }
}

// The layouts kept between paints draw exactly what drawing each string afresh draws.
TEST_F(PlanPainterTest, LaidOutTextsDrawTheSamePixelsAsTheStringDrawnAfresh) {
    struct Case {
        skin::SkinFont font;
        std::string text;
        TextAlign align;
        skin::SkinColor color;
    };
    const Case cases[] = {
        {skin::SkinFont::English, "Apply", TextAlign::Centred, {255, 255, 255}},
        {skin::SkinFont::English, "Left Button", TextAlign::LeftCentred, {255, 0, 0}},
        {skin::SkinFont::English, "150ms", TextAlign::Centred, {255, 255, 255}},
        {skin::SkinFont::English, "[\u2193]12", TextAlign::Centred, {255, 0, 0}},
        {skin::SkinFont::Chinese, "应用", TextAlign::Centred, {255, 255, 255}},
        {skin::SkinFont::Chinese, "左键", TextAlign::LeftCentred, {255, 0, 0}},
    };
    const SkinRect area{3, 20, 100, 40};
    SkinPictures pictures(folder_.path(), kWindow);
    for (const Case& c : cases) {
        skin::PaintPlan plan;
        plan.font = c.font;
        plan.ops = {TextOp{c.text, area, c.align, c.color}};
        QImage canvas;
        painter_.Paint(plan, pictures, canvas);
        // The first paint lays the text out and the second draws from the kept layout. The canvas
        // after the second paint must match the fresh drawing.
        painter_.Paint(plan, pictures, canvas);  // the second time from the kept layout

        // copy() gives a separate image to draw on, leaving the picture held by SkinPictures
        // unchanged.
        QImage fresh = pictures.Picture(skin::PictureFile(Page::Main, Picture::Normal)).copy();
        const QString string = QString::fromStdString(c.text);
        const QSize size = painter_.MeasureText(c.font, string);
        const skin::SkinPoint origin = skin::TextOrigin(area, c.align, size.width(), size.height());
        {
            QPainter p(&fresh);
            p.setFont(painter_.Font(c.font));
            p.setPen(QColor(c.color.r, c.color.g, c.color.b));
            // drawText at a point places the baseline there, so adding the ascent puts the top of
            // the text at origin.y.
            p.drawText(QPoint(origin.x, origin.y + QFontMetrics(painter_.Font(c.font)).ascent()),
                       string);
        }
        // The whole images are compared, so every pixel must match exactly.
        EXPECT_EQ(canvas, fresh) << c.text;
    }
}

// Repainting only the changed area of the last plan gives the pixels of a whole paint.
TEST_F(PlanPainterTest, PaintingWhereTwoPlansDifferGivesTheWholePaintOfTheNewOne) {
    const CopyOp hoverA{Picture::Over, {10, 10, 20, 10}};
    const CopyOp hoverB{Picture::Over, {60, 40, 20, 10}};
    const CopyOp pressedA{Picture::Down, {10, 10, 20, 10}};
    const FillOp bar{{70, 10, 20, 10}, {0, 0, 255}};
    const TextOp label{"Apply", {10, 10, 20, 10}, TextAlign::Centred, {255, 255, 255}};
    const TextOp redLabel{"Apply", {10, 10, 20, 10}, TextAlign::Centred, {255, 0, 0}};
    const TextOp longer{"Apply all of it", {10, 10, 20, 10}, TextAlign::Centred, {255, 255, 255}};
    const TextOp value{"150ms", {60, 40, 20, 10}, TextAlign::Centred, {255, 255, 255}};
    const TextOp value2{"151ms", {60, 40, 20, 10}, TextAlign::Centred, {255, 255, 255}};
    struct Case {
        const char* name;
        std::vector<skin::PaintOp> before;
        std::vector<skin::PaintOp> after;
    };
    const Case cases[] = {
        {"hover moves", {hoverA, bar, label}, {hoverB, bar, label}},
        {"hover to pressed", {hoverA, bar, label}, {pressedA, bar, label}},
        {"hover goes", {hoverA, bar, label, value}, {bar, label, value}},
        {"text turns red", {hoverA, label, value}, {hoverA, redLabel, value}},
        {"text grows past its area", {bar, label}, {bar, longer}},
        {"live value", {label, value}, {label, value2}},
        {"bar added", {hoverA, label}, {hoverA, bar, label}},
        {"order swapped", {hoverA, pressedA, label}, {pressedA, hoverA, label}},
        {"the same", {hoverA, bar, label}, {hoverA, bar, label}},
        {"all new", {hoverA}, {bar, hoverB, value2, redLabel}},
    };
    SkinPictures pictures(folder_.path(), kWindow);
    const QRect window(QPoint(0, 0), kWindow);
    for (const Case& c : cases) {
        for (const skin::SkinFont font : {skin::SkinFont::English, skin::SkinFont::Chinese}) {
            skin::PaintPlan before{Page::Main, font, c.before};
            skin::PaintPlan after{Page::Main, font, c.after};
            QImage canvas;
            painter_.Paint(before, pictures, canvas);
            // Only the region from ChangedArea is repainted onto the canvas that still holds the
            // before plan. Comparing with a whole paint of the after plan checks that the region
            // missed nothing.
            const QRegion changed = painter_.ChangedArea(before, after, window);
            painter_.Paint(after, pictures, canvas, changed);
            QImage whole;
            painter_.Paint(after, pictures, whole);
            EXPECT_EQ(canvas, whole) << c.name;
            // Each change is local: the rest of the window is left alone.
            EXPECT_NE(changed, QRegion(window)) << c.name;
        }
    }
    // Another page or font is another picture everywhere.
    const skin::PaintPlan main{Page::Main, skin::SkinFont::English, {label}};
    skin::PaintPlan color = main;
    color.page = Page::Color;
    skin::PaintPlan chinese = main;
    chinese.font = skin::SkinFont::Chinese;
    // A change of page or font gives the whole window, and an unchanged plan gives an empty
    // region.
    EXPECT_EQ(painter_.ChangedArea(main, color, window), QRegion(window));
    EXPECT_EQ(painter_.ChangedArea(main, chinese, window), QRegion(window));
    EXPECT_TRUE(painter_.ChangedArea(main, main, window).isEmpty());
}

// A paint limited to a region leaves the canvas outside it as it was.
TEST_F(PlanPainterTest, APaintInARegionTouchesNothingOutsideIt) {
    SkinPictures pictures(folder_.path(), kWindow);
    skin::PaintPlan plan;
    plan.font = skin::SkinFont::English;
    // Every op covers the whole window, so any pixel painted outside the region would differ from
    // the untouched copy.
    plan.ops = {CopyOp{Picture::Down, {0, 0, 120, 80}}, FillOp{{0, 0, 120, 80}, {0, 0, 255}},
                TextOp{"Apply all of it", {0, 0, 120, 80}, TextAlign::Centred, {255, 0, 0}}};
    QImage canvas;
    // The canvas first holds the plain Normal picture, which untouched keeps for comparison.
    painter_.Paint(skin::PaintPlan{}, pictures, canvas);
    const QImage untouched = canvas.copy();
    const QRegion region = QRegion(10, 10, 30, 30) + QRegion(60, 35, 50, 10);
    painter_.Paint(plan, pictures, canvas, region);
    QImage whole;
    painter_.Paint(plan, pictures, whole);
    for (int y = 0; y < kWindow.height(); ++y) {
        for (int x = 0; x < kWindow.width(); ++x) {
            const QRgb want =
                region.contains(QPoint(x, y)) ? whole.pixel(x, y) : untouched.pixel(x, y);
            // ASSERT stops at the first wrong pixel instead of reporting up to 9600 of them.
            ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(PlanPainterTest, FontsAreAskedForByTheirSkinNamesAndPixelSizes) {
    // value(0) reads the first family name and gives an empty string if there is none.
    EXPECT_EQ(painter_.Font(skin::SkinFont::English).families().value(0), "Arial");
    EXPECT_EQ(painter_.Font(skin::SkinFont::English).pixelSize(), 14);
    EXPECT_EQ(painter_.Font(skin::SkinFont::Chinese).families().value(0),
              QString::fromUtf8("宋体"));
    EXPECT_EQ(painter_.Font(skin::SkinFont::Chinese).pixelSize(), 12);
}

TEST_F(PlanPainterTest, TextsFarOutsideTheWindowAreLeftOut) {
    SkinPictures pictures(folder_.path(), kWindow);
    skin::PaintPlan plan;
    plan.font = skin::SkinFont::English;
    // Text areas at the very ends of the int32 range. The check is that no red ink from either
    // text reaches the canvas.
    plan.ops = {
        TextOp{"far", {INT32_MAX - 10, INT32_MAX - 10, 5, 5}, TextAlign::Centred, {255, 0, 0}},
        TextOp{"neg", {INT32_MIN, INT32_MIN, 5, 5}, TextAlign::LeftCentred, {255, 0, 0}},
    };
    QImage canvas;
    painter_.Paint(plan, pictures, canvas);
    EXPECT_TRUE(InkBox(canvas, qRgb(255, 0, 0)).isEmpty());
}

}  // namespace
}  // namespace trq::skinui
