/*
 * Finds the folders the program uses: the user's home, the executable's own folder, and the
 * installed data folder beside it. ProgramFolderFacts gathers these into base::FolderFacts,
 * looking past the home only when no home is given. UserSettingsFolder passes XDG_CONFIG_HOME and
 * the home to base::UserSettingsFolder.
 */
#include "platform/ExecutableFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// The installed data folder as seen from the installed executable's folder; set by the build
// from its install folders.
#ifndef TRQ_DATA_FROM_BIN
#define TRQ_DATA_FROM_BIN "../share/trq-gmouse"
#endif

namespace trq::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool HasSkins(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "skins", ec);
}

}  // namespace

std::optional<std::string> UserHome() {
    // HOME wins even when it is empty; only an unset HOME falls back to the password database.
    if (auto home = Variable("HOME")) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the current folder is used instead.
    return ec ? fs::current_path() : self.parent_path();
}

base::FolderFacts ProgramFolderFacts(const std::optional<fs::path>& home) {
    base::FolderFacts facts;
    facts.home = home;
    if (home) return facts;  // nothing else is looked at
    facts.executableFolder = ExecutableFolder();
    facts.executableHasSkins = HasSkins(facts.executableFolder);
    facts.executableWritable = ::access(facts.executableFolder.c_str(), W_OK) == 0;
    // With the default relative path, an executable in /usr/bin gives /usr/share/trq-gmouse once
    // lexically_normal removes the "..".
    facts.installedDataFolder = (facts.executableFolder / TRQ_DATA_FROM_BIN).lexically_normal();
    facts.installedDataHasSkins = HasSkins(facts.installedDataFolder);
    facts.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    facts.userHome = UserHome();
    return facts;
}

std::optional<fs::path> UserSettingsFolder() {
    return base::UserSettingsFolder(Variable("XDG_CONFIG_HOME"), UserHome());
}

}  // namespace trq::platform
