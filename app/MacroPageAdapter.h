#pragma once

// The window's macro page hooks, carried out by the macro page editor (MacroPage)
// with the recorder (MacroRecording) and the program's file dialogs.

#include <memory>

#include "app/MacroPage.h"
#include "app/MacroRecording.h"
#include "app/WindowHooks.h"

namespace trq::app {

// The macro files' dialogs: "*.dat" files, starting in `folder`, ".dat" added to a name
// typed without one, and a question before a file is replaced; in the interface language.
app::MacroFileChooser MacroFileDialogs(driver::MouseDriver& driver);

class MacroPageAdapter final : public MacroPageHooks {
  public:
    // `driver` and `notifier` must outlive it.
    MacroPageAdapter(driver::MouseDriver& driver, base::Notifier& notifier,
                     app::MacroFileChooser files);
    MacroPageAdapter(driver::MouseDriver& driver, base::Notifier& notifier)
        : MacroPageAdapter(driver, notifier, MacroFileDialogs(driver)) {}
    ~MacroPageAdapter() override;

    void CreateControls(QWidget& window, const skin::SkinLayouts& layouts) override;
    void DestroyControls() override;
    void RefreshMacroNameList() override;
    void MacrosChanged() override;
    void LoadContextMenu(base::Language language) override;
    void Act(skin::PressKind kind) override;
    void SetDoneTeller(DoneTeller tell) override { page_.SetDoneTeller(std::move(tell)); }
    bool Recording() const override;
    int PressCount() const override;
    int ReleaseCount() const override;

    app::MacroPage& Page() { return page_; }
    MacroRecording& Recorder() { return recording_; }

  private:
    class RecorderLink;

    MacroRecording recording_;
    std::unique_ptr<RecorderLink> link_;
    app::MacroPage page_;
};

}  // namespace trq::app
