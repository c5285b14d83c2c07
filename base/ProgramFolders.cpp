#include "base/ProgramFolders.h"

namespace trq::base {
namespace {

namespace fs = std::filesystem;

// The base folder spec ignores relative values: they would depend on the current folder.
std::optional<fs::path> AbsoluteFolder(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    const fs::path folder(*value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

}  // namespace

FolderChoice ChooseProgramFolders(const FolderFacts& facts) {
    FolderChoice choice;
    if (facts.home) {
        choice.paths.moduleFolder = *facts.home;
        return choice;
    }
    if (facts.executableHasSkins && facts.executableWritable) {
        choice.paths.moduleFolder = facts.executableFolder;
        return choice;
    }
    if (facts.installedDataHasSkins) {
        choice.paths.dataFolder = facts.installedDataFolder;
    } else if (facts.executableHasSkins) {
        // A copy on a read-only medium: its files are read where they are.
        choice.paths.dataFolder = facts.executableFolder;
    } else {
        choice.error = "no \"skins\" folder in " + facts.installedDataFolder.string() +
                       " nor beside the program in " + facts.executableFolder.string();
        return choice;
    }
    if (const auto config = AbsoluteFolder(facts.xdgConfigHome)) {
        choice.paths.moduleFolder = *config / "trq-gmouse";
    } else if (const auto home = AbsoluteFolder(facts.userHome)) {
        choice.paths.moduleFolder = *home / ".config" / "trq-gmouse";
    } else {
        choice.error =
            "no folder for the user's settings: neither XDG_CONFIG_HOME nor HOME names an "
            "absolute folder";
        return choice;
    }
    choice.installed = true;
    return choice;
}

}  // namespace trq::base
