/*
 * Builds the OK and Yes/No boxes on a shared caption and style, with a test hook that answers the
 * next question ahead and keeps each question's text.
 */
#include "app/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <iostream>
#include <optional>
#include <utility>

#include "app/DialogStyle.h"
#include "app/InLanguage.h"
#include "app/StopRequest.h"
#include "base/Messages.h"

namespace trq::app {
namespace {

QString Caption() {
    return QString::fromUtf8(base::kAppName.data(), static_cast<qsizetype>(base::kAppName.size()));
}

void ConfigureBox(QMessageBox& box, const QString& text) {
    box.setWindowTitle(Caption());
    box.setText(text);
    ApplyDialogStyle(box);
}

// Window thread only, as every box.
std::optional<bool> nextAnswer;
QString lastQuestion;

// Once a stop is requested, the text goes to stderr with the program's prefix and the caller opens
// no box.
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
    QPushButton* ok = box.addButton(InLanguage(language, "OK", "确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text, base::Language language) {
    // Kept before the answer-ahead and the stop check, so LastQuestion has every question even
    // when no box opens.
    lastQuestion = text;
    // exchange clears the stored answer as it reads it, so each AnswerNextQuestion serves exactly
    // one call.
    if (const std::optional<bool> answer = std::exchange(nextAnswer, std::nullopt)) return *answer;
    if (StopAlreadyRequested(text)) return false;
    QMessageBox box(parent);
    ConfigureBox(box, text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(InLanguage(language, "Yes", "是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(InLanguage(language, "No", "否"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // Anything but the Yes button, Escape included, returns false.
    return box.clickedButton() == yes;
}

void AnswerNextQuestion(bool yes) {
    nextAnswer = yes;
}

QString LastQuestion() {
    return lastQuestion;
}

}  // namespace trq::app
