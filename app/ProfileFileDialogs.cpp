/*
 * Runs profile import and export through the driver behind file dialogs, reporting failures and
 * range adjustments in message boxes and a written export through the done teller.
 */
#include "app/ProfileFileDialogs.h"

#include "app/MessageBoxes.h"
#include "driver/MouseDriver.h"
#include "settings/SettingRanges.h"

namespace trq::app {
namespace {

void TellProblem(QWidget* window, const base::FileResult& result, base::Language language) {
    QString text = QString::fromStdString(base::Describe(result, language));
    text[0] = text[0].toUpper();  // a sentence of its own in the box
    ShowMessageBox(window, text, language);
}

}  // namespace

FileDialogRequest ProfileFileRequest(FileDialogMode mode, base::Language language,
                                     const std::filesystem::path& folder) {
    return FileKindRequest(mode, language, folder,
                           {"Export profile", "导出配置", "Import profile", "导入配置"}, "ini");
}

ProfileFileDialogs::ProfileFileDialogs(driver::MouseDriver& driver, std::filesystem::path folder)
    : driver_(driver), folder_(std::move(folder)) {}

void ProfileFileDialogs::ImportProfile() {
    // Read once, so the dialog, the question and every box use the same language.
    const base::Language language = driver_.Language();
    const auto file =
        AskForFile(window_, ProfileFileRequest(FileDialogMode::Open, language, folder_));
    if (!file) return;
    // The window shows the imported settings when the driver tells it they changed.
    driver::ImportResult result = driver_.ImportProfile(*file, driver::ImportTarget::Memory);
    // A failed read ends here after its box; nothing further is done.
    if (!result.read.ok()) return TellProblem(window_, result.read, language);
    // Only a Yes reads the file again, with the third argument true; a No returns with nothing
    // more done.
    if (result.noLeftClick) {
        // As when the last Left Click is given away in the function menu: only on purpose.
        const QString name = QString::fromStdString(file->string());
        const QString question =
            (language == base::Language::English
                 ? QString("The profile in %1 gives no button Left Click: the mouse cannot click "
                           "until another button gets it. Import it anyway?")
                 : QString("%1 中的配置没有任何按键是左键：在另一个按键设为左键之前，"
                           "鼠标无法点击。仍然导入吗？"))
                .arg(name);
        if (!AskYesNo(window_, question, language)) return;
        // The result is replaced, so the adjustments shown below come from this second read.
        result = driver_.ImportProfile(*file, driver::ImportTarget::Memory, true);
        if (!result.read.ok()) return TellProblem(window_, result.read, language);
    }
    // Every value brought into range is named in one box with the file, after any question.
    if (!result.adjusted.empty()) {
        ShowMessageBox(window_,
                       QString::fromStdString(
                           settings::RangeNotice(file->string(), result.adjusted, language)),
                       language);
    }
}

void ProfileFileDialogs::ExportProfile() {
    const base::Language language = driver_.Language();
    const auto file =
        AskForFile(window_, ProfileFileRequest(FileDialogMode::Save, language, folder_));
    if (!file) return;
    const base::FileResult written = driver_.ExportProfile(*file);
    if (!written.ok()) return TellProblem(window_, written, language);
    // Only a written file is reported: the teller gets ProfileExported, 0 and the file's name
    // without its folder.
    if (tellDone_) tellDone_({skin::DoneAction::ProfileExported, 0, file->filename().string()});
}

}  // namespace trq::app
