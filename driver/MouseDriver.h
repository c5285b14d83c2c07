#pragma once

// The program's resident core, without a window: the settings and macros of the running
// program, the link to the mouse, the input reader and the action engine, applying the
// settings and the exit sequence. The window and the command-line tool both drive it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/FileResult.h"
#include "base/Language.h"
#include "base/Notifier.h"
#include "base/ProgramPaths.h"
#include "base/WriteLock.h"
#include "device/ActionEngine.h"
#include "device/CommandSender.h"
#include "device/DeviceLink.h"
#include "device/EngineHost.h"
#include "device/InputReader.h"
#include "device/PlaybackClock.h"
#include "device/PlaybackFlags.h"
#include "device/ReadHandleSource.h"
#include "driver/ApplySettings.h"
#include "driver/DriverChange.h"
#include "driver/DriverSnapshot.h"
#include "driver/HeldWriteLock.h"
#include "driver/SwitchSaver.h"
#include "macros/MacroPageRules.h"
#include "macros/MacroTables.h"
#include "settings/DesktopSettings.h"
#include "settings/DeviceSettings.h"

namespace trq::driver {

struct DriverServices {
    base::ProgramPaths paths;
    device::HidTransport* transport = nullptr;         // required
    settings::DesktopSettings* desktop = nullptr;      // required
    base::Notifier* notifier = nullptr;                // required
    device::PlaybackClock* clock = nullptr;            // required
    base::WriteLock* fileLock = nullptr;               // may be null: this process only; the
                                                       // driver's alone (no caller takes it)
    std::function<bool(device::LaunchTarget)> launch;  // may be empty: nothing is started
    ChangeListener onChange;                           // may be empty; see DriverChange.h
};

// What the window's status line and `trq-gmouse-ctl status` show of the link to the mouse.
struct DriverStatus {
    std::string devicePath;  // empty until a collection of the mouse was listed
    bool present = false;    // the last search found the mouse, and it was not removed since
    device::SlotState readState = device::SlotState::NotAttempted;
    device::SlotState writeState = device::SlotState::NotAttempted;
    std::size_t inputReportLength = 0;    // of the read collection, with the report id
    std::size_t featureReportLength = 0;  // of the write collection, with the report id
};

// A copy of the live settings to edit and hand back with CommitSettings.
struct SettingsCopy {
    settings::DeviceSettings settings;
    std::uint64_t version = 0;  // changes with every change of the live settings
};

struct LanguageResult {
    base::FileResult written;  // Init/VER_SEL in config.ini
    base::FileResult macros;   // reading the language's user macro file
};

// An import of a profile or macro file chosen by the user.
struct ImportResult {
    base::FileResult read;   // the chosen file: NotFound, ReadFailed or NothingFound refuse it
    base::FileResult saved;  // ImportTarget::Files only: writing it into the program's file
    // Imported, but not as the file said: what was brought into range or cut, in one line
    // (settings::BringIntoRange, macros::ImportMacros); empty when nothing was.
    std::string adjusted;
    // ImportProfile refused the file, changing nothing: no button would keep Left Click.
    bool noLeftClick = false;

    bool ok() const { return read.ok() && saved.ok() && !noLeftClick; }
};

// Where an import goes: memory only (the window: Save or Apply store it later), or also
// straight into the current profile / the language's macro file (the tool).
enum class ImportTarget : std::uint8_t { Memory, Files };

// What EditStoredProfile did.
struct ProfileEditResult {
    bool refused = false;    // the edit refused one of the copies: nothing changed
    base::FileResult read;   // the profile as stored: ReadFailed changes nothing
    base::FileResult saved;  // writing it back (and Config6 when sent)
    bool sent = false;       // it was the applied profile: the mouse got it again
    ApplyResult apply;       // when sent: the reports (its file field is unused)
};

struct ResetResult {
    base::FileResult profiles;  // rebuilding Config1..Config5
    base::FileResult macros;    // the language's default macros saved as its user macros
    ApplyResult apply;
};

// The resident core of the program, shared by the window and trq-gmouse-ctl.
//
// Thread-safe: the window (or tool) thread edits, saves and applies while the engine thread
// reads the settings and macros and mirrors the mouse's DPI and rate switches (a saver
// thread writes them, so a press never waits for a file), the reader thread hears the mouse,
// and the transport's thread reports hot-plug. All state sits behind one mutex, held only
// for short copies and edits, never while sending, sleeping, touching a file or telling a
// listener. Every read-modify-write of the program folder's files holds
// services.fileLock, which belongs to the driver alone: each operation below that touches
// the folder's files takes it itself, and nothing is told (no message, no notice) while it
// is held, so a message box never keeps another writer waiting. Each save writes the live
// values of the moment it holds that lock, so the last save always carries the latest state
// (a DPI switch mirrored while an apply runs is not overwritten by the apply's older copy).
//
// Two profiles matter: the current one, shown and edited (a profile button makes another one
// current), and the applied one, which the mouse runs since the last Apply. The mouse's own
// DPI and rate switches and its button presses follow the applied one.
//
// Every change is told to services.onChange (DriverChange.h) after it is made, with no lock
// held. Getters return copies.
//
// Typical use (window or `run`): LoadState, StartWorkers, FindMouse (absent: tell the user
// and end), Apply; then edits, saves, applies and SwitchLanguage from the window; on
// MouseRemoved (re-posted to the window thread) or the user's exit: ExitDriver.
class MouseDriver final : private device::EngineHost, private device::ReadHandleSource {
  public:
    explicit MouseDriver(DriverServices services);
    ~MouseDriver() override;  // stops the workers (a playing macro releases what it holds)

    MouseDriver(const MouseDriver&) = delete;
    MouseDriver& operator=(const MouseDriver&) = delete;

    // Start-up steps that read files, under the file lock: Init/CurConfig and VER_SEL, the
    // current profile (also taken as the applied one until the first Apply), the language's
    // user macros and the constant macros. A missing macro file is told once the lock is
    // released, to `missing` (the driver's notifier when null; the start-up passes its own,
    // to tell it in its place, driver/StartUp.h). Writes nothing and sends no change notice:
    // the caller reads the state after. A file that exists but cannot be read is not taken
    // for a missing one: its ReadFailed is returned and nothing changes (nothing should then
    // be sent or saved). Values of the profile out of range are brought into range
    // (settings::BringIntoRange) and told the same way; the file keeps them until a save.
    base::FileResult LoadState(base::Notifier* missing = nullptr);

    // Init/VER_SEL as stored now, for work that starts before LoadState (fonts, pictures).
    base::Language StoredLanguage() const;

    // Makes profile `profile` current (in memory) and loads it, its values brought into range
    // (told through the notifier, as LoadState does). Tells Profile. When the settings file
    // cannot be read, returns why and changes nothing.
    base::FileResult SelectProfile(std::int32_t profile);

    // Searches the mouse (see device::DeviceLink::FindMouse).
    bool FindMouse();

    // The current settings and profile, which become the applied ones as it starts, to the
    // mouse and the settings file: ApplySettings (the reports and the desktop), then one
    // file update: Init/CurConfig := the profile; Config6 := the settings; Config<profile>
    // := the settings, keeping a DPI level or report rate the mouse switched to while the
    // apply ran. Tells Applied. The file write holds the file lock (not the sends).
    // FileUpdate::Held keeps the file update back (result.file is then Ok) until
    // SaveHeldApply, or until anything else takes the file lock, or StopWorkers, whichever
    // comes first: a start-up's first paint need not wait for a flush.
    enum class FileUpdate { Now, Held };
    driver::ApplyResult Apply(FileUpdate fileUpdate = FileUpdate::Now);
    // Writes an apply's held-back file update if it still waits; how that update went, told
    // once (Ok when none was held), also when another use of the files wrote it meanwhile.
    base::FileResult SaveHeldApply();

    // Starts the switch saver, the input reader and the action engine (they wait for the
    // mouse) and listens to the transport's hot-plug events. A removal of the mouse, or a
    // read of the mouse that says it is gone (for systems that send no hot-plug events),
    // tells MouseRemoved once; the remembered mouse coming back is searched again and tells
    // MouseArrived.
    void StartWorkers();
    // Stops listening to hot-plug and ends both workers; a macro playing now ends after the
    // step being waited on and releases every key and button it holds. Then the switches the
    // mouse made that are not saved yet are written and the saver ends, and a held apply's
    // file update is written (a failure is told as WriteFailed). Not from a listener.
    void StopWorkers();

    // The device half of the exit sequence: StopWorkers (so nothing stays held), then
    // CMD_CLOSE unless the write collection failed to open, then the desktop's pointer speed
    // back to what it was before the first apply changed it (left alone when no apply did).
    // CMD_CLOSE is the last report sent. Not from a listener.
    void ExitDriver();

    // A hot-plug event, for a program that hears them itself: true when it was the mouse's
    // removal (the program should end). Any thread.
    bool HandleHotplug(device::HotplugEvent event, const std::string& path);

    // Blocks until the engine has finished the press it was handed, or `timeout` passed;
    // true when idle.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);
    // Blocks until the mouse's DPI and rate switches followed so far are saved, or `timeout`
    // passed; true when saved.
    bool WaitUntilSaved(std::chrono::milliseconds timeout);

    // --- State ---
    DriverStatus Status() const;
    settings::DeviceSettings Settings() const;
    std::int32_t CurrentProfile() const;
    base::Language Language() const;
    std::int32_t AppliedProfile() const;  // the profile the mouse runs (see the class comment)
    driver::AppliedState Applied() const;
    macros::UserMacroTable UserMacros() const;
    macros::ConstMacroTable ConstMacros() const;
    // All a window shows, taken together (see DriverSnapshot.h).
    DriverSnapshot TakeSnapshot() const;

    // --- Editing the live settings (memory only; Save and Apply write them) ---
    // Edit a copy, then hand it back: CommitSettings stores it only when the live settings
    // did not change since the copy was taken (a DPI switch of the mouse, another thread's
    // edit) and returns false otherwise, storing nothing; take a new copy and edit again.
    SettingsCopy SettingsForEdit() const;
    bool CommitSettings(const SettingsCopy& edited);
    // Replaces the live settings as a whole (an imported profile). Tells Settings.
    void ReplaceSettings(const settings::DeviceSettings& settings);
    // Edits with `edit(settings::DeviceSettings&)` on a copy, outside the driver's lock, and
    // commits it; runs `edit` again on a fresh copy when the settings changed meanwhile, so
    // `edit` must only set fields (no side effects). It may call the driver.
    template <typename Edit>
    void EditSettings(Edit&& edit) {
        for (;;) {
            SettingsCopy copy = SettingsForEdit();
            edit(copy.settings);
            if (CommitSettings(copy)) return;
        }
    }

    // Replaces the user macros (editing); the language's macro file stays the place they
    // are saved to. Tells Macros.
    void SetUserMacros(const macros::UserMacroTable& table);

    // --- Recording a user macro from the keyboard ---
    // The core owns a recording's lifetime, so recorded steps never land in a macro that has
    // taken the recorded one's place: whatever replaces or reorders the user macros (LoadState,
    // SetUserMacros, an import, the language switch, a reset) ends the recording under way
    // without storing it. The Macros notice of that change tells it; RecordingRuns then says
    // false. DeleteMacro is refused while a recording runs.
    struct RecordingTicket {
        int macro = -1;
        std::uint64_t id = 0;  // one per recording started
        friend bool operator==(const RecordingTicket&, const RecordingTicket&) = default;
    };
    // Starts a recording into user macro `index`: the macro becomes its name alone
    // (macros::RecordingStart) and the current macro. A recording still under way ends
    // unstored. Nothing, changing nothing, when `index` is not a macro in use. Tells Macros.
    std::optional<RecordingTicket> StartRecording(int index);
    // Ends `ticket`'s recording, storing `record` as its macro and making it the current one.
    // False, storing nothing, when that recording is no longer under way (the macros changed
    // under it, or another recording started). Tells Macros when stored.
    bool StoreRecording(const RecordingTicket& ticket, const macros::MacroRecord& record);
    bool RecordingRuns(const RecordingTicket& ticket) const;

    // Changes one profile where it lives, leaving every other edit where it is (the tool's
    // `set`): `edit` runs on Config<profile> as stored, which is saved back; when `profile`
    // is the applied one and `send` is IfApplied, also on the settings the mouse runs,
    // which are sent to it again and recorded in Config6; when it is the current one, also
    // on the live settings, whose other edits stay unsaved. No profile becomes current or
    // applied, and no edit of the live settings is saved or sent by it. `edit` only sets
    // fields (it runs once per copy, with the driver's lock held) and returns false to
    // refuse, which changes nothing. The file lock is held from the read to the write, not
    // while sending. Tells Settings (current) and Applied (sent).
    enum class Send : std::uint8_t { IfApplied, Never };
    ProfileEditResult EditStoredProfile(std::int32_t profile,
                                        const std::function<bool(settings::DeviceSettings&)>& edit,
                                        Send send);

    // Cancel: the edits not applied are dropped. The applied profile becomes current again,
    // with the settings the mouse runs (its own DPI and rate switches included), so a later
    // Save writes a profile's own values back. Config6's DPI_LEVEL := the level in use, under
    // the file lock; that write's result is returned. Tells Profile.
    base::FileResult DropUnappliedEdits();

    // Looping while held (macroMode2) and the repeat count of the current macro exclude each
    // other: switching one on switches the other off, in one step. Memory only. Tell
    // Settings and, when a macro changed, Macros.
    void ToggleLoopWhileHeld();
    void ToggleRepeatMode();

    // --- The macro page's actions on the user macros (memory only, but SaveMacroSettings) ---
    // Each tells Macros when it changed something; see macros/MacroPageRules.h for the rules.
    macros::NewMacroOutcome NewMacro(std::u16string_view name);
    // False when `selected` is not a macro or a recording runs: nothing moved.
    bool DeleteMacro(int selected);
    // False: not a macro in use. Tells Macros only when the current macro changed.
    bool SelectMacro(int index);
    // The current macro's repeat count := `repeatCount` (when a macro exists), then the user
    // macros are saved into the language's macro file (under the file lock).
    base::FileResult SaveMacroSettings(std::uint16_t repeatCount);

    // Step edits of macro `macro` (macros/StepList.h). A macro that is not in use is never
    // touched (NoMacro), so a command given with no macro in the list changes nothing.
    enum class StepEdit : std::uint8_t { Done, NoMacro, Overflow, NoStep };
    StepEdit InsertStep(int macro, int position, std::uint8_t code, std::uint8_t action);
    StepEdit DeleteStep(int macro, int step);
    StepEdit SetStepDelay(int macro, int step, std::uint16_t delayMs);

    // Reads a profile file (section Config7) into the live settings; the current profile
    // stays. Values out of range are brought into range (result.adjusted). A profile that
    // leaves no button with Left Click is refused (noLeftClick) unless `withoutLeftClick`.
    // With ImportTarget::Files the settings are also saved into the current profile, the file
    // lock held from the read to the write; the mouse is not sent them (MouseRunsProfile then
    // tells whether it still runs what is stored). A file that is missing, unreadable or holds
    // no profile changes nothing. Tells Settings.
    ImportResult ImportProfile(const std::filesystem::path& file, ImportTarget target,
                               bool withoutLeftClick = false);
    // True when the mouse runs `profile` as it is stored: it is the applied profile, and its
    // section in config.ini holds what the last apply sent (the mouse's own DPI and rate
    // switches aside). An import or a save of other values into it makes this false until
    // the next apply; the tool reads it from config.ini (Config6 beside the profile).
    bool MouseRunsProfile(std::int32_t profile) const;
    // Writes the live settings into section Config7 of `file` (other content stays), under
    // the file lock: the file may be config.ini itself, which the saver updates too.
    base::FileResult ExportProfile(const std::filesystem::path& file) const;
    // Writes the user macros into `file` (macros::SaveUserMacros: macroNum and one key per
    // macro, other content stays), under the file lock: the file may be the language's macro
    // file, which a save or the tool's import writes too. The macros are taken once the lock
    // is held. `exported`, when given, gets how many were written.
    base::FileResult ExportMacros(const std::filesystem::path& file, int* exported = nullptr) const;
    // The same for a macro file: the user macros are replaced (currentMacroFile stays the
    // language's file), with ImportTarget::Files also saved into it. Tells Macros.
    ImportResult ImportMacros(const std::filesystem::path& file, ImportTarget target);

    // Saves the current settings into the current profile (Save), and the user macros into
    // the language's macro file. Both hold the file lock. Nothing is told: the saved state
    // (DriverSnapshot::saved) is the caller's to show.
    base::FileResult SaveCurrentProfile();
    base::FileResult SaveUserMacros();

    // The language switch of the core: language := `language`, Init/VER_SEL := "0" / "1";
    // then `beforeMacros` (the window's skin layouts of the new language; false ends the
    // switch there, as the program ends); then the language's user macro file becomes the
    // current one and is loaded (a missing file is told through the notifier). The settings
    // and the profile stay as they are in memory. Tells Language, then Macros.
    LanguageResult SwitchLanguage(base::Language language,
                                  const std::function<bool()>& beforeMacros = {});

    // Restores the factory state: profiles 1..5 rebuilt in config.ini (built-in defaults
    // into 1, the factory sections into 5..2; macroMode2 kept), the current profile reloaded
    // into the live settings, the language's default macros loaded and saved as its user
    // macros, then Apply. Tells Settings, Macros, then Applied.
    ResetResult ResetToDefaults();

    // The writes the driver made on its own that failed (saving the mouse's DPI or rate
    // switch), oldest first, since the last call; WriteFailed tells that there are some.
    // Of failures in a row only the first is kept: the next one after a save that worked.
    std::vector<base::FileResult> TakeWriteFailures();

  private:
    // device::EngineHost (engine thread).
    void SendKeys(const device::HeldKeys& keys) override;
    void SendMouseButtons(std::uint8_t mask) override;
    void SendConsumer(std::uint16_t usage) override;
    device::EngineSnapshot Snapshot() override;
    std::optional<macros::MacroRecord> UserMacro(int index) override;
    std::optional<macros::MacroRecord> ConstMacro(int index) override;
    void MirrorDpiLevel(std::uint8_t level) override;
    void CycleUsbSpeed() override;
    void Launch(device::LaunchTarget target) override;

    // device::ReadHandleSource (reader thread).
    std::shared_ptr<device::HidHandle> WaitForReadHandle(std::stop_token stop,
                                                         const device::HidHandle* stale) override;
    std::size_t InputReportLength() const override;

    void Tell(ChangeKind what, ChangeOrigin origin = ChangeOrigin::User) const;
    // The live settings := `settings`, with what the reader and the editors derive from them
    // (macroMode2_, the version). With mutex_ held.
    void StoreSettings(const settings::DeviceSettings& settings);
    void MouseGone();  // removal or a dead read: tells MouseRemoved once
    // Taking it writes a held apply's file update first.
    HeldWriteLock& FileLock() const { return heldFiles_; }
    // What Config<profile> gets after an apply: `applied`, with the DPI level and report
    // rate the mouse may have switched to since (when `profile` is still the applied one).
    // With the file lock held.
    settings::DeviceSettings KeptProfile(std::int32_t profile,
                                         const settings::DeviceSettings& applied) const;

    struct Current {
        settings::DeviceSettings settings;
        std::int32_t profile;
    };
    Current CurrentCopy() const;  // the settings and their profile number, taken together
    // `saved` was written into Config<profile>: the saved state, when it is still current,
    // and whether the mouse runs what it holds, when it is the applied one.
    void KeepSaved(std::int32_t profile, const settings::DeviceSettings& saved);
    Current AppliedCopy() const;  // what the mouse runs, and its profile number
    // The saver's work: the switches into config.ini under the file lock, each with the live
    // value of the moment the lock is held when the profile is still the applied one.
    void SaveSwitches(const std::vector<SwitchSave>& saves);
    // A save of the mouse's own switch: a failure is kept for TakeWriteFailures and told
    // once (WriteFailed), until a save succeeds again. Without the file lock held.
    void KeepWriteResult(const base::FileResult& result);
    // userMacros_ := `table`, ending a recording under way (it recorded into a macro that is
    // gone). With mutex_ held.
    void ReplaceUserMacros(macros::UserMacroTable table);
    // Runs `edit` on user macro `macro` under the lock when it is in use; tells Macros when
    // the edit says it changed it.
    template <typename Edit>
    StepEdit EditMacro(int macro, Edit&& edit);

    DriverServices services_;
    base::ProcessWriteLock ownFileLock_;  // when the services bring none
    base::WriteLock* fileLock_;
    mutable HeldWriteLock heldFiles_{*fileLock_};

    mutable std::mutex mutex_;  // guards the state below
    settings::DeviceSettings settings_;
    std::uint64_t settingsVersion_ = 0;
    std::int32_t currentProfile_ = 0;
    base::Language language_ = base::Language::Chinese;
    driver::AppliedState applied_;
    // Config<currentProfile_> as the driver last read or wrote it (with the mouse's own
    // switches it saves there): the live settings differ from it by the unsaved edits.
    settings::DeviceSettings savedSettings_;
    settings::DeviceSettings appliedSettings_;  // with the mouse's own DPI and rate switches
    std::int32_t appliedProfile_ = 0;
    // Config<appliedProfile_> holds what the mouse runs (MouseRunsProfile).
    bool appliedStored_ = true;
    std::vector<base::FileResult> writeFailures_;
    bool writeFailureTold_ = false;  // since the last save that worked
    macros::UserMacroTable userMacros_;
    std::optional<RecordingTicket> recording_;  // the recording under way
    std::uint64_t recordingsStarted_ = 0;
    macros::ConstMacroTable constMacros_;

    std::atomic<std::int32_t> macroMode2_{0};  // read by the reader for every report
    std::atomic<bool> goneTold_{false};        // MouseRemoved told since the last arrival
    device::DeviceLink link_;
    device::CommandSender sender_;
    device::PlaybackFlags flags_;
    device::InputReader reader_;
    device::ActionEngine engine_;
    // The engine's switches are written here, so no press waits for a file lock or a flush.
    SwitchSaver saver_;
};

}  // namespace trq::driver
