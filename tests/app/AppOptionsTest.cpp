/*
 * Table-driven checks of ParseAppOptions, covering the shared tool options, the window's own
 * --hidden, error lines and help, and of ForcedQtPlatform's choice of the xcb platform.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/AppOptions.h"

namespace trq::app {
namespace {

TEST(AppOptionsTest, ReadsTheToolsOptions) {
    const AppParseResult r = ParseAppOptions(
        {"--home", "/h", "--virtual-mouse", "--trace", "/t.log", "--control", "/pipe"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->session.home, std::filesystem::path("/h"));
    EXPECT_TRUE(r.options->session.transport.virtualMouse);
    EXPECT_EQ(r.options->session.transport.trace, std::filesystem::path("/t.log"));
    EXPECT_EQ(r.options->session.transport.control, std::filesystem::path("/pipe"));
    EXPECT_FALSE(r.options->help);

    const AppParseResult none = ParseAppOptions({});
    ASSERT_TRUE(none.options);
    EXPECT_FALSE(none.options->session.home);
    EXPECT_FALSE(none.options->session.transport.virtualMouse);
}

// The parsed flag tells whether the command line is accepted at all; hidden is checked only for
// accepted ones.
TEST(AppOptionsTest, HiddenIsTheWindowsOwnOptionNeverAValueOrAWordAfterDoubleDash) {
    struct Case {
        std::vector<std::string> args;
        bool parsed;
        bool hidden;
    };
    const Case cases[] = {
        {{"--hidden"}, true, true},
        {{"--virtual-mouse", "--hidden", "--home", "/h"}, true, true},
        {{}, true, false},
        {{"--home", "--hidden"}, true, false},  // a folder named --hidden
        {{"--", "--hidden"}, false, false},     // a word, which the window does not take
    };
    for (const Case& c : cases) {
        const AppParseResult r = ParseAppOptions(c.args);
        ASSERT_EQ(r.options.has_value(), c.parsed) << r.error;
        if (r.options) {
            EXPECT_EQ(r.options->hidden, c.hidden);
        }
    }
    // After --home, "--hidden" is taken as the folder's name, not as the option.
    EXPECT_EQ(ParseAppOptions({"--home", "--hidden"}).options->session.home,
              std::filesystem::path("--hidden"));
}

TEST(AppOptionsTest, RefusesBadCommandLinesWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The shared options' mistakes are the shared parser's (CommandLineTest); one shows
    // they reach the window unchanged.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"run"}, "unexpected argument 'run'"},
    };
    for (const Case& c : cases) {
        const AppParseResult r = ParseAppOptions(c.args);
        EXPECT_FALSE(r.options) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
    // Help wins over what follows it, not over a mistake before it.
    EXPECT_TRUE(ParseAppOptions({"-h", "--bogus"}).options->help);
    EXPECT_FALSE(ParseAppOptions({"--bogus", "--help"}).options);
}

// xcb is forced only when Wayland is signalled by WAYLAND_DISPLAY or XDG_SESSION_TYPE and DISPLAY
// is set. It is also not forced when the user chose a platform through QT_QPA_PLATFORM, -platform
// or --platform=.
TEST(AppOptionsTest, AsksForXcbOnlyOnWaylandWithAnXServerAndNoChoiceOfTheUser) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Env env;
        std::vector<std::string> args;
        std::optional<std::string> platform;
    };
    const Case cases[] = {
        {"X11 session", {{"DISPLAY", ":0"}}, {}, std::nullopt},
        {"Wayland with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, {}, "xcb"},
        {"session type says Wayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
         {},
         "xcb"},
        {"Wayland without an X server", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, std::nullopt},
        {"user set QT_QPA_PLATFORM",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         {},
         std::nullopt},
        {"user passed -platform",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"-platform", "wayland"},
         std::nullopt},
        {"user passed --platform=",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"--virtual-mouse", "--platform=wayland"},
         std::nullopt},
        {"no display at all", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // An unset variable reads as an empty string, as the reader given to ForcedQtPlatform must
        // report it.
        const EnvReader env = [&c](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(ForcedQtPlatform(env, c.args), c.platform) << c.what;
    }
}

}  // namespace
}  // namespace trq::app
