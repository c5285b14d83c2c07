/*
 * Maps a DeviceSettings value to and from a profile section of an INI file, and reads and writes
 * the Init keys beside it. The table kProfileKeys drives both directions. Each entry names a key
 * and the field and array slot it stands for, GetField and SetField switch on that field, and the
 * read and write loops walk the table. A new key therefore needs one table row plus one case in
 * each switch. Whole sections are written through base::UpdateIniFile in one file update, and
 * single keys through base::WriteIniString.
 */
#include "settings/SettingsFile.h"

#include <array>
#include <string_view>

#include "base/IniFile.h"

namespace trq::settings {
namespace {

// The fields a profile key can stand for. Button, DpiSet and DpiSetEnabled are arrays addressed by
// ProfileKey::index; the others are scalars written with index 0.
enum class Field {
    Button,
    DpiLevel,
    WheelStatus,
    MacroMode2,
    DpiSet,
    DpiSetEnabled,
    LedStatus,
    DpiSpeed,
    WheelSpeed,
    UsbSpeed,
    FireTime
};

struct ProfileKey {
    std::string_view name;
    Field field;
    int index;  // slot or level for the array fields
};

// The keys of a profile section in the order they are written.
constexpr std::array<ProfileKey, 23> kProfileKeys{{
    {"K0", Field::Button, 0},
    {"K1", Field::Button, 1},
    {"K2", Field::Button, 2},
    {"K3", Field::Button, 3},
    {"K4", Field::Button, 4},
    {"K5", Field::Button, 5},
    {"K6", Field::Button, 6},
    {"DPI_LEVEL", Field::DpiLevel, 0},
    {"WHEEL_STATUS", Field::WheelStatus, 0},
    {"MACRO_MODE2", Field::MacroMode2, 0},
    {"DPI_SET0", Field::DpiSet, 0},
    {"DPI_SET_EN0", Field::DpiSetEnabled, 0},
    {"DPI_SET1", Field::DpiSet, 1},
    {"DPI_SET_EN1", Field::DpiSetEnabled, 1},
    {"DPI_SET2", Field::DpiSet, 2},
    {"DPI_SET_EN2", Field::DpiSetEnabled, 2},
    {"DPI_SET3", Field::DpiSet, 3},
    {"DPI_SET_EN3", Field::DpiSetEnabled, 3},
    {"LED_STATUS", Field::LedStatus, 0},
    {"DPI_SPEED", Field::DpiSpeed, 0},
    {"WHEEL_SPEED", Field::WheelSpeed, 0},
    {"USB_SPEED", Field::UsbSpeed, 0},
    {"FIRE_TIME", Field::FireTime, 0},
}};

constexpr std::string_view kInitSection = "Init";

// How much of a value text is used: the level keys allow longer numbers.
std::size_t MaxChars(Field field) {
    return field == Field::DpiSet || field == Field::DpiSetEnabled ? 9 : 4;
}

// Keeps only the low 8 bits for the byte-sized fields, so 300 becomes 44 and -1 becomes 255 rather
// than being rejected.
std::uint8_t Low8(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Gives the value written for one key; DpiSetEnabled is normalised so that any nonzero flag is
// written as 1.
int GetField(const DeviceSettings& s, const ProfileKey& key) {
    switch (key.field) {
        case Field::Button:
            return s.buttonFunction[key.index];
        case Field::DpiLevel:
            return s.dpiLevel;
        case Field::WheelStatus:
            return s.wheelStatus;
        case Field::MacroMode2:
            return s.macroMode2;
        case Field::DpiSet:
            return s.dpiSet[key.index];
        case Field::DpiSetEnabled:
            return s.dpiSetEnabled[key.index] != 0 ? 1 : 0;
        case Field::LedStatus:
            return s.ledStatus;
        case Field::DpiSpeed:
            return s.dpiSpeed;
        case Field::WheelSpeed:
            return s.wheelSpeed;
        case Field::UsbSpeed:
            return s.usbSpeed;
        case Field::FireTime:
            return s.fireTime;
    }
    // Reached only for a Field value outside the enumerators, which is then written as 0.
    return 0;
}

// Stores a parsed value. The DPI level values, LED status and the three speeds pass through Low8,
// while the button functions, DPI level, wheel status, macro mode and fire time take the int as it
// is.
void SetField(DeviceSettings& s, const ProfileKey& key, int value) {
    switch (key.field) {
        case Field::Button:
            s.buttonFunction[key.index] = value;
            break;
        case Field::DpiLevel:
            s.dpiLevel = value;
            break;
        case Field::WheelStatus:
            s.wheelStatus = value;
            break;
        case Field::MacroMode2:
            s.macroMode2 = value;
            break;
        case Field::DpiSet:
            s.dpiSet[key.index] = Low8(value);
            break;
        case Field::DpiSetEnabled:
            s.dpiSetEnabled[key.index] = value != 0 ? 1 : 0;
            break;
        case Field::LedStatus:
            s.ledStatus = Low8(value);
            break;
        case Field::DpiSpeed:
            s.dpiSpeed = Low8(value);
            break;
        case Field::WheelSpeed:
            s.wheelSpeed = Low8(value);
            break;
        case Field::UsbSpeed:
            s.usbSpeed = Low8(value);
            break;
        case Field::FireTime:
            s.fireTime = value;
            break;
    }
}

void WriteProfileSection(base::IniDocument& doc, const std::string& section,
                         const DeviceSettings& s) {
    // Writes in table order, so a newly created section lists its keys in the order of
    // kProfileKeys.
    for (const ProfileKey& key : kProfileKeys) {
        doc.Write(section, key.name, std::to_string(GetField(s, key)));
    }
}

base::FileResult WriteOneKey(const std::filesystem::path& file, const std::string& section,
                             std::string_view key, int value) {
    return base::WriteIniString(file, section, key, std::to_string(value));
}

}  // namespace

// Every table entry is assigned, so an absent key zeroes its field instead of keeping the old
// value. A missing section therefore zeroes all 23 fields and returns 0.
int ReadProfileSection(const base::IniDocument& doc, const std::string& section,
                       DeviceSettings& settings) {
    int found = 0;
    for (const ProfileKey& key : kProfileKeys) {
        const std::optional<std::string_view> text = doc.Find(section, key.name);
        found += text ? 1 : 0;
        // Example: LED_STATUS=123456 uses only "1234", and Low8 then stores 1234 & 0xFF = 210.
        SetField(settings, key, text ? base::ParseIniInt(*text, MaxChars(key.field)) : 0);
    }
    return found;
}

std::string ConfigSectionName(int profile) {
    return "Config" + std::to_string(profile);
}

std::string ProfileSectionName(int profile, bool fromReset, base::Language language) {
    if (!fromReset) return ConfigSectionName(profile);
    // Only profile 5 has a separate English factory section; the other profiles use CfgReset<n> in
    // both languages.
    if (profile == 5 && language == base::Language::English) return "CfgReset_EN5";
    return "CfgReset" + std::to_string(profile);
}

base::FileResult LoadProfile(const std::filesystem::path& file, int profile, bool fromReset,
                             base::Language language, DeviceSettings& settings) {
    // An unreadable file returns before any section is read, leaving settings untouched. Any other
    // result, including a missing file, still goes through ReadProfileSection, which overwrites
    // every field.
    const base::IniLoadResult loaded = base::LoadIniFile(file);
    if (loaded.result.unreadable()) return loaded.result;
    ReadProfileSection(loaded.document, ProfileSectionName(profile, fromReset, language), settings);
    return loaded.result;
}

base::FileResult SaveProfile(const std::filesystem::path& file, int profile,
                             const DeviceSettings& settings) {
    return SaveProfileSection(file, ConfigSectionName(profile), settings);
}

base::FileResult SaveProfileSection(const std::filesystem::path& file, const std::string& section,
                                    const DeviceSettings& settings) {
    // The lambda edits the loaded document and UpdateIniFile writes it back once, so all 23 keys
    // land in a single file update.
    return base::UpdateIniFile(
        file, [&](base::IniDocument& doc) { WriteProfileSection(doc, section, settings); });
}

base::FileResult SaveDpiLevel(const std::filesystem::path& file, int profile,
                              std::int32_t dpiLevel) {
    // Writes only DPI_LEVEL and leaves the section's other keys as they are.
    return WriteOneKey(file, ConfigSectionName(profile), "DPI_LEVEL", dpiLevel);
}

base::FileResult SaveUsbSpeed(const std::filesystem::path& file, int profile,
                              std::uint8_t usbSpeed) {
    return WriteOneKey(file, ConfigSectionName(profile), "USB_SPEED", usbSpeed);
}

std::int32_t ReadCurrentProfile(const std::filesystem::path& file) {
    // CurConfig is cut to 4 characters before parsing, so "12345" reads as 1234.
    return base::ParseIniInt(base::ReadIniString(file, kInitSection, "CurConfig", 5), 4);
}

base::Language ReadLanguage(const std::filesystem::path& file) {
    // Only the low byte of VER_SEL reaches LanguageFromStored, so 256 reads the same as 0.
    return base::LanguageFromStored(
        Low8(base::ParseIniInt(base::ReadIniString(file, kInitSection, "VER_SEL", 5), 4)));
}

base::FileResult WriteCurrentProfile(const std::filesystem::path& file, std::int32_t profile) {
    return WriteOneKey(file, std::string(kInitSection), "CurConfig", profile);
}

base::FileResult WriteLanguage(const std::filesystem::path& file, base::Language language) {
    return WriteOneKey(file, std::string(kInitSection), "VER_SEL", base::StoredValue(language));
}

base::FileResult SaveApplied(const std::filesystem::path& file, std::int32_t profile,
                             const DeviceSettings& sent, const DeviceSettings& kept) {
    // The three writes go into one in-memory document in this order (Init, then the applied
    // section, then the profile's own section), and the file is written once.
    return base::UpdateIniFile(file, [&](base::IniDocument& doc) {
        doc.Write(kInitSection, "CurConfig", std::to_string(profile));
        WriteProfileSection(doc, ConfigSectionName(kAppliedProfile), sent);
        WriteProfileSection(doc, ConfigSectionName(profile), kept);
    });
}

base::FileResult ResetProfiles(const std::filesystem::path& file, std::int32_t currentProfile,
                               base::Language language, DeviceSettings& settings) {
    base::FileResult result = base::FileResult::Ok();
    // Defaults are rebuilt around the current macroMode2, the one field profile 1 carries over
    // from the old settings.
    settings = DefaultSettings(settings.macroMode2);
    result = SaveProfile(file, 1, settings);
    // Copies each factory section from 5 down to 2 into Config<n>. The condition stops at the
    // first failed save, so lower-numbered profiles keep their old contents.
    for (int profile = 5; profile >= 2 && result.ok(); --profile) {
        LoadProfile(file, profile, true, language, settings);
        result = SaveProfile(file, profile, settings);
    }
    // Also after a failed write, so memory shows what the file really holds.
    LoadProfile(file, currentProfile, false, language, settings);
    return result;
}

}  // namespace trq::settings
