/*
 * Builds the macro page's controls on the window and keeps them showing the core's user macro
 * table. The helpers in the unnamed namespace turn skin boxes into rectangles, style the controls,
 * and flatten the table into names and step lines. The shown* fields record what the controls
 * display: ShowMacros and RefreshStepList write them, and MacrosChanged, LineFor and ShowsCore
 * compare them with the core. Each user action first calls CaughtUp, and only redraws when the
 * page is out of date. While the recorder is active, the name list is disabled and the step list
 * shows the recorder's record instead of the core's.
 */
#include "app/MacroPage.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "base/FileResult.h"
#include "base/IniFile.h"
#include "driver/MouseDriver.h"
#include "macros/MacroFile.h"
#include "macros/MacroPageRules.h"
#include "macros/StepList.h"
#include "macros/StepMenu.h"
#include "skin/ui/CEditableListBox.h"
#include "skin/ui/CTrqMenu.h"
#include "skin/ui/SkinFonts.h"

namespace trq::app {
namespace {

// SkinBox holds edges and QRect wants a size, so left 10 and right 50 give a width of 40.
QRect ToRect(const skin::SkinBox& box) {
    return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

// White text on black in the language's font, enabled or not.
void StyleControl(QWidget& control, base::Language language) {
    // All three colour groups get the same colours, so a control looks the same out of focus or
    // disabled (the repeat edit is disabled whenever repeat mode is off).
    QPalette palette = control.palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::Window, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::white);
    }
    control.setPalette(palette);
    control.setFont(skinui::MakeSkinFontForLanguage(language));
}

// Recursive: each child entry is converted the same way, so the built menu keeps the step menu's
// full depth of submenus.
skinui::MenuNode NodeOf(const macros::StepMenuEntry& entry) {
    skinui::MenuNode node{skin::MenuEntry{entry.text, entry.id}};
    for (const macros::StepMenuEntry& child : entry.children)
        node.children.push_back(NodeOf(child));
    return node;
}

// Bounded by the capacity as well as macroCount, so a count above kUserMacroCapacity never reads
// past records; a zero or negative count gives an empty list.
std::vector<std::u16string> NamesOf(const macros::UserMacroTable& table) {
    std::vector<std::u16string> names;
    for (int i = 0; i < table.macroCount && i < macros::kUserMacroCapacity; ++i)
        names.push_back(macros::MacroName(table.records[static_cast<std::size_t>(i)]));
    return names;
}

// `macro` must index a real record: callers pass only a line checked first (line >= 0 in
// MacrosChanged, shownMacro_ >= 0 in ShowsCore).
std::vector<std::string> StepLinesOf(const macros::UserMacroTable& table, int macro) {
    return macros::StepListLines(table.records[static_cast<std::size_t>(macro)]).lines;
}

// The object name carries the numeric id so tests and tools can find the edit; the window is its
// Qt parent.
QLineEdit* MakeEdit(QWidget& window, const skin::SkinBox& area, int id, base::Language language) {
    auto* edit = new QLineEdit(&window);
    edit->setObjectName(QString::number(id));
    edit->setAlignment(Qt::AlignCenter);
    edit->setGeometry(ToRect(area));
    StyleControl(*edit, language);
    return edit;
}

}  // namespace

// Only stores its collaborators: every QPointer stays null until CreateControls, and the null
// checks in the other methods rely on that.
MacroPage::MacroPage(driver::MouseDriver& driver, base::Notifier& notifier, MacroFileChooser files,
                     QObject* parent)
    : QObject(parent), driver_(driver), notifier_(notifier), files_(std::move(files)) {}

// DestroyControls stops a running recording before the controls go; the context menu is built
// without a Qt parent, so the page deletes it itself.
MacroPage::~MacroPage() {
    DestroyControls();
    delete contextMenu_;
}

void MacroPage::CreateControls(QWidget& window, const skin::SkinLayouts& layouts) {
    // A second call replaces the old controls instead of adding more, and the shown* state is
    // emptied so the next refresh compares against nothing and fills every control.
    DestroyControls();
    window_ = &window;
    shownNames_.clear();
    shownMacro_ = -1;
    shownLines_.clear();
    language_ = driver_.Language();
    // Done once per page object: later visits keep the line the user last picked. Example: a
    // current macro with 3 steps gives 2*3-2 = 4; with 0 steps max keeps it at 0. The clamp keeps
    // an out-of-range currentMacro from indexing past records.
    if (!selectedLineSet_) {
        // Where the list's selection starts: the current macro's last key line.
        const macros::UserMacroTable table = driver_.UserMacros();
        const int current = std::clamp(table.currentMacro, 0, macros::kUserMacroCapacity - 1);
        selectedLine_ =
            std::max(0, 2 * table.records[static_cast<std::size_t>(current)].stepCount - 2);
        selectedLineSet_ = true;
    }

    repeatCount_ = MakeEdit(window, layouts.repeatCountArea, kRepeatCountEditId, language_);
    nameEdit_ = MakeEdit(window, layouts.macroNameArea, kNameEditId, language_);

    nameList_ = new QListWidget(&window);
    nameList_->setObjectName(QString::number(kNameListId));
    nameList_->setGeometry(ToRect(layouts.macroListArea));
    nameList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    nameList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StyleControl(*nameList_, language_);
    // ShowMacros and SelectNameLine block this signal, so only the user's own picks reach
    // SelectMacro.
    connect(nameList_, &QListWidget::currentRowChanged, this, [this] { SelectMacro(); });

    stepList_ = new skinui::CEditableListBox(&window);
    stepList_->setObjectName(QString::number(kStepListId));
    stepList_->setGeometry(ToRect(layouts.stepListArea));
    stepList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stepList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-item scrolling makes the scroll bar's value a row count, which OpenContextMenu hands to
    // ContextLine with the row height.
    stepList_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StyleControl(*stepList_, language_);
    // A right-button release opens the step menu; editDone writes an edited delay back to the
    // core.
    connect(stepList_, &skinui::CEditableListBox::rightButtonReleased, this,
            &MacroPage::OpenContextMenu);
    connect(stepList_, &skinui::CEditableListBox::editDone, this, &MacroPage::ApplyEditedDelay);

    // Children added to a window that is already visible stay hidden until shown.
    for (QWidget* control :
         std::initializer_list<QWidget*>{repeatCount_, nameEdit_, nameList_, stepList_}) {
        control->show();
    }
}

void MacroPage::DestroyControls() {
    // The recording is stopped before the controls go, so the keyboard is not left with the
    // recorder.
    if (recorder_ != nullptr && recorder_->Active()) recorder_->Stop();
    if (contextMenu_ != nullptr) contextMenu_->close();
    // When the window already destroyed a control, its QPointer is null and delete does nothing;
    // after the delete each QPointer reads null, which later null checks depend on.
    delete repeatCount_.data();
    delete nameEdit_.data();
    delete nameList_.data();
    delete stepList_.data();
}

void MacroPage::LoadContextMenu(base::Language language) {
    language_ = language;
    // Deleting the old menu also drops its connection, so commands are never delivered twice after
    // a language switch.
    delete contextMenu_;
    std::vector<skinui::MenuNode> nodes;
    for (const macros::StepMenuEntry& entry : macros::StepMenuEntries(language)) {
        nodes.push_back(NodeOf(entry));
    }
    contextMenu_ = skinui::BuildTrqMenu(std::span<const skinui::MenuNode>(nodes), nullptr);
    // Queued: RunCommand runs after the menu's own handling of the click has returned.
    connect(contextMenu_, &skinui::CTrqMenu::commandChosen, this, &MacroPage::RunCommand,
            Qt::QueuedConnection);
    for (QWidget* control :
         std::initializer_list<QWidget*>{repeatCount_, nameEdit_, nameList_, stepList_}) {
        // Controls not created yet are skipped; CreateControls gives them the font when they are
        // made.
        if (control != nullptr) control->setFont(skinui::MakeSkinFontForLanguage(language));
    }
}

// --- The name list ---

void MacroPage::RefreshMacroNameList() {
    if (!nameList_) return;
    const macros::UserMacroTable table = driver_.UserMacros();
    // Selects the core's current macro and puts its name in the name edit.
    ShowMacros(table, table.currentMacro, true);
}

void MacroPage::MacrosChanged() {
    if (!nameList_) return;
    const macros::UserMacroTable table = driver_.UserMacros();
    const int line = LineFor(table);
    // The same names with the same line selected: only the steps or settings of that macro can
    // differ.
    const bool sameMacro = NamesOf(table) == shownNames_ && line == shownMacro_;
    if (sameMacro &&
        (line < 0 || (table.currentMacro == line && StepLinesOf(table, line) == shownLines_))) {
        // Nothing shown changed (a repeat setting, or the notice of the page's own change).
        if (line >= 0) shownRecord_ = table.records[static_cast<std::size_t>(line)];
        return;
    }
    // The name edit is rewritten only when the list or the selection changed, so a name being
    // typed survives a change of steps alone.
    ShowMacros(table, line, !sameMacro);
}

// Order of preference: unchanged names keep the line; else the same record, then the same name
// anywhere; else the core's current macro. Example: names A,B,C with B shown; A deleted leaves
// B,C, and B's record is found at 0.
int MacroPage::LineFor(const macros::UserMacroTable& table) const {
    if (table.macroCount <= 0) return -1;
    const std::vector<std::u16string> names = NamesOf(table);
    if (names == shownNames_) {
        // The recording's macro stays in its place until the core ends the recording.
        if (Recording()) return nameList_->currentRow();
        if (shownMacro_ >= 0) return shownMacro_;
    }
    // shownMacro_ must index shownNames_ before that name is looked up in the new list.
    if (shownMacro_ >= 0 && shownMacro_ < static_cast<int>(shownNames_.size())) {
        for (int i = 0; i < table.macroCount; ++i) {
            if (table.records[static_cast<std::size_t>(i)] == shownRecord_) return i;
        }
        const auto same = std::find(names.begin(), names.end(),
                                    shownNames_[static_cast<std::size_t>(shownMacro_)]);
        if (same != names.end()) return static_cast<int>(same - names.begin());
    }
    return table.currentMacro;
}

bool MacroPage::ShowsCore() const {
    const macros::UserMacroTable table = driver_.UserMacros();
    if (NamesOf(table) != shownNames_) return false;
    // With no macro shown, the page is up to date only for an empty table.
    if (shownMacro_ < 0) return table.macroCount == 0;
    return table.currentMacro == shownMacro_ && StepLinesOf(table, shownMacro_) == shownLines_;
}

bool MacroPage::CaughtUp() {
    // Returns true when it had to redraw; every caller then drops its action.
    if (ShowsCore()) return false;
    MacrosChanged();
    return true;
}

void MacroPage::ShowMacros(const macros::UserMacroTable& table, int line, bool showName) {
    // An open delay edit belongs to steps that may be replaced here, so it is discarded first.
    EndEditing();
    std::vector<std::u16string> names = NamesOf(table);
    // The row count is checked too, in case the list was changed without shownNames_ following it.
    if (names != shownNames_ || nameList_->count() != static_cast<int>(names.size())) {
        // Blocked so that clearing and refilling do not reach SelectMacro through
        // currentRowChanged.
        const QSignalBlocker quiet(nameList_);
        nameList_->clear();
        for (const std::u16string& name : names)
            nameList_->addItem(QString::fromStdU16String(name));
        shownNames_ = std::move(names);
    }
    // Empty table: no selection, the repeat edit shows "1" disabled, and RefreshStepList(-1)
    // clears the steps and marks no macro shown.
    if (shownNames_.empty()) {
        SelectNameLine(-1);
        if (showName && nameEdit_) nameEdit_->clear();
        ShowRepeatEdit("1", false);
        RefreshStepList(-1);
        return;
    }
    line = std::clamp(line, 0, static_cast<int>(shownNames_.size()) - 1);
    SelectNameLine(line);
    // The steps on the list are the recorder's until it stops.
    if (Recording()) return;
    // Making the shown line the core's current macro keeps ShowsCore's currentMacro check true
    // afterwards.
    driver_.SelectMacro(line);
    if (showName && nameEdit_) {
        nameEdit_->setText(QString::fromStdU16String(shownNames_[static_cast<std::size_t>(line)]));
    }
    RefreshStepList(line);
}

void MacroPage::EndEditing() {
    if (stepList_) stepList_->DiscardEdit();
    if (contextMenu_ != nullptr) contextMenu_->close();
}

void MacroPage::SelectMacro() {
    if (!nameList_) return;
    const int line = nameList_->currentRow();
    // -1 comes when the list has no current row.
    if (line < 0) return;
    // A click on a list of names the core no longer holds would pick another macro.
    if (NamesOf(driver_.UserMacros()) != shownNames_) {
        MacrosChanged();
        return;
    }
    driver_.SelectMacro(line);
    if (nameEdit_) nameEdit_->setText(nameList_->item(line)->text());
    RefreshStepList(line);
}

// Blocked so a selection made by the page does not run SelectMacro and select the macro in the
// core a second time.
void MacroPage::SelectNameLine(int line) {
    const QSignalBlocker quiet(nameList_);
    nameList_->setCurrentRow(line);
}

void MacroPage::NewMacro() {
    if (!nameEdit_ || !nameList_) return;
    const QString name = nameEdit_->text();
    nameList_->setFocus();
    // Created and Selected show the core's current macro; NameTooLong tells the user; EmptyName
    // and TableFull change nothing here.
    switch (driver_.NewMacro(name.toStdU16String())) {
        case macros::NewMacroOutcome::Created:
        case macros::NewMacroOutcome::Selected: {
            // The name edit holds the macro's name already.
            const macros::UserMacroTable table = driver_.UserMacros();
            ShowMacros(table, table.currentMacro, false);
            break;
        }
        case macros::NewMacroOutcome::NameTooLong:
            Report(macros::NameTooLongMessage(language_));
            break;
        case macros::NewMacroOutcome::EmptyName:
        case macros::NewMacroOutcome::TableFull:
            break;
    }
}

void MacroPage::DeleteMacro() {
    if (!nameList_ || Recording() || nameList_->count() == 0) return;
    // The user chose from what the page shows: when that is out of date, they see the new
    // list first.
    if (CaughtUp()) return;
    const int line = nameList_->currentRow();
    if (!driver_.DeleteMacro(line)) return;
    ShowMacros(driver_.UserMacros(), line >= 1 ? line - 1 : 0, true);
}

void MacroPage::SaveMacroSettings() {
    if (!repeatCount_) return;
    if (CaughtUp()) return;
    const std::string text = repeatCount_->text().toStdString();
    // When the parsed number differs from the count RepeatCountFromText gives, the edit is
    // rewritten to the count actually saved.
    const int typed = base::ParseIniInt(text, text.size());
    const std::uint16_t count = macros::RepeatCountFromText(text);
    if (typed != count) repeatCount_->setText(QString::number(count));
    const base::FileResult saved = driver_.SaveMacroSettings(count);
    if (!saved.ok()) return Report(base::Describe(saved, language_));
    if (tellDone_) tellDone_({skin::DoneAction::MacroSaved, 0, {}});
}

void MacroPage::ToggleRepeatMode() {
    // Without controls nothing is shown, so the toggle goes ahead without catching up.
    if (nameList_ && CaughtUp()) return;
    driver_.ToggleRepeatMode();
    const macros::UserMacroTable table = driver_.UserMacros();
    const int current = table.currentMacro;
    // The table is read back after the toggle; with no valid current macro the edit is left as it
    // was.
    if (current < 0 || current >= macros::kUserMacroCapacity) return;
    const macros::MacroRecord& record = table.records[static_cast<std::size_t>(current)];
    if (record.repeatMode != 0) {
        ShowRepeatEdit(std::to_string(macros::RepeatCount(record)), true);
    } else {
        ShowRepeatEdit("1", false);
    }
}

void MacroPage::ShowRepeatEdit(const std::string& text, bool enabled) {
    if (!repeatCount_) return;
    repeatCount_->setText(QString::fromStdString(text));
    repeatCount_->setEnabled(enabled);
}

// --- Import and export ---

void MacroPage::ImportMacros() {
    // Without an open question the button does nothing.
    if (!files_.openFile) return;
    // The recorded steps belong to the macros shown now, not to the imported ones.
    if (Recording()) {
        recorder_->Stop();
        RecordingStopped();
    }
    // The dialog starts in the folder of the current macro file.
    const auto file = files_.openFile(window_, driver_.UserMacros().currentMacroFile.parent_path());
    if (!file) return;
    const driver::ImportResult result = driver_.ImportMacros(*file, driver::ImportTarget::Memory);
    if (!result.ok()) {
        // A file that is missing, unreadable or holds no macros changes nothing.
        Report(base::Describe(result.read, language_));
        return;
    }
    // The name list is rebuilt and the core's current macro selected.
    RefreshMacroNameList();
    // Imported, but not all of it: what was cut is told.
    if (!result.adjusted.empty()) Report(file->string() + ": " + result.adjusted);
}

void MacroPage::ExportMacros() {
    if (!files_.saveFile) return;
    const auto file = files_.saveFile(window_, driver_.UserMacros().currentMacroFile.parent_path());
    if (!file) return;
    // The macros of the moment the file is written, under the folder's lock.
    const base::FileResult written = driver_.ExportMacros(*file);
    if (!written.ok()) return Report(base::Describe(written, language_));
    // Only the file's name, not its folder, goes to the status line.
    if (tellDone_) tellDone_({skin::DoneAction::MacrosExported, 0, file->filename().string()});
}

// --- Recording ---

bool MacroPage::Recording() const {
    return recorder_ != nullptr && recorder_->Active();
}

int MacroPage::PressCount() const {
    // While recording, the counts are the recorder's; otherwise those of the steps ShowSteps last
    // listed.
    return Recording() ? recorder_->PressCount() : pressCount_;
}

int MacroPage::ReleaseCount() const {
    return Recording() ? recorder_->ReleaseCount() : releaseCount_;
}

void MacroPage::ToggleRecording() {
    if (stepList_) stepList_->setFocus();
    // Recording needs a macro to record into and a recorder, and the window that takes the
    // keyboard.
    if (!nameList_ || nameList_->count() == 0 || recorder_ == nullptr || !window_) return;
    if (recorder_->Active()) {
        recorder_->Stop();
        RecordingStopped();
        return;
    }
    if (CaughtUp()) return;
    EndEditing();
    // With no row selected, macro 0 is recorded into.
    const int target = std::max(nameList_->currentRow(), 0);
    if (!recorder_->Start(*window_, target)) return;
    // The core holds the macro emptied until the recording is stored; the step list shows
    // the recorder's steps meanwhile.
    SelectNameLine(target);
    // The shown* state is set to the target as the core holds it at the start, so LineFor keeps
    // this line selected while the core's copy is emptied.
    shownMacro_ = target;
    shownRecord_ = driver_.UserMacros().records[static_cast<std::size_t>(target)];
    shownLines_ = macros::StepListLines(shownRecord_).lines;
    // Another macro picked now would show its name over the recorded steps.
    nameList_->setEnabled(false);
    RecordingChanged();
}

void MacroPage::RecordingChanged() {
    if (!stepList_ || recorder_ == nullptr) return;
    // -1 selects the last line, so the newest recorded step stays in view.
    ShowSteps(recorder_->Record(), -1);
}

void MacroPage::RecordingStopped() {
    if (!nameList_) return;
    nameList_->setEnabled(true);
    // The name list takes clicks again before the stored macro is shown.
    MacrosChanged();
}

// --- The step list ---

void MacroPage::RefreshStepList(int macro) {
    // Cleared first, so an empty or missing macro shows zero presses and releases.
    pressCount_ = 0;
    releaseCount_ = 0;
    if (!stepList_) return;
    const macros::UserMacroTable table = driver_.UserMacros();
    // An index outside the table clears the list and marks no macro shown, which ShowsCore and
    // LineFor then see.
    if (macro < 0 || macro >= table.macroCount) {
        stepList_->clear();
        shownMacro_ = -1;
        shownLines_.clear();
        return;
    }
    shownMacro_ = macro;
    shownRecord_ = table.records[static_cast<std::size_t>(macro)];
    // The list reopens at selectedLine_, the line the user last picked or edited.
    shownLines_ = ShowSteps(shownRecord_, selectedLine_);
}

// `selectLine` -1: the last line.
std::vector<std::string> MacroPage::ShowSteps(const macros::MacroRecord& record, int selectLine) {
    stepList_->clear();
    // Also for a macro without steps: an edit left showing another macro's count would be
    // saved into this one.
    const macros::RepeatEditState repeat = macros::RepeatEdit(record);
    ShowRepeatEdit(repeat.text, repeat.enabled);
    macros::StepLines lines = macros::StepListLines(record);
    for (const std::string& line : lines.lines)
        stepList_->addItem(QString::fromStdString(line));
    pressCount_ = lines.pressCount;
    releaseCount_ = lines.releaseCount;
    SelectStepLine(selectLine < 0 ? stepList_->count() - 1 : selectLine);
    return std::move(lines.lines);
}

void MacroPage::SelectStepLine(int line) {
    if (line >= 0 && line < stepList_->count()) {
        stepList_->setCurrentRow(line);
    } else {
        // Both calls: setting the row to -1 alone can leave an item highlighted.
        stepList_->setCurrentRow(-1);
        stepList_->clearSelection();
    }
}

void MacroPage::OpenContextMenu(QPoint globalPos) {
    if (!stepList_ || Recording()) return;
    QWidget* view = stepList_->viewport();
    // The viewport's area in screen coordinates, the same space as `globalPos`.
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    // The first row's height stands for every row; an empty list passes 0.
    const int height = stepList_->count() > 0 ? stepList_->sizeHintForRow(0) : 0;
    const int line = macros::ContextLine(height, stepList_->verticalScrollBar()->value(),
                                         area.top(), globalPos.y());
    // Kept even when no menu opens, so the next refresh reselects this line.
    selectedLine_ = line;
    SelectStepLine(line);
    // Kept for ModifyDelay, which needs to know whether the list had lines when the menu opened.
    contextLineCount_ = stepList_->count();
    if (contextMenu_ != nullptr &&
        macros::OpensContextMenu(area.contains(globalPos), line, contextLineCount_)) {
        contextMenu_->popup(globalPos);
    }
    // contextStep_ and contextMacro_ fix what the command acts on when the menu opened; with no
    // current name row, contextMacro_ is -1.
    contextStep_ = macros::StepOfLine(std::max(stepList_->currentRow(), 0));
    contextMacro_ =
        nameList_ ? std::min(nameList_->currentRow(), macros::kUserMacroCapacity - 1) : -1;
}

void MacroPage::RunCommand(int id) {
    const std::optional<macros::StepCommand> command = macros::StepCommandOf(id);
    // An id of neither language, or a command during a recording, is ignored.
    if (!command || Recording() || !stepList_) return;
    // The menu named a step of the macro shown when it opened.
    if (CaughtUp()) return;
    using Edit = driver::MouseDriver::StepEdit;
    switch (command->kind) {
        case macros::StepCommandKind::InsertBefore:
        case macros::StepCommandKind::InsertAfter: {
            const bool after = command->kind == macros::StepCommandKind::InsertAfter;
            const bool emptyList = stepList_->count() == 0;
            // Example: contextStep_ 2 inserts at 2 before or at 3 after; an empty list inserts at
            // 0 either way.
            const int position = after && !emptyList ? contextStep_ + 1 : contextStep_;
            const Edit result = driver_.InsertStep(contextMacro_, after && emptyList ? 0 : position,
                                                   command->code, command->action);
            if (result == Edit::Overflow) {
                Report(std::string(macros::kOverflowMessage));
                return;
            }
            // A failure other than Overflow changes nothing and says nothing.
            if (result != Edit::Done) return;
            // The step list shows two lines per step, so +2 moves the selection to the same line
            // of the next step.
            selectedLine_ = after && emptyList ? 0 : selectedLine_ + 2;
            RefreshStepList(contextMacro_);
            break;
        }
        case macros::StepCommandKind::ModifyDelay:
            if (contextLineCount_ == 0 || !macros::IsDelayLine(selectedLine_)) return;
            // The edit's result comes back through editDone to ApplyEditedDelay.
            stepList_->RequestEdit();
            break;
        case macros::StepCommandKind::Delete:
            if (driver_.DeleteStep(contextMacro_, contextStep_) != Edit::Done) return;
            selectedLine_ = selectedLine_ > 2 ? selectedLine_ - 2 : 0;
            RefreshStepList(contextMacro_);
            break;
    }
}

void MacroPage::ApplyEditedDelay() {
    if (!stepList_ || !nameList_) return;
    // The edit was of the macro shown; should the core hold other macros by now, the value
    // belongs to none of them.
    if (CaughtUp()) return;
    // The edited line itself decides: a delay line sets its step's delay; a key line's text
    // is not the record's to change, so the list only shows the record again.
    const int line = stepList_->currentRow();
    // The macro shown, not contextMacro_: CaughtUp just confirmed it is the core's current macro.
    const int macro = shownMacro_;
    if (line >= 0 && macros::IsDelayLine(line)) {
        const std::uint16_t delay =
            macros::ParseDelayText(stepList_->item(line)->text().toStdString());
        driver_.SetStepDelay(macro, macros::StepOfLine(line), delay);
    }
    selectedLine_ = std::max(line, 0);
    RefreshStepList(macro);
}

void MacroPage::Report(const std::string& message) {
    notifier_.ShowMessage(message);
}

}  // namespace trq::app
