#pragma once

// The look of every box the program shows (message boxes, the about box, file dialogs):
// the skin's dark panels, white text and cyan accents, so no box flashes the desktop's
// light default beside the dark window. One palette and one style sheet, kept here.

class QPalette;
class QString;
class QWidget;

namespace trq::app {

// The colours, for widgets that paint themselves.
QPalette DialogPalette();
// The rules for buttons, edits, lists and scroll bars on top of the palette.
QString DialogStyleSheet();

// Gives `box` (and everything inside it) the palette and the style sheet. Call it before
// the box is shown.
void ApplyDialogStyle(QWidget& box);

}  // namespace trq::app
