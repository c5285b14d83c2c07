#pragma once

// The program's file dialogs (profile and macro files): Qt's own dialog rather than the
// desktop's, so it wears the skin's colours, speaks the interface language and behaves the
// same on every desktop. Window thread only.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

#include "base/Language.h"

class QWidget;

namespace trq::app {

enum class FileDialogMode {
    Open,  // an existing file; a name is taken as typed
    Save,  // any name; an existing file is replaced only once the user agreed
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    // Qt name filters: a label whose patterns are in brackets, "All Files(*.ini)".
    QStringList nameFilters;
    // Save: appended (after a dot) to a name typed without one; empty for none.
    QString defaultSuffix;
    QString startFolder;
    base::Language language = base::Language::English;
};

// A request for the program's own files of one kind: the title by mode (export or import),
// the one filter "All Files(*.<suffix>)" (in the language), the suffix added to a name saved
// without one, starting in `folder`.
struct FileKindTitles {
    const char* exportEnglish;
    const char* exportChinese;
    const char* importEnglish;
    const char* importChinese;
};
FileDialogRequest FileKindRequest(FileDialogMode mode, base::Language language,
                                  const std::filesystem::path& folder, const FileKindTitles& titles,
                                  const char* suffix);

// Runs the dialog modally over `owner` (may be null). The chosen file, or nothing when the
// user cancelled, a stop was requested (StopRequest closes the dialog), or a Save dialog's
// "replace it?" was answered No and the dialog then cancelled.
std::optional<std::filesystem::path> AskForFile(QWidget* owner, const FileDialogRequest& request);

}  // namespace trq::app
