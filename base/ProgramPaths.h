#pragma once

#include <filesystem>

#include "base/Language.h"

namespace trq::base {

// Every file the program reads or writes lies in, or under, one of two folders. A portable
// copy keeps both in one (the executable's); an installed one reads its skins and shipped
// macros from a read-only data folder and keeps the user's files in the user's own folder.
// File and folder names are fixed; the language picks the macro files.
struct ProgramPaths {
    // The user's files: "config.ini" and the user macro files. Written as the program runs.
    std::filesystem::path moduleFolder;
    // The shipped, read-only files: "skins" and "constMacro.dat". Empty: moduleFolder.
    std::filesystem::path dataFolder{};

    const std::filesystem::path& DataFolder() const {
        return dataFolder.empty() ? moduleFolder : dataFolder;
    }

    std::filesystem::path ConfigPath() const { return moduleFolder / "config.ini"; }
    std::filesystem::path SkinFolder() const { return DataFolder() / "skins"; }
    std::filesystem::path ConstMacroFile() const { return DataFolder() / "constMacro.dat"; }
    // "Macro_EN.dat" for English, "Macro_CN.dat" for Chinese.
    std::filesystem::path UserMacroFile(Language language) const {
        return moduleFolder / (language == Language::English ? "Macro_EN.dat" : "Macro_CN.dat");
    }
    // The user guide (the README as HTML), shipped with the program.
    std::filesystem::path UserGuide() const { return DataFolder() / "guide" / "README.html"; }
    // The language's default macros: skins/INI_EN/defMacro.dat or skins/INI_CN/defMacro.dat.
    std::filesystem::path DefaultMacroFile(Language language) const {
        return SkinFolder() / (language == Language::English ? "INI_EN" : "INI_CN") /
               "defMacro.dat";
    }
};

}  // namespace trq::base
