/*
 * Draws and runs the warning dialog. Each paint asks the warning rules for the drawing steps for
 * the current hover, renders them into an off-screen canvas, then copies that canvas onto the
 * widget. Mouse moves work out the hovered item and repaint only when it changes, and a left
 * release ends the dialog with the result the rules give for that item. Enter and Escape go
 * through accept and reject, which end it with the go-on and cancel codes.
 */
#include "app/WarningDlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace trq::app {

WarningDlg::WarningDlg(QWidget* owner, const skin::SkinLayout& warning,
                       skinui::PopupPictures pictures, const QRegion& shape, const QFont& font)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      warning_(warning),
      pictures_(std::move(pictures)),
      font_(font) {
    setModal(true);
    // paintEvent draws the canvas at the origin every time, so Qt skips filling the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, mouseMoveEvent would come only while a button is held, and hover would not
    // follow the pointer.
    setMouseTracking(true);
    setFixedSize(pictures_.normal.size());
    if (!shape.isEmpty()) setMask(shape);
}

void WarningDlg::accept() {
    done(skin::kWarningGoOn);
}

void WarningDlg::reject() {
    done(skin::kWarningCancel);
}

void WarningDlg::paintEvent(QPaintEvent* /*event*/) {
    skinui::PaintPopup(skin::WarningPaintOps(warning_, hover_), pictures_, font_, canvas_);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), canvas_);
}

void WarningDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const std::uint8_t hover = skin::WarningHoverAt({p.x(), p.y()}, warning_);
    // A repaint happens only when the hovered item changes, not on every pixel of movement.
    if (hover == hover_) return;
    hover_ = hover;
    update();
}

void WarningDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The answer comes from hover_, set by the last move, not from the release position. A release
    // off an answer gives no result and leaves the dialog open.
    if (const auto result = skin::WarningReleaseResult(hover_)) done(*result);
}

void WarningDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace trq::app
