/*
 * Builds one dark look for dialog boxes from a small set of colours, as a QPalette and as a style
 * sheet that reuses the same colours, and ApplyDialogStyle puts both on a box. The palette covers
 * widgets the sheet does not name. The sheet repeats the text colours, because a styled widget
 * ignores its parent's palette.
 */
#include "app/DialogStyle.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace trq::app {
namespace {

// Taken from the skin's pictures: the window's background, its framed panels and edits,
// the buttons' frame, the selected tab's fill and its underline.
constexpr QRgb kBackground = 0x13161d;
constexpr QRgb kPanel = 0x1c2029;
constexpr QRgb kFrame = 0x37424a;
constexpr QRgb kSelected = 0x0a4b5f;
constexpr QRgb kAccent = 0x3fbae3;
constexpr QRgb kText = 0xffffff;
constexpr QRgb kDimText = 0x7d8791;

// QColor::name() gives the "#rrggbb" form the style sheet expects; a QRgb's alpha byte is dropped
// there.
QString Hex(QRgb rgb) {
    return QColor(rgb).name();
}

}  // namespace

QPalette DialogPalette() {
    QPalette p;
    // Active and Inactive get the same roles, so a box that loses focus keeps its look; only
    // Disabled differs, set below.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, QColor(kBackground));
        p.setColor(group, QPalette::WindowText, QColor(kText));
        p.setColor(group, QPalette::Base, QColor(kPanel));
        p.setColor(group, QPalette::AlternateBase, QColor(kBackground));
        p.setColor(group, QPalette::Text, QColor(kText));
        p.setColor(group, QPalette::Button, QColor(kPanel));
        p.setColor(group, QPalette::ButtonText, QColor(kText));
        p.setColor(group, QPalette::Highlight, QColor(kSelected));
        p.setColor(group, QPalette::HighlightedText, QColor(kText));
        p.setColor(group, QPalette::ToolTipBase, QColor(kPanel));
        p.setColor(group, QPalette::ToolTipText, QColor(kText));
        p.setColor(group, QPalette::PlaceholderText, QColor(kDimText));
        p.setColor(group, QPalette::Link, QColor(kAccent));
        // Light, Midlight and Mid all take the frame colour, so a bevel a style draws from them
        // shows as one flat edge rather than a raised one.
        p.setColor(group, QPalette::Light, QColor(kFrame));
        p.setColor(group, QPalette::Midlight, QColor(kFrame));
        p.setColor(group, QPalette::Mid, QColor(kFrame));
        p.setColor(group, QPalette::Dark, QColor(kBackground));
        p.setColor(group, QPalette::Shadow, QColor(Qt::black));
    }
    // Disabled texts of every kind share the dim colour, the one the placeholder text uses above.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        p.setColor(QPalette::Disabled, role, QColor(kDimText));
    }
    // Disabled windows, buttons and edits fall back to the plain background, so a disabled edit or
    // button loses its panel fill and reads as inactive.
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
        p.setColor(QPalette::Disabled, role, QColor(kBackground));
    }
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(kBackground));
    return p;
}

// The arg() call fills the markers by number, not by where they appear: %1 panel, %2 text, %3
// frame, %4 accent, %5 selected, %6 dim text, %7 background. Adding a colour means a new %8 and an
// eighth argument.
QString DialogStyleSheet() {
    // A widget under a style sheet takes its colours from the sheet, not from the palette
    // its parent was given: the texts' colour is said here again.
    return QStringLiteral(
               "QDialog { background: %7; color: %2; }"
               "QLabel, QCheckBox, QRadioButton { color: %2; background: transparent; }"
               "QPushButton { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 3px; padding: 4px 14px; min-width: 64px; }"
               "QPushButton:hover { border-color: %4; }"
               "QPushButton:default, QPushButton:focus { border-color: %4; }"
               "QPushButton:pressed { background: %5; }"
               "QPushButton:disabled { color: %6; border-color: %3; }"
               "QLineEdit, QComboBox { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 2px; padding: 2px 4px; selection-background-color: %5; }"
               "QLineEdit:focus, QComboBox:focus { border-color: %4; }"
               "QComboBox QAbstractItemView { background: %1; color: %2;"
               " selection-background-color: %5; border: 1px solid %3; }"
               "QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
               " selection-background-color: %5; selection-color: %2; }"
               "QHeaderView::section { background: %7; color: %2; border: none;"
               " border-right: 1px solid %3; padding: 2px 4px; }"
               "QToolButton { background: %1; border: 1px solid %3; border-radius: 2px; }"
               "QToolButton:hover { border-color: %4; }"
               "QScrollBar { background: %7; }"
               "QScrollBar::handle { background: %3; border-radius: 3px; }")
        .arg(Hex(kPanel), Hex(kText), Hex(kFrame), Hex(kAccent), Hex(kSelected), Hex(kDimText),
             Hex(kBackground));
}

// The palette goes on first and autofill lets it paint the box's background; the sheet set after
// it then styles the box's children.
void ApplyDialogStyle(QWidget& box) {
    box.setPalette(DialogPalette());
    box.setAutoFillBackground(true);
    box.setStyleSheet(DialogStyleSheet());
}

}  // namespace trq::app
