/*
 * Locates the user's settings and systemd places and tells whether start-on-plug is in place.
 * PlugStartInstalled needs three things: the user manager's private socket, a udev rule file named
 * kUdevRule that mentions both SYSTEMD_USER_WANTS and kPlugStartUnit, and a user unit of that name
 * that is neither masked nor empty. Rule and unit files are looked up in the folders of
 * SystemPlugStartPlaces, in order. The file also tells whether a display is set and replaces the
 * process with another program.
 */
#include "platform/Autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "base/FileIo.h"
#include "platform/ExecutableFolder.h"

namespace trq::platform {
namespace {

constexpr char kUdevRule[] = "70-trq-gmouse.rules";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty are both returned as "".
    return value != nullptr ? value : "";
}

std::filesystem::path HomeFolder() {
    const std::string home = Env("HOME");
    return home.empty() ? std::filesystem::path() : std::filesystem::path(home);
}

std::filesystem::path ConfigHome() {
    const std::string config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG Base Directory rules require, and
    // ~/.config is used instead.
    if (!config.empty() && config.front() == '/') return config;
    return HomeFolder() / ".config";
}

std::filesystem::path RuntimeFolder() {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return runtime;
    // Without XDG_RUNTIME_DIR, the session folder of this process's real uid is used.
    return std::filesystem::path("/run/user") / std::to_string(::getuid());
}

// The first of `folders` that holds `name` (a dangling link counts: a mask to /dev/null in
// a container without it is still a mask).
std::optional<std::filesystem::path> FirstFound(const std::vector<std::filesystem::path>& folders,
                                                const char* name) {
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        const std::filesystem::path file = folder / name;
        if (std::filesystem::symlink_status(file, error).type() !=
            std::filesystem::file_type::not_found) {
            // The first folder that holds the name wins, so a file in an earlier folder shadows
            // one of the same name further down the list.
            return file;
        }
    }
    return std::nullopt;
}

// Masked, or a link that leads nowhere: systemd cannot start it either way.
bool Unusable(const std::filesystem::path& unit) {
    std::error_code error;
    if (std::filesystem::is_symlink(unit, error) &&
        std::filesystem::read_symlink(unit, error) == "/dev/null") {
        return true;
    }
    // file_size follows the link, so a dangling link sets `error`; an empty unit file counts as
    // masked too.
    const std::uintmax_t size = std::filesystem::file_size(unit, error);
    return error || size == 0;
}

}  // namespace

std::optional<std::filesystem::path> AutostartChoiceFile() {
    const std::optional<std::filesystem::path> folder = UserSettingsFolder();
    if (!folder) return std::nullopt;
    return *folder / "autostart.ini";
}

PlugStartPlaces SystemPlugStartPlaces() {
    const std::filesystem::path runtime = RuntimeFolder();
    const std::filesystem::path home = HomeFolder();
    const std::string dataHome = Env("XDG_DATA_HOME");
    PlugStartPlaces places;
    // This socket exists only while the user's systemd manager runs, and it is the first thing
    // PlugStartInstalled checks.
    places.managerSocket = runtime / "systemd" / "private";
    // Searched in this order: /etc first, then /run, then the library folders.
    places.udevRuleFolders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                              "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                              "/lib/udev/rules.d"};
    // The user manager's unit search path in precedence order, with XDG_DATA_HOME defaulting to
    // ~/.local/share.
    places.userUnitFolders = {
        ConfigHome() / "systemd" / "user",
        "/etc/systemd/user",
        runtime / "systemd" / "user",
        "/run/systemd/user",
        (dataHome.empty() ? home / ".local" / "share" : std::filesystem::path(dataHome)) /
            "systemd" / "user",
        "/usr/local/share/systemd/user",
        "/usr/share/systemd/user",
        "/usr/local/lib/systemd/user",
        "/usr/lib/systemd/user",
    };
    return places;
}

bool PlugStartInstalled(const PlugStartPlaces& places) {
    std::error_code error;
    // symlink_status checks the socket file itself, so a link to a socket does not count.
    if (std::filesystem::symlink_status(places.managerSocket, error).type() !=
        std::filesystem::file_type::socket) {
        return false;
    }
    const std::optional<std::filesystem::path> rule = FirstFound(places.udevRuleFolders, kUdevRule);
    if (!rule) return false;
    // The rule is read up to 64 KiB; an unreadable file means start-on-plug is not installed.
    const base::FileBytes text = base::ReadFileBounded(*rule, 64 * 1024);
    if (!text.result.ok()) return false;
    const std::string_view bytes = text.bytes;
    // These are plain substring checks: both texts must appear somewhere in the rule.
    if (bytes.find("SYSTEMD_USER_WANTS") == std::string_view::npos ||
        bytes.find(kPlugStartUnit) == std::string_view::npos) {
        return false;
    }
    const std::optional<std::filesystem::path> unit =
        FirstFound(places.userUnitFolders, kPlugStartUnit);
    return unit && !Unusable(*unit);
}

bool GraphicalSession() {
    return !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
}

std::string ReplaceProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args) {
    // argv[0] is the program's own path, followed by the given arguments.
    std::vector<std::string> words;
    words.push_back(program.string());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // `words` outlives the execv call, so the char pointers taken from it stay valid.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(words.front().c_str(), argv.data());
    // execv returns only when it fails, so reaching this line means errno holds the reason.
    return "cannot start " + program.string() + ": " + std::strerror(errno);
}

}  // namespace trq::platform
