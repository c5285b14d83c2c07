#include "app/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <iostream>

#include "app/DialogStyle.h"
#include "app/StopRequest.h"
#include "base/Messages.h"

namespace trq::app {
namespace {

QString Caption() {
    return QString::fromUtf8(base::kAppName.data(), static_cast<qsizetype>(base::kAppName.size()));
}

QString Label(base::Language language, const char* english, const char* chinese) {
    return QString::fromUtf8(language == base::Language::English ? english : chinese);
}

void ConfigureBox(QMessageBox& box, const QString& text) {
    box.setWindowTitle(Caption());
    box.setText(text);
    ApplyDialogStyle(box);
}

bool StopAlreadyRequested(const QString& text) {
    if (!StopRequest::Requested()) return false;
    std::cerr << "trq-gmouse: " << text.toStdString() << '\n';
    return true;
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& text, base::Language language) {
    if (StopAlreadyRequested(text)) return;
    QMessageBox box(parent);
    ConfigureBox(box, text);
    box.setIcon(QMessageBox::Information);
    QPushButton* ok = box.addButton(Label(language, "OK", "确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text, base::Language language) {
    if (StopAlreadyRequested(text)) return false;
    QMessageBox box(parent);
    ConfigureBox(box, text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(Label(language, "Yes", "是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(Label(language, "No", "否"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace trq::app
