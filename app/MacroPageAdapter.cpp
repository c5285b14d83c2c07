/*
 * Wires MacroPage to the window's file dialogs and to a MacroRecording. MacroFileDialogs builds a
 * chooser whose two questions open the shared file dialog in open or save mode. MacroPageAdapter
 * owns the recording, a RecorderLink that passes the page's RecorderControl calls on to it, and
 * the page; Qt connections carry the recording's Changed and Stopped signals to the page. The
 * other methods forward the window's calls to the page, except that MacrosChanged lets the
 * recording follow the core before the page redraws.
 */
#include "app/MacroPageAdapter.h"

#include "app/FileDialog.h"
#include "driver/MouseDriver.h"

namespace trq::app {
namespace {

std::optional<std::filesystem::path> AskForMacroFile(QWidget* owner,
                                                     const std::filesystem::path& folder,
                                                     FileDialogMode mode, base::Language language) {
    // The titles come as export and import pairs, each in English and Chinese, for macro files
    // with the dat extension.
    return AskForFile(
        owner, FileKindRequest(mode, language, folder,
                               {"Export macros", "导出宏", "Import macros", "导入宏"}, "dat"));
}

}  // namespace

app::MacroFileChooser MacroFileDialogs(driver::MouseDriver& driver) {
    app::MacroFileChooser chooser;
    // The driver is captured by reference and must outlive the chooser; its language is read at
    // each question, so a language switch after this call is followed.
    chooser.openFile = [&driver](QWidget* owner, const std::filesystem::path& folder) {
        return AskForMacroFile(owner, folder, FileDialogMode::Open, driver.Language());
    };
    chooser.saveFile = [&driver](QWidget* owner, const std::filesystem::path& folder) {
        return AskForMacroFile(owner, folder, FileDialogMode::Save, driver.Language());
    };
    return chooser;
}

// The page's view of the recorder.
class MacroPageAdapter::RecorderLink final : public app::RecorderControl {
  public:
    // Holds a reference only: the adapter's recording must outlive the link.
    explicit RecorderLink(MacroRecording& recording) : recording_(recording) {}
    bool Active() const override { return recording_.Active(); }
    bool Start(QWidget& window, int macroIndex) override {
        return recording_.Start(window, macroIndex);
    }
    void Stop() override { recording_.Stop(); }
    int PressCount() const override { return recording_.PressCount(); }
    int ReleaseCount() const override { return recording_.ReleaseCount(); }
    macros::MacroRecord Record() const override { return recording_.Record(); }

  private:
    MacroRecording& recording_;
};

// The link takes a reference to recording_, which must already be constructed when the link is
// made.
MacroPageAdapter::MacroPageAdapter(driver::MouseDriver& driver, base::Notifier& notifier,
                                   app::MacroFileChooser files)
    : recording_(driver),
      link_(std::make_unique<RecorderLink>(recording_)),
      page_(driver, notifier, std::move(files)) {
    // Without a recorder, ToggleRecording returns at once, so this gives the page's record button
    // its effect.
    page_.SetRecorder(link_.get());
    // page_ is the context of both connections, so they end when the page is destroyed.
    QObject::connect(&recording_, &MacroRecording::Changed, &page_,
                     &app::MacroPage::RecordingChanged);
    QObject::connect(&recording_, &MacroRecording::Stopped, &page_,
                     &app::MacroPage::RecordingStopped);
}

MacroPageAdapter::~MacroPageAdapter() {
    // The keyboard goes back before anything else goes.
    recording_.Stop();
}

void MacroPageAdapter::CreateControls(QWidget& window, const skin::SkinLayouts& layouts) {
    page_.CreateControls(window, layouts);
}

void MacroPageAdapter::DestroyControls() {
    page_.DestroyControls();
}

void MacroPageAdapter::RefreshMacroNameList() {
    page_.RefreshMacroNameList();
}

void MacroPageAdapter::MacrosChanged() {
    // The recording first: the page then shows the macros without it.
    recording_.FollowCore();
    page_.MacrosChanged();
}

void MacroPageAdapter::LoadContextMenu(base::Language language) {
    page_.LoadContextMenu(language);
}

// Presses that are not this page's buttons are ignored.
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
