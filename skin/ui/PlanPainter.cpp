/*
 * Paints a PaintPlan with QPainter, caching text layouts per font. Paint first draws the page's
 * normal picture in every rectangle of the clipped region, then walks the operations. Copies and
 * fills use Source composition, with clipping off, and are cut to each rectangle by hand; texts
 * use SourceOver under the clip region. The drawingText flag records which of the two painter
 * states is set, so the state changes only when the kind of operation changes. LayOut stores a
 * QStaticText with its width and ink rectangle in texts_, and Place and Bounds turn these into
 * canvas rectangles that ChangedArea adds up.
 */
#include "skin/ui/PlanPainter.h"

#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

#include "skin/ui/SkinFonts.h"

namespace trq::skinui {

namespace {

// Enough for the texts of every page and a few hundred live values.
constexpr std::size_t kMostLaidOutTexts = 1024;
// Antialiased glyph edges may reach a pixel past their ink rectangle.
constexpr int kInkMargin = 2;

// Any font other than English uses slot 0, the Chinese one, matching the order of fonts_.
std::size_t FontIndex(skin::SkinFont font) {
    return font == skin::SkinFont::English ? 1 : 0;
}

// The part of `area` on the canvas, empty when none (also for areas near the int32 limits).
QRect OnCanvas(const skin::SkinRect& area, const QRect& window) {
    // Sums are taken in 64 bits so that x + width cannot overflow, and right and bottom are
    // exclusive. An area with x -10 and width 30 on a window 0..99 gives left 0, right 20, width
    // 20.
    const std::int64_t left = std::max<std::int64_t>(area.x, window.left());
    const std::int64_t top = std::max<std::int64_t>(area.y, window.top());
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{area.x} + area.width, window.right() + 1);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{area.y} + area.height, window.bottom() + 1);
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

}  // namespace

// Each metrics object is built from its own font made from the same description.
PlanPainter::PlanPainter()
    : fonts_{FontAndMetrics{MakeSkinFont(skin::SkinFont::Chinese),
                            QFontMetrics(MakeSkinFont(skin::SkinFont::Chinese))},
             FontAndMetrics{MakeSkinFont(skin::SkinFont::English),
                            QFontMetrics(MakeSkinFont(skin::SkinFont::English))}} {}

const PlanPainter::FontAndMetrics& PlanPainter::Of(skin::SkinFont font) const {
    return fonts_[FontIndex(font)];
}

const QFont& PlanPainter::Font(skin::SkinFont font) const {
    return Of(font).font;
}

QSize PlanPainter::MeasureText(skin::SkinFont font, const QString& text) const {
    const QFontMetrics& metrics = Of(font).metrics;
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void PlanPainter::DropTextLayouts() {
    for (auto& texts : texts_)
        texts.clear();
}

const PlanPainter::LaidOutText& PlanPainter::LayOut(skin::SkinFont font, const std::string& text) {
    auto& texts = texts_[FontIndex(font)];
    if (const auto found = texts.find(text); found != texts.end()) return found->second;
    // A full cache is dropped whole, which invalidates every reference it handed out before for
    // this font.
    if (texts.size() >= kMostLaidOutTexts) texts.clear();
    const FontAndMetrics& f = Of(font);
    const QString string = QString::fromStdString(text);
    LaidOutText laidOut;
    laidOut.text.setTextFormat(Qt::PlainText);
    laidOut.text.setText(string);
    // Preparing with the font and identity transform here means the first draw does no layout.
    laidOut.text.prepare(QTransform(), f.font);
    laidOut.width = f.metrics.horizontalAdvance(string);
    // boundingRect is relative to the baseline, so shifting it by the ascent makes it relative to
    // the top-left. The union guarantees the ink covers at least the advance box, and the margin
    // covers antialiasing. With ascent 11, a bounding y of -10 becomes 1.
    laidOut.ink = f.metrics.boundingRect(string)
                      .translated(0, f.metrics.ascent())
                      .united(QRect(0, 0, laidOut.width, f.metrics.height()))
                      .adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    return texts.emplace(text, std::move(laidOut)).first->second;
}

PlanPainter::PlacedText PlanPainter::Place(skin::SkinFont font, const skin::TextOp& op,
                                           const QRect& window) {
    PlacedText placed;
    placed.laidOut = &LayOut(font, op.text);
    const int th = Of(font).metrics.height();
    // The origin is the top-left corner, which is where drawStaticText places the text.
    const skin::SkinPoint origin = skin::TextOrigin(op.area, op.align, placed.laidOut->width, th);
    placed.origin = QPoint(origin.x, origin.y);
    const QRect& ink = placed.laidOut->ink;
    // The origin plus the ink offset is clamped into int32, so a far-away origin lands off the
    // canvas instead of wrapping.
    placed.bounds = OnCanvas({static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                  std::int64_t{origin.x} + ink.x(), INT32_MIN, INT32_MAX)),
                              static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                  std::int64_t{origin.y} + ink.y(), INT32_MIN, INT32_MAX)),
                              ink.width(), ink.height()},
                             window);
    return placed;
}

QRect PlanPainter::Bounds(skin::SkinFont font, const skin::PaintOp& op, const QRect& window) {
    // Copies and fills touch only their area. Any other operation is taken as a text and bounded
    // by its ink.
    if (const auto* copy = std::get_if<skin::CopyOp>(&op)) return OnCanvas(copy->area, window);
    if (const auto* fill = std::get_if<skin::FillOp>(&op)) return OnCanvas(fill->area, window);
    return Place(font, std::get<skin::TextOp>(op), window).bounds;
}

void PlanPainter::PrepareTexts(const skin::PaintPlan& plan) {
    // Only the act of drawing matters here; the scratch pixels are thrown away.
    QImage scratch(64, 32, kPictureFormat);
    QPainter painter(&scratch);
    painter.setFont(Of(plan.font).font);
    for (const skin::PaintOp& op : plan.ops) {
        if (const auto* text = std::get_if<skin::TextOp>(&op)) {
            painter.drawStaticText(0, 0, LayOut(plan.font, text->text).text);
        }
    }
}

void PlanPainter::Paint(const skin::PaintPlan& plan, SkinPictures& pictures, QImage& canvas) {
    Paint(plan, pictures, canvas, QRegion(QRect(QPoint(0, 0), pictures.WindowSize())));
}

void PlanPainter::Paint(const skin::PaintPlan& plan, SkinPictures& pictures, QImage& canvas,
                        const QRegion& region) {
    // The canvas is reallocated only on a size or format mismatch, and a new one holds
    // uninitialised pixels outside the painted region.
    if (canvas.size() != pictures.WindowSize() || canvas.format() != kPictureFormat) {
        canvas = QImage(pictures.WindowSize(), kPictureFormat);
    }
    // The canvas is null for an empty window size or a failed allocation.
    if (canvas.isNull()) return;
    QPainter painter(&canvas);
    Paint(plan, pictures, painter, region);
}

void PlanPainter::Paint(const skin::PaintPlan& plan, SkinPictures& pictures, QPainter& painter,
                        const QRegion& region) {
    const QRect window(QPoint(0, 0), pictures.WindowSize());
    // Only the part of the region inside the window is painted; nothing at all when that is empty.
    const QRegion clip = region & window;
    if (clip.isEmpty()) return;
    const QRect clipBounds = clip.boundingRect();
    painter.save();
    // Copies and fills are cut to the region's rectangles by hand (a plain rectangle copies
    // fastest); texts are clipped to it.
    painter.setClipping(false);
    // Source composition makes picture pixels replace the canvas pixels instead of blending with
    // them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const std::string_view normal = skin::PictureFile(plan.page, skin::Picture::Normal);
    for (const QRect& r : clip)
        pictures.DrawTo(painter, normal, r);

    bool drawingText = false;
    const FontAndMetrics& font = Of(plan.font);
    for (const skin::PaintOp& op : plan.ops) {
        if (const auto* copy = std::get_if<skin::CopyOp>(&op)) {
            const std::string_view file = skin::PictureFile(plan.page, copy->from);
            // An empty name means the page has no such picture, so the copy is skipped.
            if (file.empty()) continue;
            const QRect area = OnCanvas(copy->area, window);
            // The bounding rectangle rejects operations cheaply before the loop over every
            // rectangle.
            if (!area.intersects(clipBounds)) continue;
            // exchange returns the old flag, so the picture state is restored only right after a
            // text.
            if (std::exchange(drawingText, false)) PrepareForPictures(painter);
            for (const QRect& r : clip) {
                const QRect part = area & r;
                if (!part.isEmpty()) pictures.DrawTo(painter, file, part);
            }
        } else if (const auto* fill = std::get_if<skin::FillOp>(&op)) {
            const QRect area = OnCanvas(fill->area, window);
            if (!area.intersects(clipBounds)) continue;
            if (std::exchange(drawingText, false)) PrepareForPictures(painter);
            const QColor color(fill->color.r, fill->color.g, fill->color.b);
            for (const QRect& r : clip) {
                const QRect part = area & r;
                if (!part.isEmpty()) painter.fillRect(part, color);
            }
        } else if (const auto* text = std::get_if<skin::TextOp>(&op)) {
            // Placing also lays the text out and caches it, even when the text is then skipped.
            const PlacedText placed = Place(plan.font, *text, window);
            // Off the canvas (also where a far-away origin would overflow the baseline), or
            // outside what is painted now.
            if (placed.bounds.isEmpty() || !clip.intersects(placed.bounds)) continue;
            // The text state is set once per run of consecutive texts. Glyphs cannot be cut by
            // hand, so the clip region does it.
            if (!std::exchange(drawingText, true)) {
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.setFont(font.font);
                painter.setBackgroundMode(Qt::TransparentMode);
                painter.setClipRegion(clip);
            }
            painter.setPen(QColor(text->color.r, text->color.g, text->color.b));
            painter.drawStaticText(placed.origin, placed.laidOut->text);
        }
    }
    // This also undoes the clipping and composition changes made above.
    painter.restore();
}

void PlanPainter::PrepareForPictures(QPainter& painter) {
    painter.setClipping(false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
}

QRegion PlanPainter::ChangedArea(const skin::PaintPlan& before, const skin::PaintPlan& after,
                                 const QRect& window) {
    // A different page or font changes every pixel.
    if (before.page != after.page || before.font != after.font) return QRegion(window);
    // Both plans are walked together; an operation found in both (in the same order)
    // paints the same pixels in both, so only the ones in between count. Plans differ in
    // a few places, so the search for the next match looks a short way ahead.
    constexpr std::size_t kLookAhead = 64;
    const auto& a = before.ops;
    const auto& b = after.ops;
    QRegion changed;
    std::size_t i = 0;
    std::size_t j = 0;
    // For before [X, Y, Z] and after [X, W, Z]: X matches. At k = 1, Y does not equal Z and Z does
    // not equal W, but Z equals Z, so Y's and W's bounds are added and then Z matches.
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        // The nearest resynchronisation: skip k ops of one side, or of both.
        std::size_t skipA = 0;
        std::size_t skipB = 0;
        bool found = false;
        // At each distance three cases are tried in this order: ops added to `after`, ops removed
        // from `before`, and ops replaced on both sides. The smallest distance wins.
        for (std::size_t k = 1; k <= kLookAhead && !found; ++k) {
            if (j + k < b.size() && a[i] == b[j + k]) {
                skipB = k;
                found = true;
            } else if (i + k < a.size() && a[i + k] == b[j]) {
                skipA = k;
                found = true;
            } else if (i + k < a.size() && j + k < b.size() && a[i + k] == b[j + k]) {
                skipA = k;
                skipB = k;
                found = true;
            }
        }
        // With no match within kLookAhead, every remaining operation on both sides is counted
        // below.
        if (!found) break;
        for (; skipA > 0; --skipA, ++i)
            changed += Bounds(before.font, a[i], window);
        for (; skipB > 0; --skipB, ++j)
            changed += Bounds(after.font, b[j], window);
    }
    for (; i < a.size(); ++i)
        changed += Bounds(before.font, a[i], window);
    for (; j < b.size(); ++j)
        changed += Bounds(after.font, b[j], window);
    return changed;
}

}  // namespace trq::skinui
