/*
 * Picks the program's folders from facts gathered elsewhere, trying three rules in order: a --home
 * folder, a writable executable folder holding skins, then an installed layout.
 * ChooseProgramFolders returns at the first rule that applies. On failure it sets error and leaves
 * installed false. UserSettingsFolder rests on AbsoluteFolder, which drops unset, empty or
 * relative values.
 */
#include "base/ProgramFolders.h"

namespace trq::base {
namespace {

namespace fs = std::filesystem;

// XDG ignores relative values: they would depend on the current folder.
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
        // dataFolder stays empty here, so DataFolder() falls back to moduleFolder for the shipped
        // files too.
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
    if (auto user = UserSettingsFolder(facts.xdgConfigHome, facts.userHome)) {
        choice.paths.moduleFolder = std::move(*user);
    } else {
        choice.error =
            "no folder for the user's settings: neither XDG_CONFIG_HOME nor HOME names an "
            "absolute folder";
        return choice;
    }
    // Reached only once both the data folder and the user's folder are set.
    choice.installed = true;
    return choice;
}

std::optional<std::filesystem::path> UserSettingsFolder(
    const std::optional<std::string>& xdgConfigHome, const std::optional<std::string>& userHome) {
    // XDG_CONFIG_HOME wins when absolute; if it is relative and HOME is "/home/u", the result is
    // "/home/u/.config/trq-gmouse".
    if (const auto config = AbsoluteFolder(xdgConfigHome)) return *config / "trq-gmouse";
    if (const auto home = AbsoluteFolder(userHome)) return *home / ".config" / "trq-gmouse";
    return std::nullopt;
}

}  // namespace trq::base
