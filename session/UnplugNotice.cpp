/*
 * Builds and sends the unplug notice, first working out whether the program will come back by
 * itself.
 */
#include "session/UnplugNotice.h"

#include "platform/Autostart.h"
#include "session/AutostartChoice.h"

namespace trq::session {

platform::DesktopNotice UnplugNotice(base::Language language, bool startsAgainOnPlug) {
    // Only English gets the English text; every other language falls through to the Chinese
    // wording.
    if (language == base::Language::English) {
        return {"ZQ-K770 mouse unplugged",
                startsAgainOnPlug
                    ? "TRQ_GMouse has ended. It starts again by itself when the mouse is "
                      "plugged back in."
                    : "TRQ_GMouse has ended. Start it again after plugging the mouse back in: "
                      "until then the buttons' macros and other program functions do nothing."};
    }
    return {"【ZQ-K770】USB鼠标已拔出", startsAgainOnPlug
                                            ? "TRQ_GMouse 已退出。重新插入鼠标后，它会自动启动。"
                                            : "TRQ_GMouse 已退出。重新插入鼠标后请再次启动它，"
                                              "否则按键的宏和其他程序功能不起作用。"};
}

void TellUnplugged(base::Language language) {
    const std::optional<std::filesystem::path> choiceFile = platform::AutostartChoiceFile();
    // Without a choice file path, a default-constructed AutostartChoice decides.
    const AutostartChoice choice =
        choiceFile ? ReadAutostartChoice(*choiceFile).choice : AutostartChoice{};
    // A restart is promised only when the choice is on and plug start is installed; otherwise the
    // notice asks the user to start it again.
    const bool startsAgain = choice.enabled && platform::PlugStartInstalled();
    platform::SendDesktopNotice(UnplugNotice(language, startsAgain));
}

}  // namespace trq::session
