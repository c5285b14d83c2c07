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

QRect ToRect(const skin::SkinBox& box) {
    return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

// White text on black in the language's font, enabled or not.
void StyleControl(QWidget& control, base::Language language) {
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

skinui::MenuNode NodeOf(const macros::StepMenuEntry& entry) {
    skinui::MenuNode node{skin::MenuEntry{entry.text, entry.id}};
    for (const macros::StepMenuEntry& child : entry.children)
        node.children.push_back(NodeOf(child));
    return node;
}

QLineEdit* MakeEdit(QWidget& window, const skin::SkinBox& area, int id, base::Language language) {
    auto* edit = new QLineEdit(&window);
    edit->setObjectName(QString::number(id));
    edit->setAlignment(Qt::AlignCenter);
    edit->setGeometry(ToRect(area));
    StyleControl(*edit, language);
    return edit;
}

}  // namespace

MacroPage::MacroPage(driver::MouseDriver& driver, base::Notifier& notifier, MacroFileChooser files,
                     QObject* parent)
    : QObject(parent), driver_(driver), notifier_(notifier), files_(std::move(files)) {}

MacroPage::~MacroPage() {
    DestroyControls();
    delete contextMenu_;
}

void MacroPage::CreateControls(QWidget& window, const skin::SkinLayouts& layouts) {
    DestroyControls();
    window_ = &window;
    language_ = driver_.Language();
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
    connect(nameList_, &QListWidget::currentRowChanged, this, [this] { SelectMacro(); });

    stepList_ = new skinui::CEditableListBox(&window);
    stepList_->setObjectName(QString::number(kStepListId));
    stepList_->setGeometry(ToRect(layouts.stepListArea));
    stepList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stepList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stepList_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StyleControl(*stepList_, language_);
    connect(stepList_, &skinui::CEditableListBox::rightButtonReleased, this,
            &MacroPage::OpenContextMenu);
    connect(stepList_, &skinui::CEditableListBox::editDone, this, &MacroPage::ApplyEditedDelay);

    for (QWidget* control :
         std::initializer_list<QWidget*>{repeatCount_, nameEdit_, nameList_, stepList_}) {
        control->show();
    }
}

void MacroPage::DestroyControls() {
    if (recorder_ != nullptr && recorder_->Active()) recorder_->Stop();
    if (contextMenu_ != nullptr) contextMenu_->close();
    delete repeatCount_.data();
    delete nameEdit_.data();
    delete nameList_.data();
    delete stepList_.data();
}

void MacroPage::LoadContextMenu(base::Language language) {
    language_ = language;
    delete contextMenu_;
    std::vector<skinui::MenuNode> nodes;
    for (const macros::StepMenuEntry& entry : macros::StepMenuEntries(language)) {
        nodes.push_back(NodeOf(entry));
    }
    contextMenu_ = skinui::BuildTrqMenu(std::span<const skinui::MenuNode>(nodes), nullptr);
    connect(contextMenu_, &skinui::CTrqMenu::commandChosen, this, &MacroPage::RunCommand,
            Qt::QueuedConnection);
    for (QWidget* control :
         std::initializer_list<QWidget*>{repeatCount_, nameEdit_, nameList_, stepList_}) {
        if (control != nullptr) control->setFont(skinui::MakeSkinFontForLanguage(language));
    }
}

// --- The name list ---

void MacroPage::RefreshMacroNameList() {
    if (!nameList_) return;
    const macros::UserMacroTable table = driver_.UserMacros();
    {
        const QSignalBlocker quiet(nameList_);
        nameList_->clear();
        for (int i = 0; i < table.macroCount; ++i) {
            nameList_->addItem(QString::fromStdU16String(
                macros::MacroName(table.records[static_cast<std::size_t>(i)])));
        }
    }
    if (table.macroCount == 0) return;
    const int line = std::min(table.currentMacro, std::max(nameList_->count() - 1, 0));
    SelectNameLine(line);
    SelectMacro();
}

void MacroPage::SelectMacro() {
    if (!nameList_) return;
    const int line = nameList_->currentRow();
    if (line < 0) return;
    driver_.SelectMacro(line);
    if (nameEdit_) nameEdit_->setText(nameList_->item(line)->text());
    RefreshStepList(line);
}

void MacroPage::SelectNameLine(int line) {
    const QSignalBlocker quiet(nameList_);
    nameList_->setCurrentRow(line);
}

void MacroPage::NewMacro() {
    if (!nameEdit_ || !nameList_) return;
    const QString name = nameEdit_->text();
    nameList_->setFocus();
    switch (driver_.NewMacro(name.toStdU16String())) {
        case macros::NewMacroOutcome::Created:
            nameList_->blockSignals(true);
            nameList_->addItem(name);
            nameList_->blockSignals(false);
            SelectNameLine(driver_.UserMacros().currentMacro);
            RefreshStepList(nameList_->currentRow());
            break;
        case macros::NewMacroOutcome::Selected:
            SelectNameLine(driver_.UserMacros().currentMacro);
            RefreshStepList(nameList_->currentRow());
            break;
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
    const int line = nameList_->currentRow();
    if (!driver_.DeleteMacro(line)) return;
    {
        const QSignalBlocker quiet(nameList_);
        delete nameList_->takeItem(line);
    }
    const int shown = line >= 1 ? line - 1 : 0;
    if (nameList_->count() == 0) {
        if (nameEdit_) nameEdit_->clear();
        ShowRepeatEdit("1", false);
    } else {
        SelectNameLine(shown);
        if (nameEdit_) nameEdit_->setText(nameList_->item(shown)->text());
    }
    RefreshStepList(shown);
}

void MacroPage::SaveMacroSettings() {
    if (!repeatCount_) return;
    const std::string text = repeatCount_->text().toStdString();
    const int typed = base::ParseIniInt(text, text.size());
    const std::uint16_t count = macros::RepeatCountFromText(text);
    if (typed != count) repeatCount_->setText(QString::number(count));
    const base::FileResult saved = driver_.SaveMacroSettings(count);
    if (!saved.ok()) Report(base::Describe(saved, language_));
}

void MacroPage::ToggleRepeatMode() {
    driver_.ToggleRepeatMode();
    const macros::UserMacroTable table = driver_.UserMacros();
    const int current = table.currentMacro;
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
    if (!files_.openFile) return;
    // The recorded steps belong to the macros shown now, not to the imported ones.
    if (Recording()) {
        recorder_->Stop();
        RecordingStopped();
    }
    const auto file = files_.openFile(window_, driver_.UserMacros().currentMacroFile.parent_path());
    if (!file) return;
    const driver::ImportResult result = driver_.ImportMacros(*file, driver::ImportTarget::Memory);
    if (!result.ok()) {
        // A file that is missing, unreadable or holds no macros changes nothing.
        Report(base::Describe(result.read, language_));
        return;
    }
    RefreshMacroNameList();
    // Imported, but not all of it: what was cut is told.
    if (!result.adjusted.empty()) Report(file->string() + ": " + result.adjusted);
}

void MacroPage::ExportMacros() {
    if (!files_.saveFile) return;
    const macros::UserMacroTable table = driver_.UserMacros();
    const auto file = files_.saveFile(window_, table.currentMacroFile.parent_path());
    if (!file) return;
    const base::FileResult written = macros::SaveUserMacros(*file, table);
    if (!written.ok()) Report(base::Describe(written, language_));
}

// --- Recording ---

bool MacroPage::Recording() const {
    return recorder_ != nullptr && recorder_->Active();
}

int MacroPage::PressCount() const {
    return Recording() ? recorder_->PressCount() : pressCount_;
}

int MacroPage::ReleaseCount() const {
    return Recording() ? recorder_->ReleaseCount() : releaseCount_;
}

void MacroPage::ToggleRecording() {
    if (stepList_) stepList_->setFocus();
    if (!nameList_ || nameList_->count() == 0 || recorder_ == nullptr || !window_) return;
    if (recorder_->Active()) {
        recorder_->Stop();
        RecordingStopped();
        return;
    }
    if (!recorder_->Start(*window_, std::max(nameList_->currentRow(), 0))) return;
    RecordingChanged();
}

void MacroPage::RecordingChanged() {
    if (!stepList_ || recorder_ == nullptr) return;
    ShowSteps(recorder_->Record(), -1);
}

void MacroPage::RecordingStopped() {
    if (nameList_) RefreshStepList(driver_.UserMacros().currentMacro);
}

// --- The step list ---

void MacroPage::RefreshStepList(int macro) {
    pressCount_ = 0;
    releaseCount_ = 0;
    if (!stepList_) return;
    const macros::UserMacroTable table = driver_.UserMacros();
    if (macro < 0 || macro >= table.macroCount) {
        stepList_->clear();
        return;
    }
    ShowSteps(table.records[static_cast<std::size_t>(macro)], selectedLine_);
}

// `selectLine` -1: the last line.
void MacroPage::ShowSteps(const macros::MacroRecord& record, int selectLine) {
    stepList_->clear();
    // Also for a macro without steps: an edit left showing another macro's count would be
    // saved into this one.
    const macros::RepeatEditState repeat = macros::RepeatEdit(record);
    ShowRepeatEdit(repeat.text, repeat.enabled);
    const macros::StepLines lines = macros::StepListLines(record);
    for (const std::string& line : lines.lines)
        stepList_->addItem(QString::fromStdString(line));
    pressCount_ = lines.pressCount;
    releaseCount_ = lines.releaseCount;
    SelectStepLine(selectLine < 0 ? stepList_->count() - 1 : selectLine);
}

void MacroPage::SelectStepLine(int line) {
    if (line >= 0 && line < stepList_->count()) {
        stepList_->setCurrentRow(line);
    } else {
        stepList_->setCurrentRow(-1);
        stepList_->clearSelection();
    }
}

void MacroPage::OpenContextMenu(QPoint globalPos) {
    if (!stepList_ || Recording()) return;
    QWidget* view = stepList_->viewport();
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    const int height = stepList_->count() > 0 ? stepList_->sizeHintForRow(0) : 0;
    const int line = macros::ContextLine(height, stepList_->verticalScrollBar()->value(),
                                         area.top(), globalPos.y());
    selectedLine_ = line;
    SelectStepLine(line);
    contextLineCount_ = stepList_->count();
    if (contextMenu_ != nullptr &&
        macros::OpensContextMenu(area.contains(globalPos), line, contextLineCount_)) {
        contextMenu_->popup(globalPos);
    }
    contextStep_ = macros::StepOfLine(std::max(stepList_->currentRow(), 0));
    contextMacro_ =
        nameList_ ? std::min(nameList_->currentRow(), macros::kUserMacroCapacity - 1) : -1;
}

void MacroPage::RunCommand(int id) {
    const std::optional<macros::StepCommand> command = macros::StepCommandOf(id);
    if (!command || Recording() || !stepList_) return;
    using Edit = driver::MouseDriver::StepEdit;
    switch (command->kind) {
        case macros::StepCommandKind::InsertBefore:
        case macros::StepCommandKind::InsertAfter: {
            const bool after = command->kind == macros::StepCommandKind::InsertAfter;
            const bool emptyList = stepList_->count() == 0;
            const int position = after && !emptyList ? contextStep_ + 1 : contextStep_;
            const Edit result = driver_.InsertStep(contextMacro_, after && emptyList ? 0 : position,
                                                   command->code, command->action);
            if (result == Edit::Overflow) {
                Report(std::string(macros::kOverflowMessage));
                return;
            }
            if (result != Edit::Done) return;
            selectedLine_ = after && emptyList ? 0 : selectedLine_ + 2;
            RefreshStepList(contextMacro_);
            break;
        }
        case macros::StepCommandKind::ModifyDelay:
            if (contextLineCount_ == 0 || !macros::IsDelayLine(selectedLine_)) return;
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
    // The edited line itself decides: a delay line sets its step's delay; a key line's text
    // is not the record's to change, so the list only shows the record again.
    const int line = stepList_->currentRow();
    const int macro = nameList_->currentRow();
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
