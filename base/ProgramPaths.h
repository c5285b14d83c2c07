#pragma once

#include <filesystem>

#include "base/Language.h"

namespace trq::base {

// Every file the program reads or writes lies in, or under, one folder (by default the
// executable's). File and folder names are fixed; the language picks the macro files.
struct ProgramPaths {
    std::filesystem::path moduleFolder;

    std::filesystem::path ConfigPath() const { return moduleFolder / "config.ini"; }
    std::filesystem::path SkinFolder() const { return moduleFolder / "skins"; }
    std::filesystem::path ConstMacroFile() const { return moduleFolder / "constMacro.dat"; }
    // "Macro_EN.dat" for English, "Macro_CN.dat" for Chinese.
    std::filesystem::path UserMacroFile(Language language) const {
        return moduleFolder / (language == Language::English ? "Macro_EN.dat" : "Macro_CN.dat");
    }
    // The language's default macros: skins/INI_EN/defMacro.dat or skins/INI_CN/defMacro.dat.
    std::filesystem::path DefaultMacroFile(Language language) const {
        return SkinFolder() / (language == Language::English ? "INI_EN" : "INI_CN") /
               "defMacro.dat";
    }
};

}  // namespace trq::base
