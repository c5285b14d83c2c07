#pragma once

// One skinned pop-up of rows: the function menu of a button slot, or the sub-menu of one of
// its groups. It tracks the row under the pointer and the held button, paints itself from
// its pictures, and reports hover changes and releases; what they mean is decided by the
// menu rules (skin/FunctionMenu.h) through FunctionMenus.
//
// A borderless tool window that never takes the keyboard focus and grabs nothing: a press
// on the main window still reaches the main window, whose rules close the menu.

#include <QFont>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "skin/FunctionMenu.h"
#include "skin/ui/PopupPainter.h"

namespace trq::app {

class FunctionMenuPopup : public QWidget {
    Q_OBJECT

  public:
    // `hoverRows`: how many rows the hover test looks at (the function menu looks at two
    // past its ten, as its pictures hold them). The widget's size is rows.Area().
    FunctionMenuPopup(QWidget* owner, const skin::PopupRows& rows, int hoverRows,
                      std::vector<std::string> texts, skinui::PopupPictures pictures,
                      const QFont& font);

    const skin::PopupPointer& Pointer() const { return pointer_; }
    const skin::PopupRows& Rows() const { return rows_; }

  signals:
    // The row under the pointer changed (kNoItem: none).
    void hoverChanged(int row);
    // The left button was released on the pop-up; `row` is the row hovered at the last
    // movement (kNoItem: none).
    void released(int row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    skin::PopupRows rows_;
    int hoverRows_;
    std::vector<std::string> texts_;
    skinui::PopupPictures pictures_;
    QFont font_;
    QImage canvas_;
    skin::PopupPointer pointer_;
};

}  // namespace trq::app
