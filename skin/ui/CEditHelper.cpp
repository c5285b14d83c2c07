#include "skin/ui/CEditHelper.h"

#include <QKeyEvent>
#include <utility>

namespace trq::skinui {

CEditHelper::CEditHelper(QWidget* parent) : QLineEdit(parent) {}

CEditHelper::~CEditHelper() = default;

void CEditHelper::keyPressEvent(QKeyEvent* event) {
    pressedKey_ = event->key();
    QLineEdit::keyPressEvent(event);
}

void CEditHelper::keyReleaseEvent(QKeyEvent* event) {
    // Only a key pressed here: the release of the Enter that chose "Modify Delay" in a menu
    // comes to the editor that choice just opened.
    const int key = std::exchange(pressedKey_, 0) == event->key() ? event->key() : 0;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit endEditRequested(true);
            break;
        case Qt::Key_Escape:
            emit endEditRequested(false);
            break;
        default:
            break;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CEditHelper::focusOutEvent(QFocusEvent* event) {
    emit endEditRequested(true);
    QLineEdit::focusOutEvent(event);
}

}  // namespace trq::skinui
