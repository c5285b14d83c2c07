#pragma once

// The left-button warning: a modal dialog in the shape of its mask picture with the warning
// layout's two answers and message. It forwards the pointer to the warning's rules
// (skin/LeftButtonWarning.h): a release on an answer ends it with that answer; Enter goes
// on, Escape (or closing it any other way) cancels.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRegion>

#include "skin/LeftButtonWarning.h"
#include "skin/SkinLayout.h"
#include "skin/ui/PopupPainter.h"

namespace trq::app {

class WarningDlg : public QDialog {
    Q_OBJECT

  public:
    // `shape`: the window's region (empty: the whole rectangle); the dialog takes the size
    // of `pictures.normal`. `warning` must outlive the dialog.
    WarningDlg(QWidget* owner, const skin::SkinLayout& warning, skinui::PopupPictures pictures,
               const QRegion& shape, const QFont& font);

    std::uint8_t Hover() const { return hover_; }

    // Results skin::kWarningGoOn and skin::kWarningCancel.
    void accept() override;
    void reject() override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const skin::SkinLayout& warning_;
    skinui::PopupPictures pictures_;
    QFont font_;
    QImage canvas_;
    std::uint8_t hover_ = skin::kNoItem;
};

}  // namespace trq::app
