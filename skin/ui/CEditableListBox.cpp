#include "skin/ui/CEditableListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "skin/ui/CEditHelper.h"

namespace trq::skinui {

CEditableListBox::CEditableListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // DiscardEdit ignores the list's own replacement of the line as an edit is kept.
    const auto contentChanges = [this] { DiscardEdit(); };
    QAbstractItemModel* lines = model();
    connect(lines, &QAbstractItemModel::modelAboutToBeReset, this, contentChanges);
    connect(lines, &QAbstractItemModel::rowsAboutToBeRemoved, this, contentChanges);
    connect(lines, &QAbstractItemModel::rowsAboutToBeInserted, this, contentChanges);
    connect(lines, &QAbstractItemModel::rowsAboutToBeMoved, this, contentChanges);
    connect(lines, &QAbstractItemModel::layoutAboutToBeChanged, this, contentChanges);
}

CEditableListBox::~CEditableListBox() {
    // The list's clearing as it goes reaches no part of this class.
    model()->disconnect(this);
    // An open editor goes first, without ending the edit: its loss of focus, and the list's
    // own clearing as it goes, must not reach a list that is half gone.
    if (edit_) {
        edit_->disconnect(this);
        delete edit_.data();
    }
}

void CEditableListBox::RequestEdit() {
    TypeCharacter(1);
}

void CEditableListBox::TypeCharacter(char16_t code) {
    editRequest_ = code;
    BeginEdit();
}

void CEditableListBox::BeginEdit() {
    if (editRequest_ != 1) return;
    editRequest_ = 0;
    // An edit already open, or no line to edit: nothing to begin.
    if (edit_) return;
    QListWidgetItem* line = currentItem();
    if (line == nullptr || !line->isSelected()) return;
    const int index = row(line);
    QRect area = visualItemRect(line);
    area.adjust(0, -2, 0, 2);

    auto* edit = new CEditHelper(viewport());
    edit->setFrame(true);
    edit->setGeometry(area);
    edit->setFont(font());
    edit->setText(line->text());
    edit->selectAll();
    edit_ = edit;
    editIndex_ = index;
    connect(edit, &CEditHelper::endEditRequested, this, &CEditableListBox::EndEdit);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

void CEditableListBox::EndEdit(bool keep) {
    // The editor's own loss of focus as it goes comes back here: one end per edit.
    if (!edit_ || ending_) return;
    ending_ = true;
    if (keep && editIndex_ >= 0 && editIndex_ < count()) {
        const QString oldText = item(editIndex_)->text();
        const QString newText = edit_->text();
        if (newText != oldText) {
            delete takeItem(editIndex_);
            int index = editIndex_;
            if (isSortingEnabled()) {
                auto* added = new QListWidgetItem(newText);
                addItem(added);
                index = row(added);
            } else {
                insertItem(index, newText);
            }
            setCurrentRow(index);
            editIndex_ = index;
            emit itemEdited(index, oldText);
        }
    }
    CloseEditor();
    ending_ = false;
    emit editDone();
}

void CEditableListBox::DiscardEdit() {
    if (!edit_ || ending_) return;
    ending_ = true;
    CloseEditor();
    ending_ = false;
}

void CEditableListBox::CloseEditor() {
    editIndex_ = -1;
    CEditHelper* edit = edit_;
    edit_ = nullptr;
    // Its loss of focus as it hides must not come back as an end of the edit.
    edit->disconnect(this);
    const bool hadFocus = edit->hasFocus();
    edit->hide();
    edit->deleteLater();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

void CEditableListBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (!text.isEmpty()) TypeCharacter(text.at(0).unicode());
    QListWidget::keyPressEvent(event);
}

void CEditableListBox::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Insert) BeginEdit();
    QListWidget::keyReleaseEvent(event);
}

void CEditableListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightButtonReleased(event->globalPosition().toPoint());
        QListWidgetItem* line = currentItem();
        if (line != nullptr && line->isSelected() &&
            visualItemRect(line).contains(event->position().toPoint())) {
            BeginEdit();
        }
    }
    QListWidget::mouseReleaseEvent(event);
}

void CEditableListBox::contextMenuEvent(QContextMenuEvent* event) {
    // The list's own menu opens on the release; the window's menu must not open here.
    event->accept();
}

void CEditableListBox::scrollContentsBy(int dx, int dy) {
    EndEdit(true);
    QListWidget::scrollContentsBy(dx, dy);
}

void CEditableListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    EndEdit(true);
}

}  // namespace trq::skinui
