/*
 * Finds this run's program folders and, for an installed copy, prepares the user folder.
 * OpenProgramFolders asks the platform for the folder facts and lets the base layer choose the
 * folders. Only when the choice is an installed copy does it call SeedUserFolder. SeedUserFolder
 * creates the folder and then copies each missing user file from the data folder. The first
 * failure stops the work, and its message is returned as a string.
 */
#include "session/ProgramFolders.h"

#include <system_error>

#include "base/FileIo.h"
#include "base/ProgramFolders.h"
#include "platform/ExecutableFolder.h"

namespace trq::session {

namespace fs = std::filesystem;

std::string SeedUserFolder(const base::ProgramPaths& paths) {
    // The folder must exist before any file in it can be created.
    if (std::string error = base::MakePrivateFolders(paths.moduleFolder); !error.empty()) {
        return error;
    }
    // A seeding that died half-way left its temporary files here.
    base::RemoveStaleTempFiles(paths.moduleFolder);
    for (const fs::path& target : {paths.ConfigPath(), paths.UserMacroFile(base::Language::English),
                                   paths.UserMacroFile(base::Language::Chinese)}) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link still counts as present and is
        // not replaced. If the status cannot be read, it counts as absent and the copy is
        // attempted.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        // Each shipped copy has the same file name as its target in the user folder.
        const fs::path source = paths.DataFolder() / target.filename();
        const base::FileBytes shipped = base::ReadFileBounded(source);
        if (!shipped.result.ok()) {
            // A missing source gets a fixed wording, and any other failure gives its own reason.
            return "cannot read the shipped " + source.string() + ": " +
                   (shipped.result.error == base::FileError::NotFound ? "No such file"
                                                                      : shipped.result.reason);
        }
        bool created = false;
        // CreateFileOnce is given the target and the full contents. Whether the file was actually
        // created is not used here; only a failure stops the loop.
        const base::FileResult written = base::CreateFileOnce(target, shipped.bytes, created);
        if (!written.ok()) return base::Describe(written);
    }
    return {};
}

std::optional<base::ProgramPaths> OpenProgramFolders(const std::optional<fs::path>& home,
                                                     std::string& error) {
    const base::FolderChoice choice =
        base::ChooseProgramFolders(platform::ProgramFolderFacts(home));
    if (!choice.error.empty()) {
        error = choice.error;
        return std::nullopt;
    }
    // Only an installed copy is seeded. Any other choice, such as a folder given by --home, is
    // returned as it was found.
    if (choice.installed) {
        error = SeedUserFolder(choice.paths);
        if (!error.empty()) return std::nullopt;
    }
    return choice.paths;
}

}  // namespace trq::session
