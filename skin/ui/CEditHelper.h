#pragma once

// The in-place editor of CEditableListBox: a line edit over the line being edited. Enter
// (released) keeps the typed text, Escape discards it, losing the focus keeps it; the list
// box decides what keeping means. A release counts only after its press reached the editor.

#include <QLineEdit>

namespace trq::skinui {

class CEditHelper : public QLineEdit {
    Q_OBJECT

  public:
    explicit CEditHelper(QWidget* parent = nullptr);
    ~CEditHelper() override;

  signals:
    // To the list box: end the edit; `keep` the typed text or discard it.
    void endEditRequested(bool keep);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int pressedKey_ = 0;  // the last key pressed here and not yet released
};

}  // namespace trq::skinui
