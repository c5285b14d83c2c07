#pragma once

// The in-place editor of CEditableListBox: a line edit over the line being edited. Enter
// (released) keeps the typed text, Escape discards it, losing the focus keeps it; the list
// box decides what keeping means.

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
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace trq::skinui
