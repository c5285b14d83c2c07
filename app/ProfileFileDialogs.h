#pragma once

// Main page items 14 and 15: a profile file chosen in a file dialog is read into the
// settings being edited, or those settings are written to one. Import changes memory only
// (Save or Apply store it); a file that cannot be used is told in a message box naming it
// and the reason, and then nothing has changed. An import that would leave no button with
// Left Click is asked about first; values brought into range are named in one message.

#include <QPointer>
#include <QWidget>
#include <filesystem>

#include "app/FileDialog.h"
#include "app/WindowHooks.h"

namespace trq::driver {
class MouseDriver;
}

namespace trq::app {

// The dialog of each action: profile files "*.ini", starting in `folder`; Save appends
// ".ini" to a bare name and asks before replacing a file.
FileDialogRequest ProfileFileRequest(FileDialogMode mode, base::Language language,
                                     const std::filesystem::path& folder);

class ProfileFileDialogs final : public ProfileFileHooks {
  public:
    // `driver` must outlive this; `folder` is where the dialogs start.
    ProfileFileDialogs(driver::MouseDriver& driver, std::filesystem::path folder);

    // The window that owns the dialogs and the message boxes.
    void SetWindow(QWidget* window) { window_ = window; }

    void ImportProfile() override;
    void ExportProfile() override;
    void SetDoneTeller(DoneTeller tell) override { tellDone_ = std::move(tell); }

  private:
    driver::MouseDriver& driver_;
    std::filesystem::path folder_;
    QPointer<QWidget> window_;
    DoneTeller tellDone_;
};

}  // namespace trq::app
