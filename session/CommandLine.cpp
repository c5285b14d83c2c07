/*
 * Splits a program's arguments into the shared options, the program's own options and the
 * remaining words in one left-to-right pass. Shared options fill a SessionOptions, own options are
 * collected with their values in the order given, and everything else goes to words untouched for
 * the program to judge. The pass returns early on help or on the first error. After the loop, a
 * final check ties --trace and --control to --virtual-mouse. SharedOptionsUsage supplies the
 * matching help lines.
 */
#include "session/CommandLine.h"

#include <algorithm>

namespace trq::session {
namespace {

CommandLineResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   std::span<const std::string_view> ownValueOptions,
                                   std::span<const std::string_view> ownFlags) {
    CommandLine line;
    platform::TransportOptions& transport = line.session.transport;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // No option starts with a digit: "-1" is a value (set led -1), refused by its range.
        const bool negativeNumber =
            arg.size() >= 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        // An empty argument and a lone "-" are shorter than two characters, so they are words and
        // not options; after "--" every argument is a word.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
            line.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help returns at once with what was read so far; later arguments, even unknown options,
        // are not checked.
        if (arg == "-h" || arg == "--help") {
            line.help = true;
            return {std::move(line), {}};
        }
        if (arg == "--virtual-mouse") {
            transport.virtualMouse = true;
            continue;
        }
        // Own flags are looked up before own value options, so a name listed in both is taken as a
        // flag.
        if (std::find(ownFlags.begin(), ownFlags.end(), arg) != ownFlags.end()) {
            line.own.emplace_back(arg, std::string());
            continue;
        }
        const bool own =
            std::find(ownValueOptions.begin(), ownValueOptions.end(), arg) != ownValueOptions.end();
        if (!own && arg != "--home" && arg != "--trace" && arg != "--control") {
            return Fail("unknown option '" + arg + "'");
        }
        // The value is the next argument whatever it looks like, so "--home --trace" takes
        // "--trace" as the folder; only a missing or empty next argument is refused.
        if (i + 1 >= args.size() || args[i + 1].empty()) return Fail(arg + " needs a value");
        // The pre-increment consumes the value, so the loop does not read it again as a word.
        const std::string& value = args[++i];
        // Own value options keep every occurrence in order, while a repeated shared option
        // overwrites its earlier value.
        if (own) {
            line.own.emplace_back(arg, value);
        } else if (arg == "--home") {
            line.session.home = value;
        } else if (arg == "--trace") {
            transport.trace = value;
        } else {
            transport.control = value;
        }
    }
    // The check runs after the loop, so --virtual-mouse may come before or after --trace and
    // --control.
    if ((transport.trace || transport.control) && !transport.virtualMouse) {
        return Fail("--trace and --control need --virtual-mouse");
    }
    return {std::move(line), {}};
}

std::string SharedOptionsUsage(std::string_view controlNote) {
    std::string control = "(virtual mouse";
    // An empty note adds nothing, giving "(virtual mouse) named pipe taking lines:".
    control += controlNote.empty() ? std::string() : "; " + std::string(controlNote);
    control += ") named pipe taking lines:";
    return "  --home DIR             folder with config.ini, the macro files and skins\n"
           "                         (default: beside the program; installed: the user's\n"
           "                         in ~/.config/trq-gmouse, the shipped ones in\n"
           "                         share/trq-gmouse)\n"
           "  --virtual-mouse        use a built-in virtual mouse instead of the real one\n"
           "                         (the desktop's pointer speed is then left alone)\n"
           "  --trace FILE           (virtual mouse) append every report to FILE\n"
           "  --control PATH         " +
           control +
           "\n"
           "                         press ID, release ID, input HEX..., unplug [quiet],\n"
           "                         plug, refuse on|off (lines up to 4096 bytes)\n";
}

}  // namespace trq::session
