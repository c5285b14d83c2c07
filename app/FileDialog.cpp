/*
 * Builds file dialog requests for the program's own file kinds and runs them as Qt's widget-based
 * dialog, translated and skinned. FileKindRequest chooses the title, the single name filter and
 * the default suffix from the mode and language, and AskForFile turns such a request into a
 * configured ProgramFileDialog, runs it modally and converts the first selected name into a
 * filesystem path. The overwrite question is moved out of Qt into ProgramFileDialog::accept so it
 * can be asked in the interface language, and StopRequest is checked both before and after the
 * dialog runs.
 */
#include "app/FileDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "app/DialogStyle.h"
#include "app/InLanguage.h"
#include "app/MessageBoxes.h"
#include "app/StopRequest.h"

namespace trq::app {
namespace {

// Asks before an existing file is replaced, in the interface language (Qt's own question
// would be English only); No keeps the dialog open for another name.
class ProgramFileDialog final : public QFileDialog {
  public:
    ProgramFileDialog(QWidget* owner, base::Language language)
        : QFileDialog(owner), language_(language) {}

    // Runs when the user confirms a name; the question is only asked in Save mode, and only for
    // the first selected file.
    void accept() override {
        if (acceptMode() == QFileDialog::AcceptSave) {
            const QStringList files = selectedFiles();
            if (!files.isEmpty()) {
                const QFileInfo chosen(files.first());
                // A folder is passed on to QFileDialog::accept unasked; only an existing file that
                // is not a directory needs the user's agreement.
                if (chosen.exists() && !chosen.isDir() &&
                    !AskYesNo(
                        this,
                        InLanguage(language_, "%1 already exists.\nDo you want to replace it?",
                                   "%1 已存在。\n要替换它吗？")
                            .arg(chosen.fileName()),
                        language_)) {
                    // Leaving without the base accept keeps the dialog open and exec running, so
                    // another name can be typed.
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

  private:
    base::Language language_;
};

}  // namespace

FileDialogRequest FileKindRequest(FileDialogMode mode, base::Language language,
                                  const std::filesystem::path& folder, const FileKindTitles& titles,
                                  const char* suffix) {
    // Example: suffix "ini" in English gives the filter "All Files(*.ini)"; Save also sets
    // defaultSuffix "ini", while Open leaves it empty so a typed name is used unchanged.
    const bool save = mode == FileDialogMode::Save;
    const QString extension = QString::fromLatin1(suffix);
    FileDialogRequest request;
    request.mode = mode;
    request.title = save ? InLanguage(language, titles.exportEnglish, titles.exportChinese)
                         : InLanguage(language, titles.importEnglish, titles.importChinese);
    request.nameFilters = {
        InLanguage(language, "All Files(*.%1)", "所有文件(*.%1)").arg(extension)};
    request.defaultSuffix = save ? extension : QString();
    // Decoded with QFile's file name coding, the reverse of encodeName in AskForFile, so non-ASCII
    // folder names survive the round trip.
    request.startFolder = QFile::decodeName(QByteArray::fromStdString(folder.string()));
    request.language = language;
    return request;
}

std::optional<std::filesystem::path> AskForFile(QWidget* owner, const FileDialogRequest& request) {
    // A stop that is already pending means no dialog is shown at all.
    if (StopRequest::Requested()) return std::nullopt;
    const base::Language language = request.language;
    const bool save = request.mode == FileDialogMode::Save;
    ProgramFileDialog dialog(owner, language);
    // The widget-based dialog is needed for the overridden accept, the translated labels and the
    // style sheet to take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked in accept() instead
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(request.title);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setDirectory(request.startFolder);
    dialog.setLabelText(QFileDialog::LookIn, InLanguage(language, "Look in:", "查找范围："));
    dialog.setLabelText(QFileDialog::FileName, InLanguage(language, "File name:", "文件名："));
    dialog.setLabelText(QFileDialog::FileType,
                        InLanguage(language, "Files of type:", "文件类型："));
    dialog.setLabelText(QFileDialog::Accept, save ? InLanguage(language, "Save", "保存")
                                                  : InLanguage(language, "Open", "打开"));
    dialog.setLabelText(QFileDialog::Reject, InLanguage(language, "Cancel", "取消"));
    // Applied before exec, since the style must be in place before the dialog is shown.
    ApplyDialogStyle(dialog);
    // A stop is checked again after exec: whatever the dialog returned is then discarded.
    if (dialog.exec() != QDialog::Accepted || StopRequest::Requested()) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no name or an empty name still yields nothing.
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(files.first()).toStdString());
}

}  // namespace trq::app
