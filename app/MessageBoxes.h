#pragma once

// The program's message boxes: captioned with its name, in the skin's colours
// (DialogStyle), their buttons labelled in the interface language. Window thread only.
// Once a stop is requested (StopRequest) no box opens: a box would hold the program on its
// way out until it is answered.

#include <QString>

#include "base/Language.h"

class QWidget;

namespace trq::app {

// The OK box. `parent` (may be null) owns it and it is centred on it. Returns when the user
// closed it, or at once (the text on stderr) when a stop was requested.
void ShowMessageBox(QWidget* parent, const QString& text, base::Language language);

// A Yes/No question, No the default and what Escape chooses. True only for Yes; false when
// a stop was requested or the box was closed any other way.
bool AskYesNo(QWidget* parent, const QString& text, base::Language language);

// Tests: the next AskYesNo shows no box and returns `yes`; its text is kept for
// LastQuestion. One answer per call.
void AnswerNextQuestion(bool yes);
// The text of the last question asked (shown or answered ahead), empty before any.
QString LastQuestion();

}  // namespace trq::app
