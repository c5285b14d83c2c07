#pragma once

// The window's macro page hooks, carried out by the macro page editor (macros/ui/MacroPage)
// and the recorder.

#include "app/WindowHooks.h"
#include "macros/ui/MacroPage.h"

namespace trq::app {

class MacroPageAdapter final : public MacroPageHooks {
  public:
    // `driver` and `notifier` must outlive it.
    MacroPageAdapter(driver::MouseDriver& driver, base::Notifier& notifier,
                     macrosui::MacroFileChooser files = macrosui::SystemMacroFileDialogs());

    void CreateControls(QWidget& window, const skin::SkinLayouts& layouts) override;
    void DestroyControls() override;
    void RefreshMacroNameList() override;
    void LoadContextMenu(base::Language language) override;
    void Act(skin::PressKind kind) override;
    bool Recording() const override;
    int PressCount() const override;
    int ReleaseCount() const override;

    macrosui::MacroPage& Page() { return page_; }

  private:
    macrosui::MacroPage page_;
};

}  // namespace trq::app
