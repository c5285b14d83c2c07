#pragma once

// Executes a paint plan (skin/PaintPlan.h) with Qt: copies from the page's kept pictures,
// bar fills and texts, straight into what the window shows (Qt's own off-screen buffer of
// the window, so the result still shows in one step) or onto a picture.
// A paint may be limited to a region, and two plans compared for the area where they
// differ, so a change repaints only what it changes.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <array>
#include <string>
#include <unordered_map>

#include "skin/PaintPlan.h"
#include "skin/ui/SkinPictures.h"

namespace trq::skinui {

// Holds the two fonts, their metrics and the texts laid out in them; make it once per
// window (after the application object exists) and use it on the window thread.
class PlanPainter {
  public:
    PlanPainter();

    // Paints `plan` with `painter` inside `region`: first the page's normal picture, then
    // every operation in order: copies of an area from the named picture of the plan's
    // page, solid fills, and texts in the plan's font, measured and placed by
    // skin::TextOrigin, transparent background. Pixels inside the region come out as a
    // whole paint would make them; nothing outside it is touched, and operations wholly
    // outside it are skipped. Missing pictures draw as neutral pictures; areas outside the
    // window size of `pictures` are clipped. The painter's state is as it was afterwards.
    // Never fails.
    void Paint(const skin::PaintPlan& plan, SkinPictures& pictures, QPainter& painter,
               const QRegion& region);
    // The same on `canvas`, which becomes the window size of `pictures` in kPictureFormat
    // (reused without a new allocation when it already is; garbage outside the region when
    // it was remade); without a region, the whole window.
    void Paint(const skin::PaintPlan& plan, SkinPictures& pictures, QImage& canvas,
               const QRegion& region);
    void Paint(const skin::PaintPlan& plan, SkinPictures& pictures, QImage& canvas);

    // Where painting `after` can differ from painting `before`: the areas of the
    // operations one has and the other lacks (texts with their ink). Everywhere else the
    // two paint the same pixels. A change of page or font is the whole `window`.
    QRegion ChangedArea(const skin::PaintPlan& before, const skin::PaintPlan& after,
                        const QRect& window);

    // The text's measured width and height in a font: the size skin::TextOrigin places.
    QSize MeasureText(skin::SkinFont font, const QString& text) const;

    const QFont& Font(skin::SkinFont font) const;

    // Lays out every text of `plan` and draws it once off-screen, so that painting the plan
    // soon after neither shapes a text nor renders a glyph for the first time.
    void PrepareTexts(const skin::PaintPlan& plan);

    // Forgets the texts laid out so far (a language switch: the old ones are not drawn
    // again).
    void DropTextLayouts();

  private:
    struct FontAndMetrics {
        QFont font;
        QFontMetrics metrics;
    };
    // A text laid out once in one font: drawing it again neither measures nor shapes.
    struct LaidOutText {
        QStaticText text;
        int width = 0;
        QRect ink;  // relative to the top-left point skin::TextOrigin gives
    };
    struct PlacedText {
        const LaidOutText* laidOut = nullptr;
        QPoint origin;
        QRect bounds;  // every pixel the text may touch; empty when off the canvas
    };

    const FontAndMetrics& Of(skin::SkinFont font) const;
    static void PrepareForPictures(QPainter& painter);
    const LaidOutText& LayOut(skin::SkinFont font, const std::string& text);
    PlacedText Place(skin::SkinFont font, const skin::TextOp& op, const QRect& window);
    // Every pixel an operation may touch.
    QRect Bounds(skin::SkinFont font, const skin::PaintOp& op, const QRect& window);

    std::array<FontAndMetrics, 2> fonts_;  // [Chinese, English]
    // Per font: live values (fire time, step counts) make new texts, so a full cache is
    // dropped rather than grown without end.
    std::array<std::unordered_map<std::string, LaidOutText>, 2> texts_;
};

}  // namespace trq::skinui
