/*
 * Builds the modal about box: the icon, version line and description sit in a row above an OK
 * button, every text chosen by InLanguage for the given language, and the dialog style applied
 * last, once every child exists.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppIcon.h"
#include "app/DialogStyle.h"
#include "app/InLanguage.h"

namespace trq::app {
CAboutDlg::CAboutDlg(base::Language language, QWidget* parent) : QDialog(parent) {
    setWindowTitle(InLanguage(language, "About TRQ_GMouse", "关于 TRQ_GMouse"));
    setModal(true);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* version =
        new QLabel(InLanguage(language, "TRQ_GMouse Version 1.0", "TRQ_GMouse 版本 1.0"), this);
    auto* detail = new QLabel(InLanguage(language,
                                         "Settings, macros and button functions for the ZQ-K770 "
                                         "gaming mouse",
                                         "ZQ-K770 游戏鼠标的设置、宏和按键功能"),
                              this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(InLanguage(language, "OK", "确定"), QDialogButtonBox::AcceptRole);
    // OK is the default button, so Enter accepts; the box's accepted signal ends exec() through
    // QDialog::accept.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(detail);
    auto* row = new QHBoxLayout;
    // The icon keeps to the top while the texts' column takes the row's spare width (stretch 1).
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    ApplyDialogStyle(*this);
}

}  // namespace trq::app
