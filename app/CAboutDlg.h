#pragma once

#include <QDialog>

#include "base/Language.h"

namespace trq::app {

// The about box: its title, the icon, the version, a line on what the program does and an
// OK button, in the interface language and the skin's colours.
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(base::Language language, QWidget* parent = nullptr);
};

}  // namespace trq::app
