#include "skin/ui/CEditHelper.h"

#include <QKeyEvent>

namespace trq::skinui {

CEditHelper::CEditHelper(QWidget* parent) : QLineEdit(parent) {}

CEditHelper::~CEditHelper() = default;

void CEditHelper::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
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
