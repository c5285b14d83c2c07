/*
 * ChooseProgramFolders is tested as a pure function of FolderFacts, so each case builds the facts
 * by hand and never touches a real disk. The result holds the user folder (moduleFolder), a data
 * folder read through DataFolder(), an installed flag and an error string that is empty on
 * success. The cases follow the rule in order: an explicit home wins, then a writable folder with
 * skins beside the program, then the installed layout with settings under XDG_CONFIG_HOME or HOME.
 * The last test shows that each named file is only appended to one of those two folders.
 */
#include <gtest/gtest.h>

#include "base/ProgramFolders.h"

namespace trq::base {
namespace {

namespace fs = std::filesystem;

// A system as the installed program sees it: /usr/bin without skins, read-only to the user,
// the data folder installed, both variables set.
FolderFacts Installed() {
    // executableHasSkins and executableWritable are left unset, so the cases treat this base as a
    // read-only copy without skins. Each case changes one or two facts from it.
    FolderFacts facts;
    facts.executableFolder = "/usr/bin";
    facts.installedDataFolder = "/usr/share/trq-gmouse";
    facts.installedDataHasSkins = true;
    facts.xdgConfigHome = "/home/u/.cfg";
    facts.userHome = "/home/u";
    return facts;
}

TEST(ProgramFoldersTest, ChoosesTheFoldersByTheRule) {
    struct Case {
        const char* what;
        FolderFacts facts;
        fs::path user;  // moduleFolder
        fs::path data;  // DataFolder()
        bool installed;
    };
    // Copies the installed facts and lets one lambda change them, so each case lists only what
    // differs from Installed().
    const auto with = [](auto change) {
        FolderFacts facts = Installed();
        change(facts);
        return facts;
    };
    // XDG_CONFIG_HOME counts only when it names an absolute folder: unset, empty or "cfg" all fall
    // back to HOME, giving /home/u/.config/trq-gmouse. A home given with --home is kept as it
    // stands, even the relative "rel/h", and serves as both folders with installed false. Data
    // comes from the installed copy when it has skins, and from beside the program only when
    // nothing installed has them.
    const Case cases[] = {
        {"installed, XDG_CONFIG_HOME set", Installed(), "/home/u/.cfg/trq-gmouse",
         "/usr/share/trq-gmouse", true},
        {"installed, XDG_CONFIG_HOME unset", with([](FolderFacts& f) { f.xdgConfigHome.reset(); }),
         "/home/u/.config/trq-gmouse", "/usr/share/trq-gmouse", true},
        {"installed, XDG_CONFIG_HOME empty", with([](FolderFacts& f) { f.xdgConfigHome = ""; }),
         "/home/u/.config/trq-gmouse", "/usr/share/trq-gmouse", true},
        {"installed, XDG_CONFIG_HOME relative",
         with([](FolderFacts& f) { f.xdgConfigHome = "cfg"; }), "/home/u/.config/trq-gmouse",
         "/usr/share/trq-gmouse", true},
        {"portable: skins beside the program, writable", with([](FolderFacts& f) {
             // Skins beside the program plus a writable folder make a portable copy, so settings
             // and data both live in /opt/mouse.
             f.executableFolder = "/opt/mouse";
             f.executableHasSkins = true;
             f.executableWritable = true;
         }),
         "/opt/mouse", "/opt/mouse", false},
        {"--home wins over a portable folder", with([](FolderFacts& f) {
             f.home = "/tmp/h";
             f.executableHasSkins = true;
             f.executableWritable = true;
         }),
         "/tmp/h", "/tmp/h", false},
        {"--home wins over an installed copy", with([](FolderFacts& f) { f.home = "rel/h"; }),
         "rel/h", "rel/h", false},
        // Root may write /usr/bin: without skins there it is still the installed copy.
        {"writable folder without skins", with([](FolderFacts& f) { f.executableWritable = true; }),
         "/home/u/.cfg/trq-gmouse", "/usr/share/trq-gmouse", true},
        {"read-only copy with its skins, nothing installed", with([](FolderFacts& f) {
             f.executableFolder = "/media/cd";
             f.executableHasSkins = true;
             f.installedDataHasSkins = false;
         }),
         "/home/u/.cfg/trq-gmouse", "/media/cd", true},
        {"read-only copy with skins beside an installed data folder",
         with([](FolderFacts& f) { f.executableHasSkins = true; }), "/home/u/.cfg/trq-gmouse",
         "/usr/share/trq-gmouse", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderChoice choice = ChooseProgramFolders(c.facts);
        EXPECT_EQ(choice.error, "");
        EXPECT_EQ(choice.paths.moduleFolder, c.user);
        EXPECT_EQ(choice.paths.DataFolder(), c.data);
        EXPECT_EQ(choice.installed, c.installed);
    }
}

TEST(ProgramFoldersTest, RefusesWhenAFolderIsMissing) {
    struct Case {
        const char* what;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        bool skins;
        std::string error;
    };
    // Each failure returns one message and leaves installed false. The skins message names both
    // places searched, and any mix of unset, empty or relative variables gives the same settings
    // message.
    const Case cases[] = {
        {"no skins anywhere", "/c", "/h", false,
         "no \"skins\" folder in /usr/share/trq-gmouse nor beside the program in /usr/bin"},
        {"no variables at all", std::nullopt, std::nullopt, true,
         "no folder for the user's settings: neither XDG_CONFIG_HOME nor HOME names an "
         "absolute folder"},
        {"both empty", "", "", true,
         "no folder for the user's settings: neither XDG_CONFIG_HOME nor HOME names an "
         "absolute folder"},
        {"relative HOME", std::nullopt, "home/u", true,
         "no folder for the user's settings: neither XDG_CONFIG_HOME nor HOME names an "
         "absolute folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the installed facts and replaces only the two variables and whether the
        // installed data has skins.
        FolderFacts facts = Installed();
        facts.xdgConfigHome = c.xdg;
        facts.userHome = c.home;
        facts.installedDataHasSkins = c.skins;
        const FolderChoice choice = ChooseProgramFolders(facts);
        EXPECT_EQ(choice.error, c.error);
        EXPECT_FALSE(choice.installed);
    }
}

// Every file keeps its name; only the folder it is appended to differs.
TEST(ProgramFoldersTest, InstalledFilesKeepTheirNames) {
    // With Installed(), user files land under /home/u/.cfg/trq-gmouse and shipped ones under
    // /usr/share/trq-gmouse. The language only picks the EN or CN suffix, or the INI_ folder
    // inside skins.
    const ProgramPaths paths = ChooseProgramFolders(Installed()).paths;
    EXPECT_EQ(paths.ConfigPath(), "/home/u/.cfg/trq-gmouse/config.ini");
    EXPECT_EQ(paths.UserMacroFile(Language::English), "/home/u/.cfg/trq-gmouse/Macro_EN.dat");
    EXPECT_EQ(paths.UserMacroFile(Language::Chinese), "/home/u/.cfg/trq-gmouse/Macro_CN.dat");
    EXPECT_EQ(paths.SkinFolder(), "/usr/share/trq-gmouse/skins");
    EXPECT_EQ(paths.ConstMacroFile(), "/usr/share/trq-gmouse/constMacro.dat");
    EXPECT_EQ(paths.DefaultMacroFile(Language::Chinese),
              "/usr/share/trq-gmouse/skins/INI_CN/defMacro.dat");
    EXPECT_EQ(paths.UserGuide(), "/usr/share/trq-gmouse/guide/README.html");
}

}  // namespace
}  // namespace trq::base
