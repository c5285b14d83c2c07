/*
 * Paints a pop-up in two passes. The canvas is reset to the normal picture, then copies and fills
 * are applied in order while texts are only collected. The texts are drawn afterwards with one
 * painter, so they end up above every copy and fill whatever their place in ops. Each text is
 * measured and drawn afresh on every call.
 */
#include "skin/ui/PopupPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <variant>

#include "skin/ui/CopySkinArea.h"
#include "skin/ui/SkinPictures.h"

namespace trq::skinui {
namespace {

// Only Over and Down have a source; for any other picture the copy is skipped.
const QImage* Source(const PopupPictures& pictures, skin::Picture picture) {
    switch (picture) {
        case skin::Picture::Over:
            return &pictures.over;
        case skin::Picture::Down:
            return &pictures.down;
        default:
            return nullptr;
    }
}

QColor ToQt(skin::SkinColor color) {
    return {color.r, color.g, color.b};
}

}  // namespace

void PaintPopup(const std::vector<skin::PaintOp>& ops, const PopupPictures& pictures,
                const QFont& font, QImage& canvas) {
    // An existing canvas of the same size and format is overwritten in place; otherwise a
    // converted copy replaces it.
    if (canvas.size() != pictures.normal.size() || canvas.format() != kPictureFormat) {
        canvas = pictures.normal.convertToFormat(kPictureFormat);
    } else {
        CopySkinArea(canvas, pictures.normal,
                     {0, 0, pictures.normal.width(), pictures.normal.height()});
    }
    // The canvas is null when the normal picture is.
    if (canvas.isNull()) return;
    // Copies first touch the pixels directly; texts need a painter, opened only for them.
    std::vector<const skin::TextOp*> texts;
    for (const skin::PaintOp& op : ops) {
        if (const auto* copy = std::get_if<skin::CopyOp>(&op)) {
            if (const QImage* from = Source(pictures, copy->from)) {
                CopySkinArea(canvas, *from, copy->area);
            }
        } else if (const auto* fill = std::get_if<skin::FillOp>(&op)) {
            // Fills are clipped to the canvas, and each fill opens its own painter.
            const QRect area =
                QRect(fill->area.x, fill->area.y, fill->area.width, fill->area.height)
                    .intersected(canvas.rect());
            if (!area.isEmpty()) {
                QPainter painter(&canvas);
                painter.fillRect(area, ToQt(fill->color));
            }
        } else {
            texts.push_back(&std::get<skin::TextOp>(op));
        }
    }
    // No painter is opened when there is no text.
    if (texts.empty()) return;
    QPainter painter(&canvas);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const skin::TextOp* text : texts) {
        const QString string = QString::fromStdString(text->text);
        const skin::SkinPoint origin = skin::TextOrigin(
            text->area, text->align, metrics.horizontalAdvance(string), metrics.height());
        painter.setPen(ToQt(text->color));
        // TextOrigin gives the top-left corner, but drawText takes the baseline, hence the added
        // ascent.
        painter.drawText(QPoint(origin.x, origin.y + metrics.ascent()), string);
    }
}

}  // namespace trq::skinui
