#include "app/MacroPageAdapter.h"

namespace trq::app {

MacroPageAdapter::MacroPageAdapter(driver::MouseDriver& driver, base::Notifier& notifier,
                                   macrosui::MacroFileChooser files)
    : page_(driver, notifier, std::move(files)) {}

void MacroPageAdapter::CreateControls(QWidget& window, const skin::SkinLayouts& layouts) {
    page_.CreateControls(window, layouts);
}

void MacroPageAdapter::DestroyControls() {
    page_.DestroyControls();
}

void MacroPageAdapter::RefreshMacroNameList() {
    page_.RefreshMacroNameList();
}

void MacroPageAdapter::LoadContextMenu(base::Language language) {
    page_.LoadContextMenu(language);
}

void MacroPageAdapter::Act(skin::PressKind kind) {
    using skin::PressKind;
    switch (kind) {
        case PressKind::ImportMacros:
            page_.ImportMacros();
            break;
        case PressKind::ExportMacros:
            page_.ExportMacros();
            break;
        case PressKind::NewMacro:
            page_.NewMacro();
            break;
        case PressKind::DeleteMacro:
            page_.DeleteMacro();
            break;
        case PressKind::ToggleRecording:
            page_.ToggleRecording();
            break;
        case PressKind::SaveMacroSettings:
            page_.SaveMacroSettings();
            break;
        case PressKind::ToggleRepeatMode:
            page_.ToggleRepeatMode();
            break;
        default:
            break;
    }
}

bool MacroPageAdapter::Recording() const {
    return page_.Recording();
}

int MacroPageAdapter::PressCount() const {
    return page_.PressCount();
}

int MacroPageAdapter::ReleaseCount() const {
    return page_.ReleaseCount();
}

}  // namespace trq::app
