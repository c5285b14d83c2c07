#pragma once

// A single-selection list whose selected line can be edited in place (the macro step list).
// Editing is armed only by a character with code 1 (Ctrl+A typed into the list, or the
// owner's RequestEdit); pressing Insert or right-clicking the selected line then opens the
// editor too, but each opening consumes the arming, so neither opens one by itself. The
// editor covers the line, holds its text all selected and has the focus; Enter or a loss of
// focus keeps the typed text, Escape discards it, and scrolling or resizing the list keeps
// it. After every end of an edit, kept or not, editDone() is emitted, once; but lines
// added, removed or replaced while the editor is open (the owner shows other content)
// discard the edit without a word, as DiscardEdit does: the typed text belongs to a line
// that is gone.

#include <QListWidget>
#include <QPointer>

#include "skin/ui/CEditHelper.h"

namespace trq::skinui {

class CEditableListBox : public QListWidget {
    Q_OBJECT

  public:
    explicit CEditableListBox(QWidget* parent = nullptr);
    ~CEditableListBox() override;

    // The owner's way to start editing the selected line: a character with code 1.
    void RequestEdit();
    // A character typed into the list: remembered as the arming, then an edit is begun if
    // it is code 1.
    void TypeCharacter(char16_t code);

    bool Editing() const { return edit_ != nullptr; }
    CEditHelper* Editor() const { return edit_; }
    int EditIndex() const { return editIndex_; }

    // Ends an open edit; nothing when none is open.
    void EndEdit(bool keep);
    // Ends an open edit without keeping it and without itemEdited() or editDone(): for an
    // owner about to show other content, which has nothing to apply.
    void DiscardEdit();

  signals:
    // A kept edit changed a line: its index now and the text it had before. Before
    // editDone().
    void itemEdited(int newIndex, const QString& oldText);
    // Every end of an edit, kept, unchanged or discarded.
    void editDone();
    // The right button was released over the list (global position), before the list's own
    // handling of it.
    void rightButtonReleased(QPoint globalPos);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BeginEdit();
    void CloseEditor();

    QPointer<CEditHelper> edit_;
    int editIndex_ = -1;
    char16_t editRequest_ = 0;
    bool ending_ = false;
};

}  // namespace trq::skinui
