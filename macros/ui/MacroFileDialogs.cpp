/*
 * Gives the macro file chooser the toolkit's own open and save dialogs, both shown modally,
 * starting in the given folder and filtered to .dat files.
 */
#include "macros/ui/MacroFileDialogs.h"

#include <QFileDialog>
#include <QString>

namespace trq::macrosui {
namespace {

const QString kFilter = QStringLiteral("All Files(*.dat)");

std::optional<std::filesystem::path> Ask(QWidget* owner, const std::filesystem::path& folder,
                                          QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, QString(), QString::fromStdString(folder.string()), kFilter);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        // Opening accepts only a file that already exists; saving accepts a new name and appends
        // "dat" when the typed name has no suffix.
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("dat"));
    }
    // A cancel, or an accept with nothing selected, gives nothing; otherwise only the first
    // selected file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

}  // namespace

MacroFileChooser SystemMacroFileDialogs() {
    MacroFileChooser chooser;
    chooser.openFile = [](QWidget* owner, const std::filesystem::path& folder) {
        return Ask(owner, folder, QFileDialog::AcceptOpen);
    };
    chooser.saveFile = [](QWidget* owner, const std::filesystem::path& folder) {
        return Ask(owner, folder, QFileDialog::AcceptSave);
    };
    return chooser;
}

}  // namespace trq::macrosui
