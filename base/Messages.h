#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/Language.h"

namespace trq::base {

// Texts the user sees, exactly as the program has always shown them (UTF-8).
inline constexpr std::string_view kAppName = "TRQ_GMouse";
inline constexpr std::string_view kWindowTitle = "ZQ-K770 GAMING MOUSE";
inline constexpr std::string_view kFileNotFoundMessage = "找不到配置文件";
inline constexpr std::string_view kFileNotFoundMessageEnglish = "Configuration file not found";
// A skin layout value with more than six commas; shown once per such key.
inline constexpr std::string_view kLayoutValueMessage = "加载ini错误！";
inline constexpr std::string_view kPlugInMessageEnglish = "Please plug-in【ZQ-K770】USB Mouse";
inline constexpr std::string_view kPlugInMessageChinese = "请插入【ZQ-K770】USB鼠标";

// The usual reason the mouse is not found although it is plugged in, and the fix.
inline constexpr std::string_view kPlugInHintEnglish =
    "If it is plugged in, this user may not open it: install the udev rule (README, "
    "\"Access to the real mouse\"), then plug the mouse in again.";
inline constexpr std::string_view kPlugInHintChinese =
    "如果鼠标已插入，可能是当前用户无权打开它：请安装 udev 规则（见 README 的 "
    "\"Access to the real mouse\"），然后重新插入鼠标。";

// The plug-in message in the UI language: the program's own line, then the hint.
inline std::string PlugInMessage(Language language) {
    const bool english = language == Language::English;
    return std::string(english ? kPlugInMessageEnglish : kPlugInMessageChinese) + "\n" +
           std::string(english ? kPlugInHintEnglish : kPlugInHintChinese);
}

// The missing-file message in the UI language, naming the file once:
// "找不到配置文件：/x/Macro_CN.dat", "Configuration file not found: /x/Macro_EN.dat".
inline std::string FileNotFoundMessage(Language language, const std::filesystem::path& file) {
    return language == Language::English
               ? std::string(kFileNotFoundMessageEnglish) + ": " + file.string()
               : std::string(kFileNotFoundMessage) + "：" + file.string();
}

// The Website item's guide is missing (a copy moved without its "guide" folder).
inline std::string GuideNotFoundMessage(Language language, const std::filesystem::path& file) {
    return language == Language::English ? "The user guide is not there: " + file.string()
                                         : "找不到用户指南：" + file.string();
}

// Asked before the factory reset, which cannot be undone: what it takes away.
inline std::string_view ResetQuestion(Language language) {
    return language == Language::English
               ? "Reset restores the factory settings: all five profiles are replaced by "
                 "their defaults and every macro in the macro list is deleted. This cannot "
                 "be undone.\n\nReset now?"
               : "恢复默认将还原出厂设置：全部五个配置都会被默认值替换，"
                 "宏列表中的所有宏都会被删除。此操作无法撤销。\n\n现在恢复默认吗？";
}

}  // namespace trq::base
