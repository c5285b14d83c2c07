/*
 * A frameless tool window that shows without activation and never takes focus, painting itself
 * from its rows, texts and pictures. Mouse movement inside its rectangle updates pointer_ through
 * TrackRow, press and release toggle the held flag, and the owner learns of hover changes and
 * releases through the two signals.
 */
#include "app/FunctionMenuPopup.h"

#include <QMouseEvent>
#include <QPainter>

namespace trq::app {

FunctionMenuPopup::FunctionMenuPopup(QWidget* owner, const skin::PopupRows& rows, int hoverRows,
                                     std::vector<std::string> texts, skinui::PopupPictures pictures,
                                     const QFont& font)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      rows_(rows),
      hoverRows_(hoverRows),
      texts_(std::move(texts)),
      pictures_(std::move(pictures)),
      font_(font) {
    // paintEvent draws the whole canvas over the widget, so Qt is told not to clear the background
    // first.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    const skin::SkinRect area = rows_.Area();
    setFixedSize(area.width, area.height);
}

void FunctionMenuPopup::paintEvent(QPaintEvent* /*event*/) {
    // canvas_ is reused between paints; PaintPopup draws the current hover and pressed state into
    // it.
    skinui::PaintPopup(skin::PopupPaintOps(rows_, texts_, pointer_), pictures_, font_, canvas_);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), canvas_);
}

void FunctionMenuPopup::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A button held since a press here sends the pop-up the moves beyond it too: only its
    // own area counts, so dragging onto the sub-menu does not close it.
    if (!rect().contains(p)) return;
    // TrackRow reports whether the pointer state changed, so repaints and hoverChanged happen only
    // on a real change.
    if (skin::TrackRow(pointer_, skin::RowAt({p.x(), p.y()}, rows_, hoverRows_))) {
        update();
        emit hoverChanged(pointer_.hover);
    }
}

void FunctionMenuPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pointer_.pressed = true;
    update();
}

void FunctionMenuPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pointer_.pressed = false;
    update();
    // The row sent is the hover from the last movement inside the pop-up, not a fresh hit test at
    // the release point.
    emit released(pointer_.hover);
}

}  // namespace trq::app
