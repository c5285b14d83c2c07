#include "session/ProgramFolders.h"

#include <system_error>
#include <vector>

#include "base/FileIo.h"
#include "base/ProgramFolders.h"
#include "platform/ExecutableFolder.h"

namespace trq::session {
namespace {

namespace fs = std::filesystem;

// Makes `folder` and its missing parents private to the user, as XDG asks of the folders a
// program creates there; folders already there keep their modes.
std::string MakeFolder(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, ec));
         at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) && ec) {
            return "cannot make the folder " + it->string() + ": " + ec.message();
        }
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (!fs::is_directory(folder, ec)) return "not a folder: " + folder.string();
    return {};
}

}  // namespace

std::string SeedUserFolder(const base::ProgramPaths& paths) {
    if (std::string error = MakeFolder(paths.moduleFolder); !error.empty()) return error;
    // A seeding that died half-way left its temporary files here.
    base::RemoveStaleTempFiles(paths.moduleFolder);
    for (const fs::path& target : {paths.ConfigPath(), paths.UserMacroFile(base::Language::English),
                                   paths.UserMacroFile(base::Language::Chinese)}) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        const fs::path source = paths.DataFolder() / target.filename();
        const base::FileBytes shipped = base::ReadFileBounded(source);
        if (!shipped.result.ok()) {
            return "cannot read the shipped " + source.string() + ": " +
                   (shipped.result.error == base::FileError::NotFound ? "No such file"
                                                                      : shipped.result.reason);
        }
        bool created = false;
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
    if (choice.installed) {
        error = SeedUserFolder(choice.paths);
        if (!error.empty()) return std::nullopt;
    }
    return choice.paths;
}

}  // namespace trq::session
