#pragma once

// Answering the program's modal dialogs from a test: a modal dialog runs its own loop, so
// the answer is given from inside that loop once the dialog is up.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

namespace trq::test {

// Runs `act` on the next modal widget of type T once it is up, from inside its own loop.
template <typename T>
void WhenShown(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*shown);
    });
    timer->start();
}

// Types `name` into the file dialog's name field and presses its accept button.
inline void TypeAndAccept(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no accept button";
}

}  // namespace trq::test
