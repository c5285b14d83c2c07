#include "session/UnplugNotice.h"

#include "platform/Autostart.h"
#include "session/AutostartChoice.h"

namespace trq::session {

platform::DesktopNotice UnplugNotice(base::Language language, bool startsAgainOnPlug) {
    if (language == base::Language::English) {
        return {"ZQ-K770 mouse unplugged",
                startsAgainOnPlug
                    ? "TRQ_GMouse has ended. It starts again by itself when the mouse is "
                      "plugged back in."
                    : "TRQ_GMouse has ended, and the mouse's buttons keep only what the mouse "
                      "does by itself. Start TRQ_GMouse again after plugging the mouse back in."};
    }
    return {"【ZQ-K770】USB鼠标已拔出", startsAgainOnPlug
                                            ? "TRQ_GMouse 已退出。重新插入鼠标后，它会自动启动。"
                                            : "TRQ_GMouse 已退出，鼠标按键只保留鼠标自身的功能。"
                                              "重新插入鼠标后，请再次启动 TRQ_GMouse。"};
}

void TellUnplugged(base::Language language) {
    const bool startsAgain = ReadAutostartChoice(platform::AutostartChoiceFile()).choice.enabled &&
                             platform::PlugStartInstalled();
    platform::SendDesktopNotice(UnplugNotice(language, startsAgain));
}

}  // namespace trq::session
