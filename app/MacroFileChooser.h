#pragma once

// How the macro page asks for a macro file to import from or export to: two questions the
// window answers with its file dialogs (tests answer them without a dialog).

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace trq::app {

struct MacroFileChooser {
    // Each returns the chosen file, or nothing when the user cancelled. `folder` is where the
    // dialog starts (the program's folder).
    std::function<std::optional<std::filesystem::path>(QWidget* owner,
                                                       const std::filesystem::path& folder)>
        openFile;
    std::function<std::optional<std::filesystem::path>(QWidget* owner,
                                                       const std::filesystem::path& folder)>
        saveFile;
};

}  // namespace trq::app
