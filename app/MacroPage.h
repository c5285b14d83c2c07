#pragma once

// The Advanced page's macro editor on the window: the repeat-count edit, the name edit, the
// macro name list and the step list (created on entering the page, destroyed on leaving it),
// the step list's context menu, and the page's buttons. Every change of a macro is made by
// the core (driver::MouseDriver, rules in macros/); the controls only show the core's table
// and forward what the user does. Whoever changes the macros (this page, the tool through
// the running copy, a language switch, a reset), the core's Macros notice reaches
// MacrosChanged, and the page then shows the core's macros again. An action on a page that
// does not show the core's macros as they are now (a notice still on its way) only brings
// the page up to date: it never acts on a macro the user did not see. Window thread only.

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/MacroFileChooser.h"
#include "base/Language.h"
#include "base/Notifier.h"
#include "macros/MacroRecord.h"
#include "macros/MacroTables.h"
#include "skin/SkinLayout.h"
#include "skin/StatusLine.h"
#include "skin/ui/CEditableListBox.h"

class QWidget;

namespace trq::driver {
class MouseDriver;
}
namespace trq::skinui {
class CTrqMenu;
}

namespace trq::app {

// What the page asks of the macro recorder.
class RecorderControl {
  public:
    virtual ~RecorderControl() = default;
    virtual bool Active() const = 0;
    // Records into user macro `macroIndex`; the keyboard goes to `window` meanwhile. False
    // when it did not start.
    virtual bool Start(QWidget& window, int macroIndex) = 0;
    virtual void Stop() = 0;
    virtual int PressCount() const = 0;
    virtual int ReleaseCount() const = 0;
    // The macro as recorded so far (its stepCount the steps recorded).
    virtual macros::MacroRecord Record() const = 0;
};

// Control ids, as the page has always had them (object names carry them for tests and tools).
inline constexpr int kRepeatCountEditId = 10004;
inline constexpr int kNameEditId = 10000;
inline constexpr int kNameListId = 10001;
inline constexpr int kStepListId = 10002;

class MacroPage : public QObject {
    Q_OBJECT

  public:
    // `driver` and `notifier` must outlive the page.
    MacroPage(driver::MouseDriver& driver, base::Notifier& notifier, MacroFileChooser files,
              QObject* parent = nullptr);
    ~MacroPage() override;

    // May be null (Record then does nothing); must outlive the page otherwise.
    void SetRecorder(RecorderControl* recorder) { recorder_ = recorder; }

    void CreateControls(QWidget& window, const skin::SkinLayouts& layouts);
    // Stops a running recording first, so the keyboard is never left grabbed.
    void DestroyControls();
    // Fills the name list from the core and selects its current macro (entering the page).
    void RefreshMacroNameList();
    // The core's macros changed (its Macros notice): the page shows them as they are now.
    // The selection stays on the macro it was on while that macro is still there (the same
    // line of an unchanged list of names; else the same macro, then the same name, found
    // anywhere in the new list); otherwise it goes to the core's current macro. A change of
    // the selected macro or of the list ends an open delay edit, discarded, and closes the
    // step list's menu. Nothing happens when nothing the page shows changed.
    void MacrosChanged();
    // Builds the step list's context menu in `language`; the controls take its font.
    void LoadContextMenu(base::Language language);

    // The page's buttons.
    void ImportMacros();
    void ExportMacros();
    void NewMacro();
    void DeleteMacro();
    void ToggleRecording();
    void SaveMacroSettings();
    void ToggleRepeatMode();

    // The recorder added a step: the list shows what is recorded so far, its last line
    // selected.
    void RecordingChanged();

    // Told when exporting the macros or saving the macro settings worked (the window's
    // status line says so).
    void SetDoneTeller(std::function<void(const skin::StatusNote&)> tell) {
        tellDone_ = std::move(tell);
    }
    // Recording ended (by the button, the window hidden or minimised, or the core because
    // the macros were replaced): the page shows the core's macros, the recorded one as
    // stored. The name list, locked while recording, takes clicks again.
    void RecordingStopped();

    // A right-button release at `globalPos` on the step list: picks the line and the step the
    // menu's commands act on, and shows the menu when the release was on a line (or anywhere
    // in an empty list).
    void OpenContextMenu(QPoint globalPos);
    // A command of the context menu (either language's id).
    void RunCommand(int id);

    bool Recording() const;
    int PressCount() const;
    int ReleaseCount() const;

    // --- What tests look at (null while the page is not shown) ---
    QLineEdit* RepeatCountEdit() const { return repeatCount_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QListWidget* NameList() const { return nameList_; }
    skinui::CEditableListBox* StepList() const { return stepList_; }
    skinui::CTrqMenu* ContextMenu() const { return contextMenu_; }
    int SelectedLine() const { return selectedLine_; }

  private:
    void SelectMacro();
    // Shows `table` with line `line` selected (brought into the list) and made the core's
    // current macro; the name edit gets its name when `showName`.
    void ShowMacros(const macros::UserMacroTable& table, int line, bool showName);
    // The line to select after the core's table became `table` (see MacrosChanged).
    int LineFor(const macros::UserMacroTable& table) const;
    // Whether the page shows the core's macros as they are now: the same names, and the
    // current macro's steps on the step list.
    bool ShowsCore() const;
    // When the page does not show the core's macros, shows them and returns true: an action
    // the user chose from what was shown is then not carried out.
    bool CaughtUp();
    // An open delay edit is discarded and the step list's menu closed.
    void EndEditing();
    void RefreshStepList(int macro);
    // Returns the lines shown.
    std::vector<std::string> ShowSteps(const macros::MacroRecord& record, int selectLine);
    void ApplyEditedDelay();
    void ShowRepeatEdit(const std::string& text, bool enabled);
    void SelectNameLine(int line);
    void SelectStepLine(int line);
    void Report(const std::string& message);

    driver::MouseDriver& driver_;
    base::Notifier& notifier_;
    MacroFileChooser files_;
    RecorderControl* recorder_ = nullptr;
    base::Language language_ = base::Language::English;

    QPointer<QWidget> window_;
    QPointer<QLineEdit> repeatCount_;
    QPointer<QLineEdit> nameEdit_;
    QPointer<QListWidget> nameList_;
    QPointer<skinui::CEditableListBox> stepList_;
    skinui::CTrqMenu* contextMenu_ = nullptr;  // owned

    // What the controls show of the core's table: the names, and the macro whose steps the
    // step list shows (-1: none) with its record as it was then and the lines.
    std::vector<std::u16string> shownNames_;
    int shownMacro_ = -1;
    macros::MacroRecord shownRecord_ = macros::EmptyMacro();
    std::vector<std::string> shownLines_;

    bool selectedLineSet_ = false;
    int selectedLine_ = 0;
    int pressCount_ = 0;
    int releaseCount_ = 0;
    int contextMacro_ = -1;
    int contextStep_ = 0;
    int contextLineCount_ = 0;
    std::function<void(const skin::StatusNote&)> tellDone_;
};

}  // namespace trq::app
