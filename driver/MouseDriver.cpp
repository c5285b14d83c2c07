/*
 * Keeps the driver's shared state: the live, saved and applied settings, the current and applied
 * profile numbers, the user and constant macro tables and the state of a recording, all under
 * mutex_. The settings and macro files are under the file lock, which where both are needed is
 * taken before mutex_. Notices go out through Tell only after mutex_ is released. Three worker
 * threads call back in: the input reader through ReadHandleSource and MouseGone, the action engine
 * through EngineHost (reports, Snapshot, MirrorDpiLevel, CycleUsbSpeed) and the saver through
 * SaveSwitches. settingsVersion_ rises with each change to settings_, so a stale edit can be
 * refused.
 */
#include "driver/MouseDriver.h"

#include "macros/MacroFile.h"
#include "macros/MacroRecorder.h"
#include "macros/StepList.h"
#include "settings/ProfileFile.h"
#include "settings/SettingRanges.h"
#include "settings/SettingsFile.h"

namespace trq::driver {

using namespace trq::base;
using namespace trq::settings;
using namespace trq::device;

namespace {

// The settings the mouse runs and a profile as stored agree but for the DPI level and
// report rate the mouse switches by itself (saved into the profile, not into Config6).
bool SameButSwitches(settings::DeviceSettings a, settings::DeviceSettings b) {
    // The parameters are copies, so taking b's level and rate into a compares every other field
    // and leaves the callers' values untouched.
    a.dpiLevel = b.dpiLevel;
    a.usbSpeed = b.usbSpeed;
    return a == b;
}

// What was brought into range in section Config<profile> of `config`, in one message.
std::string ProfileRangeNotice(const std::filesystem::path& config, std::int32_t profile,
                               const std::string& changes, base::Language language) {
    // The place shown is the file path with the section name in brackets.
    return settings::RangeNotice(
        config.string() + " [" + settings::ConfigSectionName(profile) + "]", changes, language);
}

}  // namespace

// Without a file lock from the services the driver uses its own. The reader reads macroMode2_
// through a lambda and calls MouseGone on a read that reports the mouse gone.
MouseDriver::MouseDriver(DriverServices services)
    : services_(std::move(services)),
      fileLock_(services_.fileLock != nullptr ? services_.fileLock : &ownFileLock_),
      link_(*services_.transport),
      sender_(link_),
      reader_(
          static_cast<ReadHandleSource&>(*this), flags_, [this] { return macroMode2_.load(); },
          [this] { MouseGone(); }),
      engine_(flags_, static_cast<EngineHost&>(*this), *services_.clock),
      saver_([this](const std::vector<SwitchSave>& saves) { SaveSwitches(saves); }) {}

MouseDriver::~MouseDriver() {
    // Stopping the workers here means no thread goes on calling back into the object being
    // destroyed.
    StopWorkers();
}

base::FileResult MouseDriver::LoadState(base::Notifier* missing) {
    base::HeldMessages messages;
    // The whole load runs inside this lambda so that its messages are shown only after both locks
    // are released.
    const base::FileResult result = [&] {
        std::lock_guard files(FileLock());
        const std::filesystem::path config = services_.paths.ConfigPath();
        const std::int32_t profile = settings::ReadCurrentProfile(config);
        const base::Language language = settings::ReadLanguage(config);
        settings::DeviceSettings loaded;
        // A missing file is the program's first start (zeros, seeded files); one that cannot
        // be read must not pass for it.
        base::FileResult read = settings::LoadProfile(config, profile, false, language, loaded);
        // A file that cannot be read ends the load with nothing in memory changed; a missing file
        // goes on with whatever LoadProfile left in `loaded`.
        if (read.unreadable()) return read;
        // What the last apply sent: the tool learns from it whether the mouse runs the
        // profile as stored (an import or a save since may have changed it).
        settings::DeviceSettings sent;
        // The result is not checked: a missing applied section simply leaves `sent` as LoadProfile
        // left it for the comparison below.
        settings::LoadProfile(config, settings::kAppliedProfile, false, language, sent);
        const bool appliedStored = SameButSwitches(loaded, sent);
        // Nothing out of range reaches the mouse, whichever way the file was written.
        if (const std::string changes = settings::BringIntoRange(loaded);
            !changes.empty() && read.ok()) {
            messages.ShowMessage(ProfileRangeNotice(config, profile, changes, language));
        }

        macros::UserMacroTable user;
        user.currentMacroFile = services_.paths.UserMacroFile(language);
        read = macros::LoadUserMacros(user.currentMacroFile, user, messages, language);
        if (read.unreadable()) return read;
        macros::ConstMacroTable constant;
        read =
            macros::LoadConstMacros(services_.paths.ConstMacroFile(), constant, messages, language);
        if (read.unreadable()) return read;

        // All in-memory state is replaced together under mutex_, still inside the file lock.
        std::lock_guard lock(mutex_);
        currentProfile_ = profile;
        language_ = language;
        settings_ = loaded;
        savedSettings_ = loaded;
        // The profile in use was applied last (CurConfig is written by every apply).
        appliedProfile_ = profile;
        appliedSettings_ = loaded;
        appliedStored_ = appliedStored;
        macroMode2_ = loaded.macroMode2;
        ReplaceUserMacros(std::move(user));
        constMacros_ = std::move(constant);
        // Bumping the version makes CommitSettings refuse any SettingsCopy taken before the load.
        ++settingsVersion_;
        return base::FileResult::Ok();
    }();
    // The held messages go to the caller's notifier if one was given, else to the services' one.
    messages.TellTo(missing != nullptr ? *missing : *services_.notifier);
    return result;
}

base::Language MouseDriver::StoredLanguage() const {
    std::lock_guard files(FileLock());
    return settings::ReadLanguage(services_.paths.ConfigPath());
}

base::FileResult MouseDriver::SelectProfile(std::int32_t profile) {
    settings::DeviceSettings loaded;
    const base::FileResult result =
        settings::LoadProfile(services_.paths.ConfigPath(), profile, false, Language(), loaded);
    // The returned result still carries a missing-file state; only an unreadable one stops the
    // switch.
    if (result.unreadable()) return result;  // nothing changes
    // As at the start: nothing out of range reaches the mouse (LoadState).
    const std::string changes = settings::BringIntoRange(loaded);
    {
        std::lock_guard lock(mutex_);
        currentProfile_ = profile;
        // StoreSettings bumps the version and updates macroMode2_ as well as settings_.
        StoreSettings(loaded);
        savedSettings_ = loaded;
    }
    Tell(ChangeKind::Profile);
    // The notice comes after the Profile notice and outside mutex_.
    if (!changes.empty() && result.ok()) {
        services_.notifier->ShowMessage(
            ProfileRangeNotice(services_.paths.ConfigPath(), profile, changes, Language()));
    }
    return result;
}

bool MouseDriver::FindMouse() {
    return link_.FindMouse();
}

MouseDriver::Current MouseDriver::CurrentCopy() const {
    std::lock_guard lock(mutex_);
    return {settings_, currentProfile_};
}

MouseDriver::Current MouseDriver::AppliedCopy() const {
    std::lock_guard lock(mutex_);
    return {appliedSettings_, appliedProfile_};
}

driver::ApplyResult MouseDriver::Apply(FileUpdate fileUpdate) {
    Current taken;
    {
        // From the first report on, the mouse runs this profile: its switches belong to it.
        std::lock_guard lock(mutex_);
        taken = {settings_, currentProfile_};
        appliedSettings_ = settings_;
        appliedProfile_ = currentProfile_;
        appliedStored_ = true;
    }
    const auto& [current, profile] = taken;
    driver::ApplyResult result;
    settings::DeviceSettings kept;
    // The mouse gets its settings even when the file cannot be written, and the other way
    // round.
    driver::SentSettings sent = driver::ApplySettings(current, sender_, *services_.desktop);
    result.applied = sent.applied;
    result.reportsSent = sent.reportsSent;
    result.sendError = std::move(sent.sendError);
    {
        // One file update after the sends, with the live values read once the file is ours:
        // a switch the mouse made meanwhile (and saved) is never rolled back.
        std::lock_guard files(FileLock());
        // The lambda holds copies and calls KeptProfile when it runs, so a held write still uses
        // the level and rate current at that moment.
        auto write = [this, config = services_.paths.ConfigPath(), profile = profile,
                      current = current] {
            return settings::SaveApplied(config, profile, current, KeptProfile(profile, current));
        };
        if (fileUpdate == FileUpdate::Now) {
            result.file = write();
        } else {
            // Held, the update is written by whoever takes the file lock next; its result is
            // collected by SaveHeldApply.
            FileLock().Hold(std::move(write));
        }
        // Computed under the file lock, after any switch saved before it.
        kept = KeptProfile(profile, current);
    }
    {
        std::lock_guard lock(mutex_);
        applied_ = result.applied;
        // If the user changed profile during the sends, the saved copy of the new profile is left
        // alone.
        if (result.file.ok() && currentProfile_ == profile) savedSettings_ = kept;
    }
    Tell(ChangeKind::Applied);
    return result;
}

base::FileResult MouseDriver::SaveHeldApply() {
    // Taking the lock runs any held update first, so TakeResult then returns how it went, or Ok
    // when none was held.
    std::lock_guard files(FileLock());
    return FileLock().TakeResult();
}

settings::DeviceSettings MouseDriver::KeptProfile(std::int32_t profile,
                                                  const settings::DeviceSettings& applied) const {
    settings::DeviceSettings kept = applied;
    std::lock_guard lock(mutex_);
    // Only while the profile is still applied do the mouse's own level and rate replace the given
    // ones.
    if (appliedProfile_ == profile) {
        kept.dpiLevel = appliedSettings_.dpiLevel;
        kept.usbSpeed = appliedSettings_.usbSpeed;
    }
    return kept;
}

void MouseDriver::StartWorkers() {
    // The saver starts before the engine, whose switch saves it receives; the hot-plug watch
    // starts last.
    saver_.Start();
    reader_.Start();
    engine_.Start();
    services_.transport->WatchHotplug(
        [this](HotplugEvent event, const std::string& path) { HandleHotplug(event, path); });
}

void MouseDriver::StopWorkers() {
    // Clearing the hot-plug callback first keeps removal and arrival notices from arriving during
    // shutdown.
    services_.transport->WatchHotplug({});
    reader_.Stop();
    engine_.Stop();
    saver_.Stop();  // after the engine: its last switch is saved
    // A held apply is written now, and a failure is kept for TakeWriteFailures like any failed
    // save.
    if (const base::FileResult held = SaveHeldApply(); !held.ok()) KeepWriteResult(held);
}

void MouseDriver::ExitDriver() {
    StopWorkers();
    // CMD_CLOSE is skipped only when opening the write handle failed; the pointer speed is
    // restored in either case.
    if (link_.WriteSlot().state != SlotState::OpenFailed) sender_.SendClose();
    services_.desktop->RestorePointerSpeed();
}

bool MouseDriver::HandleHotplug(HotplugEvent event, const std::string& path) {
    if (event == HotplugEvent::Removal) {
        // A removal for some other device path changes nothing and returns false.
        if (!link_.OnDeviceRemoved(path)) return false;
        // goneTold_ is shared with MouseGone, so one absence gives one MouseRemoved notice
        // whichever path saw it first.
        if (!goneTold_.exchange(true)) Tell(ChangeKind::MouseRemoved, ChangeOrigin::Mouse);
        return true;
    }
    // Arrival always returns false; it clears goneTold_ so that the next removal is told again.
    if (link_.OnDeviceArrival(path)) {
        goneTold_ = false;
        Tell(ChangeKind::MouseArrived, ChangeOrigin::Mouse);
    }
    return false;
}

void MouseDriver::MouseGone() {
    const std::string path = link_.DevicePath();
    // With no known path there is nothing to remove, but the notice can still go out.
    if (!path.empty()) link_.OnDeviceRemoved(path);
    if (!goneTold_.exchange(true)) Tell(ChangeKind::MouseRemoved, ChangeOrigin::Mouse);
}

bool MouseDriver::WaitUntilIdle(std::chrono::milliseconds timeout) {
    return flags_.WaitUntilIdle(timeout);
}

bool MouseDriver::WaitUntilSaved(std::chrono::milliseconds timeout) {
    return saver_.WaitUntilSaved(timeout);
}

DriverStatus MouseDriver::Status() const {
    // The link is read without mutex_; the read and write slots are taken one after the other.
    const HandleSlot read = link_.ReadSlot();
    const HandleSlot write = link_.WriteSlot();
    DriverStatus status;
    status.devicePath = link_.DevicePath();
    status.present = link_.DevicePresent();
    status.readState = read.state;
    status.writeState = write.state;
    status.inputReportLength = read.reportLength;
    status.featureReportLength = write.reportLength;
    return status;
}

settings::DeviceSettings MouseDriver::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

SettingsCopy MouseDriver::SettingsForEdit() const {
    std::lock_guard lock(mutex_);
    // The version goes with the copy: taken at 7, a DPI switch of the mouse raises it to 8 and the
    // commit of that copy is refused.
    return {settings_, settingsVersion_};
}

bool MouseDriver::CommitSettings(const SettingsCopy& edited) {
    {
        std::lock_guard lock(mutex_);
        // A stale copy changes nothing and sends no notice.
        if (edited.version != settingsVersion_) return false;
        StoreSettings(edited.settings);
    }
    Tell(ChangeKind::Settings);
    return true;
}

void MouseDriver::ReplaceSettings(const settings::DeviceSettings& replacement) {
    {
        std::lock_guard lock(mutex_);
        // Unlike CommitSettings, no version is checked: the replacement is taken as it is.
        StoreSettings(replacement);
    }
    Tell(ChangeKind::Settings);
}

std::int32_t MouseDriver::CurrentProfile() const {
    std::lock_guard lock(mutex_);
    return currentProfile_;
}

base::Language MouseDriver::Language() const {
    std::lock_guard lock(mutex_);
    return language_;
}

std::int32_t MouseDriver::AppliedProfile() const {
    std::lock_guard lock(mutex_);
    return appliedProfile_;
}

driver::AppliedState MouseDriver::Applied() const {
    std::lock_guard lock(mutex_);
    return applied_;
}

DriverSnapshot MouseDriver::TakeSnapshot() const {
    DriverSnapshot snapshot;
    std::lock_guard lock(mutex_);
    snapshot.settings = settings_;
    snapshot.saved = savedSettings_;
    snapshot.currentProfile = currentProfile_;
    snapshot.appliedProfile = appliedProfile_;
    snapshot.language = language_;
    snapshot.applied = applied_;
    snapshot.currentMacro = userMacros_.currentMacro;
    snapshot.macroCount = userMacros_.macroCount;
    // Names and repeat modes are copied for every slot of the table, not only the first
    // macroCount.
    for (std::size_t i = 0; i < userMacros_.records.size(); ++i) {
        snapshot.macroNames[i] = macros::MacroName(userMacros_.records[i]);
        snapshot.macroRepeatMode[i] = userMacros_.records[i].repeatMode;
    }
    return snapshot;
}

macros::UserMacroTable MouseDriver::UserMacros() const {
    std::lock_guard lock(mutex_);
    return userMacros_;
}

void MouseDriver::SetUserMacros(const macros::UserMacroTable& table) {
    {
        std::lock_guard lock(mutex_);
        macros::UserMacroTable replacement = table;
        // Imported macros go to the language's file.
        replacement.currentMacroFile = userMacros_.currentMacroFile;
        ReplaceUserMacros(std::move(replacement));
    }
    Tell(ChangeKind::Macros);
}

void MouseDriver::ReplaceUserMacros(macros::UserMacroTable table) {
    userMacros_ = std::move(table);
    // Any table replacement ends a recording in progress: its ticket no longer matches, so
    // StoreRecording refuses it.
    recording_.reset();
}

std::optional<MouseDriver::RecordingTicket> MouseDriver::StartRecording(int index) {
    RecordingTicket ticket;
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || index >= userMacros_.macroCount) return std::nullopt;
        macros::MacroRecord& record = userMacros_.records[static_cast<std::size_t>(index)];
        record = macros::RecordingStart(record);
        userMacros_.currentMacro = index;
        // The counter makes each ticket unique, so an old ticket for the same index cannot store
        // into a later recording.
        ticket = {index, ++recordingsStarted_};
        recording_ = ticket;
    }
    Tell(ChangeKind::Macros);
    return ticket;
}

bool MouseDriver::StoreRecording(const RecordingTicket& ticket, const macros::MacroRecord& record) {
    {
        std::lock_guard lock(mutex_);
        // A ticket that was replaced or reset stores nothing.
        if (recording_ != ticket) return false;
        recording_.reset();
        userMacros_.records[static_cast<std::size_t>(ticket.macro)] = record;
        userMacros_.currentMacro = ticket.macro;
    }
    Tell(ChangeKind::Macros);
    return true;
}

bool MouseDriver::RecordingRuns(const RecordingTicket& ticket) const {
    std::lock_guard lock(mutex_);
    return recording_ == ticket;
}

base::FileResult MouseDriver::DropUnappliedEdits() {
    base::FileResult written;
    {
        std::lock_guard files(FileLock());
        // The snapshot keeps the level the mouse switched to since the apply.
        const auto [applied, appliedProfile] = AppliedCopy();
        // The level the mouse runs is written into the applied section; this is the result
        // returned.
        written = settings::SaveDpiLevel(services_.paths.ConfigPath(), settings::kAppliedProfile,
                                         applied.dpiLevel);
        // The profile as stored may hold edits saved since the apply: those differ from what
        // is shown now, and Save would write over them.
        settings::DeviceSettings stored = applied;
        if (settings::LoadProfile(services_.paths.ConfigPath(), appliedProfile, false, Language(),
                                  stored)
                .unreadable()) {
            // An unreadable profile falls back to the applied values as the saved copy.
            stored = applied;
        }
        stored = KeptProfile(appliedProfile, stored);
        std::lock_guard lock(mutex_);
        // The live settings and the current profile go back to what was applied.
        StoreSettings(appliedSettings_);
        currentProfile_ = appliedProfile_;
        savedSettings_ = stored;
    }
    Tell(ChangeKind::Profile);
    return written;
}

void MouseDriver::ToggleLoopWhileHeld() {
    bool macrosChanged = false;
    {
        std::lock_guard lock(mutex_);
        // Turning the mode on clears the current macro's repeat mode; ToggleRepeatMode does the
        // reverse, so the two are never both on.
        const bool on = settings_.macroMode2 == 0;
        settings_.macroMode2 = on ? 1 : 0;
        macroMode2_ = settings_.macroMode2;
        ++settingsVersion_;
        const int current = userMacros_.currentMacro;
        // The index is checked against the table's capacity, not against macroCount.
        if (on && current >= 0 && current < macros::kUserMacroCapacity) {
            userMacros_.records[static_cast<std::size_t>(current)].repeatMode = 0;
            macrosChanged = true;
        }
    }
    Tell(ChangeKind::Settings);
    if (macrosChanged) Tell(ChangeKind::Macros);
}

void MouseDriver::ToggleRepeatMode() {
    bool settingsChanged = false;
    {
        std::lock_guard lock(mutex_);
        const int current = userMacros_.currentMacro;
        // With no current macro nothing changes and no notice is sent.
        if (current < 0 || current >= macros::kUserMacroCapacity) return;
        std::uint8_t& repeatMode =
            userMacros_.records[static_cast<std::size_t>(current)].repeatMode;
        repeatMode = repeatMode != 0 ? 0 : 1;
        if (repeatMode != 0 && settings_.macroMode2 != 0) {
            settings_.macroMode2 = 0;
            macroMode2_ = 0;
            ++settingsVersion_;
            settingsChanged = true;
        }
    }
    Tell(ChangeKind::Macros);
    if (settingsChanged) Tell(ChangeKind::Settings);
}

macros::NewMacroOutcome MouseDriver::NewMacro(std::u16string_view name) {
    macros::NewMacroOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = macros::NewMacro(userMacros_, name);
    }
    // Other outcomes send no notice.
    if (outcome == macros::NewMacroOutcome::Created ||
        outcome == macros::NewMacroOutcome::Selected) {
        Tell(ChangeKind::Macros);
    }
    return outcome;
}

bool MouseDriver::DeleteMacro(int selected) {
    bool deleted = false;
    {
        std::lock_guard lock(mutex_);
        // The later macros would move under the recording's index.
        if (recording_) return false;
        deleted = macros::DeleteMacro(userMacros_, selected);
    }
    if (deleted) Tell(ChangeKind::Macros);
    return deleted;
}

bool MouseDriver::SelectMacro(int index) {
    bool selected = false;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        const int before = userMacros_.currentMacro;
        selected = macros::SelectMacro(userMacros_, index);
        changed = userMacros_.currentMacro != before;
    }
    // A window that follows the notices selects what it shows: a notice for no change would
    // come back to it for ever.
    if (changed) Tell(ChangeKind::Macros);
    return selected;
}

base::FileResult MouseDriver::SaveMacroSettings(std::uint16_t repeatCount) {
    base::FileResult saved;
    {
        std::lock_guard files(FileLock());
        macros::UserMacroTable table;
        {
            std::lock_guard lock(mutex_);
            const int current = userMacros_.currentMacro;
            if (current >= 0 && current < userMacros_.macroCount) {
                // Only a current macro within macroCount gets the new count; the table is saved in
                // any case.
                macros::SetRepeatCount(userMacros_.records[static_cast<std::size_t>(current)],
                                       repeatCount);
            }
            table = userMacros_;
        }
        // The write runs on a copy, inside the file lock but outside mutex_.
        saved = macros::SaveUserMacros(table.currentMacroFile, table);
    }
    // The notice goes out whether or not the save worked.
    Tell(ChangeKind::Macros);
    return saved;
}

template <typename Edit>
MouseDriver::StepEdit MouseDriver::EditMacro(int macro, Edit&& edit) {
    StepEdit result = StepEdit::NoMacro;
    {
        std::lock_guard lock(mutex_);
        if (macro < 0 || macro >= userMacros_.macroCount) return StepEdit::NoMacro;
        // The edit runs under mutex_; only a Done result sends a notice.
        result = edit(userMacros_.records[static_cast<std::size_t>(macro)]);
    }
    if (result == StepEdit::Done) Tell(ChangeKind::Macros);
    return result;
}

MouseDriver::StepEdit MouseDriver::InsertStep(int macro, int position, std::uint8_t code,
                                              std::uint8_t action) {
    return EditMacro(macro, [&](macros::MacroRecord& record) {
        return macros::InsertStep(record, position, code, action) ? StepEdit::Done
                                                                  : StepEdit::Overflow;
    });
}

MouseDriver::StepEdit MouseDriver::DeleteStep(int macro, int step) {
    return EditMacro(macro, [&](macros::MacroRecord& record) {
        return macros::DeleteStep(record, step) ? StepEdit::Done : StepEdit::NoStep;
    });
}

MouseDriver::StepEdit MouseDriver::SetStepDelay(int macro, int step, std::uint16_t delayMs) {
    return EditMacro(macro, [&](macros::MacroRecord& record) {
        // The step must lie within the macro's steps; otherwise the record is left as it was.
        if (step < 0 || step >= record.stepCount) return StepEdit::NoStep;
        macros::SetStepDelay(record, step, delayMs);
        return StepEdit::Done;
    });
}

ImportResult MouseDriver::ImportProfile(const std::filesystem::path& file, ImportTarget target,
                                        bool withoutLeftClick) {
    ImportResult result;
    settings::DeviceSettings imported;
    {
        // The file lock is taken only when the import also writes the files.
        std::unique_lock<base::WriteLock> files(FileLock(), std::defer_lock);
        if (target == ImportTarget::Files) files.lock();
        // A file with no profile in it is refused (NothingFound) rather than taken as zeros.
        result.read = settings::ImportProfile(file, imported);
        // A failed read returns before anything is stored or told.
        if (!result.read.ok()) return result;
        // The rules every edit keeps: what `set` refuses is not let in by an import either.
        result.adjusted = settings::BringIntoRange(imported);
        // Without a Left Click anywhere the import is refused unless the caller allowed it;
        // `adjusted` is still reported.
        if (!withoutLeftClick && !settings::HasLeftClick(imported)) {
            result.noLeftClick = true;
            return result;
        }
        {
            std::lock_guard lock(mutex_);
            StoreSettings(imported);
        }
        if (target == ImportTarget::Files) {
            // The copy read back is the stored import together with the current profile number.
            const auto [current, profile] = CurrentCopy();
            result.saved = settings::SaveProfile(services_.paths.ConfigPath(), profile, current);
            // Only a working save updates the saved copy and the applied flag.
            if (result.saved.ok()) KeepSaved(profile, current);
        }
    }
    Tell(ChangeKind::Settings);
    return result;
}

bool MouseDriver::MouseRunsProfile(std::int32_t profile) const {
    std::lock_guard lock(mutex_);
    // True only for the applied profile, and only while its stored form matches what the mouse
    // runs, apart from the switches.
    return profile == appliedProfile_ && appliedStored_;
}

base::FileResult MouseDriver::ExportProfile(const std::filesystem::path& file) const {
    const std::lock_guard files(FileLock());
    // Settings() takes mutex_ inside the file lock.
    return settings::ExportProfile(file, Settings());
}

base::FileResult MouseDriver::ExportMacros(const std::filesystem::path& file, int* exported) const {
    const std::lock_guard files(FileLock());
    const macros::UserMacroTable table = UserMacros();
    if (exported != nullptr) *exported = table.macroCount;
    return macros::SaveUserMacros(file, table);
}

ImportResult MouseDriver::ImportMacros(const std::filesystem::path& file, ImportTarget target) {
    ImportResult result;
    {
        std::unique_lock<base::WriteLock> files(FileLock(), std::defer_lock);
        if (target == ImportTarget::Files) files.lock();
        macros::UserMacroTable table = UserMacros();
        // A file with no macro set in it is refused (NothingFound) rather than taken as empty.
        result.read = macros::ImportMacros(file, table, &result.adjusted);
        if (!result.read.ok()) return result;
        {
            std::lock_guard lock(mutex_);
            // The imported table is saved to the file for the current language.
            table.currentMacroFile = userMacros_.currentMacroFile;
            ReplaceUserMacros(table);
        }
        if (target == ImportTarget::Files) {
            result.saved = macros::SaveUserMacros(table.currentMacroFile, table);
        }
    }
    Tell(ChangeKind::Macros);
    return result;
}

macros::ConstMacroTable MouseDriver::ConstMacros() const {
    std::lock_guard lock(mutex_);
    return constMacros_;
}

base::FileResult MouseDriver::SaveCurrentProfile() {
    base::FileResult saved;
    {
        std::lock_guard files(FileLock());
        const auto [current, profile] = CurrentCopy();
        // No notice is sent here.
        saved = settings::SaveProfile(services_.paths.ConfigPath(), profile, current);
        if (saved.ok()) KeepSaved(profile, current);
    }
    return saved;
}

void MouseDriver::KeepSaved(std::int32_t profile, const settings::DeviceSettings& saved) {
    std::lock_guard lock(mutex_);
    if (currentProfile_ == profile) savedSettings_ = saved;
    // The applied flag is compared apart from the level and the rate.
    if (appliedProfile_ == profile) appliedStored_ = SameButSwitches(saved, appliedSettings_);
}

ProfileEditResult MouseDriver::EditStoredProfile(
    std::int32_t profile, const std::function<bool(settings::DeviceSettings&)>& edit, Send send) {
    ProfileEditResult result;
    settings::DeviceSettings sent;
    bool current = false;
    {
        std::lock_guard files(FileLock());
        const std::filesystem::path config = services_.paths.ConfigPath();
        settings::DeviceSettings stored;
        result.read = settings::LoadProfile(config, profile, false, Language(), stored);
        if (result.read.unreadable()) return result;
        {
            std::lock_guard lock(mutex_);
            result.sent = send == Send::IfApplied && profile == appliedProfile_;
            current = profile == currentProfile_;
            settings::DeviceSettings applied = appliedSettings_;
            settings::DeviceSettings live = settings_;
            // Each copy keeps the rules (the last Left Click, the last level on) by itself.
            if (!edit(stored) || (result.sent && !edit(applied)) || (current && !edit(live))) {
                result.refused = true;
                result.sent = false;
                return result;
            }
            if (result.sent) {
                // From here on the mouse runs it: its switches belong to it.
                appliedSettings_ = applied;
                sent = applied;
            }
            if (current) StoreSettings(live);
        }
        // The mouse's level and rate as it runs them, should it have switched meanwhile.
        stored = KeptProfile(profile, stored);
        result.saved = settings::SaveProfile(config, profile, stored);
        if (result.saved.ok()) KeepSaved(profile, stored);
        // The applied section is written only after the profile's own save worked.
        if (result.saved.ok() && result.sent) {
            result.saved = settings::SaveProfile(config, settings::kAppliedProfile, sent);
        }
    }
    if (result.sent) {
        // The reports go out with both locks released.
        driver::SentSettings done = driver::ApplySettings(sent, sender_, *services_.desktop);
        result.apply.applied = done.applied;
        result.apply.reportsSent = done.reportsSent;
        result.apply.sendError = std::move(done.sendError);
        {
            std::lock_guard lock(mutex_);
            applied_ = done.applied;
        }
    }
    if (current) Tell(ChangeKind::Settings);
    if (result.sent) Tell(ChangeKind::Applied);
    return result;
}

base::FileResult MouseDriver::SaveUserMacros() {
    std::lock_guard files(FileLock());
    const macros::UserMacroTable table = UserMacros();
    return macros::SaveUserMacros(table.currentMacroFile, table);
}

void MouseDriver::SendKeys(const HeldKeys& keys) {
    // The send results are not checked on this path.
    sender_.SendKeys(keys);
}
void MouseDriver::SendMouseButtons(std::uint8_t mask) {
    sender_.SendMouseButtons(mask);
}
void MouseDriver::SendConsumer(std::uint16_t usage) {
    sender_.SendConsumer(usage);
}

EngineSnapshot MouseDriver::Snapshot() {
    std::lock_guard lock(mutex_);
    EngineSnapshot snapshot;
    // The buttons do what the mouse was told they do, whichever profile is shown.
    snapshot.buttonFunction = appliedSettings_.buttonFunction;
    snapshot.macroMode2 = settings_.macroMode2;
    snapshot.dpiMirrorFlags = applied_.dpiMirrorFlags;
    snapshot.rateCycleFlags = applied_.rateCycleFlags;
    return snapshot;
}

std::optional<macros::MacroRecord> MouseDriver::UserMacro(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= userMacros_.macroCount) return std::nullopt;
    // A copy is returned, so the engine plays it without holding mutex_.
    return userMacros_.records[static_cast<std::size_t>(index)];
}

std::optional<macros::MacroRecord> MouseDriver::ConstMacro(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= constMacros_.macroCount) return std::nullopt;
    return constMacros_.records[static_cast<std::size_t>(index)];
}

// The mouse switched its own DPI level or report rate: that changes the applied profile,
// which the shown settings follow only while it is the current one.
void MouseDriver::MirrorDpiLevel(std::uint8_t level) {
    // A level the mouse cannot have is a garbled report: nothing to follow, nothing to save.
    if (level >= settings::kDpiLevelCount) return;
    SwitchSave save;
    {
        std::lock_guard lock(mutex_);
        appliedSettings_.dpiLevel = level;
        if (currentProfile_ == appliedProfile_) {
            settings_.dpiLevel = level;
            // Shown and saved copies follow only while the applied profile is the current one, and
            // only then does the version rise.
            savedSettings_.dpiLevel = level;  // the saver writes it
            ++settingsVersion_;
        }
        // Only the level is set in this save; the rate is left empty.
        save = {appliedProfile_, level, std::nullopt};
    }
    saver_.Request(save);
    Tell(ChangeKind::Settings, ChangeOrigin::Mouse);
}

void MouseDriver::CycleUsbSpeed() {
    SwitchSave save;
    {
        std::lock_guard lock(mutex_);
        // The rate that follows is worked out from the applied profile's rate, not the shown one.
        appliedSettings_.usbSpeed = settings::NextUsbSpeed(appliedSettings_.usbSpeed);
        if (currentProfile_ == appliedProfile_) {
            settings_.usbSpeed = appliedSettings_.usbSpeed;
            savedSettings_.usbSpeed = appliedSettings_.usbSpeed;  // the saver writes it
            ++settingsVersion_;
        }
        save = {appliedProfile_, std::nullopt, appliedSettings_.usbSpeed};
    }
    saver_.Request(save);
    Tell(ChangeKind::Settings, ChangeOrigin::Mouse);
}

void MouseDriver::SaveSwitches(const std::vector<SwitchSave>& saves) {
    std::vector<base::FileResult> results;
    {
        std::lock_guard files(FileLock());
        const auto [applied, appliedProfile] = AppliedCopy();
        const std::filesystem::path config = services_.paths.ConfigPath();
        // Each save in the batch is handled in turn; a level and a rate are written separately.
        for (SwitchSave save : saves) {
            // The live value once the file is ours, so a later switch or an apply that saved
            // meanwhile is never rolled back by an older one. A profile no longer applied
            // keeps the last value the mouse switched to in it.
            if (save.profile == appliedProfile) {
                // For example, two saves for the applied profile with levels 1 and then 3, with 3
                // now applied, both write 3.
                if (save.dpiLevel) save.dpiLevel = applied.dpiLevel;
                if (save.usbSpeed) save.usbSpeed = applied.usbSpeed;
            }
            if (save.dpiLevel) {
                results.push_back(settings::SaveDpiLevel(config, save.profile, *save.dpiLevel));
            }
            if (save.usbSpeed) {
                results.push_back(settings::SaveUsbSpeed(config, save.profile, *save.usbSpeed));
            }
        }
    }
    // Results are handled after the file lock is released, because KeepWriteResult takes mutex_
    // and may send a notice.
    for (const base::FileResult& result : results)
        KeepWriteResult(result);
}

void MouseDriver::KeepWriteResult(const base::FileResult& result) {
    bool tell = false;
    {
        std::lock_guard lock(mutex_);
        if (result.ok()) {
            // A save that works makes the next failure told again.
            writeFailureTold_ = false;
            return;
        }
        // Once until a save works again: a full disk and a pressed DPI button must not
        // become a message per press.
        tell = !std::exchange(writeFailureTold_, true);
        if (tell) writeFailures_.push_back(result);
    }
    if (tell) Tell(ChangeKind::WriteFailed, ChangeOrigin::Mouse);
}

std::vector<base::FileResult> MouseDriver::TakeWriteFailures() {
    std::lock_guard lock(mutex_);
    // The list is emptied as it is taken.
    return std::exchange(writeFailures_, {});
}

void MouseDriver::Launch(LaunchTarget target) {
    // With no launch handler set, nothing happens.
    if (services_.launch) services_.launch(target);
}

std::shared_ptr<HidHandle> MouseDriver::WaitForReadHandle(std::stop_token stop,
                                                          const HidHandle* stale) {
    return link_.WaitForReadHandle(std::move(stop), stale);
}

std::size_t MouseDriver::InputReportLength() const {
    return link_.ReadSlot().reportLength;
}

void MouseDriver::StoreSettings(const settings::DeviceSettings& settings) {
    // Callers hold mutex_; the version rises with each store.
    settings_ = settings;
    macroMode2_ = settings_.macroMode2;
    ++settingsVersion_;
}

void MouseDriver::Tell(ChangeKind what, ChangeOrigin origin) const {
    // No lock is taken here: callers have released mutex_ before telling.
    if (services_.onChange) services_.onChange({what, origin});
}

LanguageResult MouseDriver::SwitchLanguage(base::Language language,
                                           const std::function<bool()>& beforeMacros) {
    LanguageResult result;
    {
        std::lock_guard files(FileLock());
        // The language is written before it takes effect in memory; the write result is returned
        // but does not stop the switch.
        result.written = settings::WriteLanguage(services_.paths.ConfigPath(), language);
    }
    {
        std::lock_guard lock(mutex_);
        language_ = language;
    }
    Tell(ChangeKind::Language);
    // The callback may end the switch before the macros are loaded, leaving them and their file as
    // they were.
    if (beforeMacros && !beforeMacros()) return result;

    macros::UserMacroTable table = UserMacros();
    table.currentMacroFile = services_.paths.UserMacroFile(language);
    result.macros =
        macros::LoadUserMacros(table.currentMacroFile, table, *services_.notifier, language);
    // A file that cannot be read leaves the macros, and the file they are saved to, as they
    // were: saving them into the other language's file would overwrite its macros.
    if (result.macros.unreadable()) return result;
    {
        std::lock_guard lock(mutex_);
        ReplaceUserMacros(std::move(table));
    }
    Tell(ChangeKind::Macros);
    return result;
}

ResetResult MouseDriver::ResetToDefaults() {
    ResetResult result;
    base::HeldMessages messages;
    {
        std::lock_guard files(FileLock());
        // Both the profiles and the macros are reset under the file lock; their messages are held
        // until it is released.
        const auto [current, profile] = CurrentCopy();
        const base::Language language = Language();
        settings::DeviceSettings reset = current;  // keeps macroMode2
        result.profiles =
            settings::ResetProfiles(services_.paths.ConfigPath(), profile, language, reset);
        macros::UserMacroTable table = UserMacros();
        table.currentMacroFile = services_.paths.UserMacroFile(language);
        result.macros = macros::ResetUserMacros(services_.paths.DefaultMacroFile(language),
                                                table.currentMacroFile, table, messages, language);
        std::lock_guard lock(mutex_);
        StoreSettings(reset);
        savedSettings_ = reset;  // reloaded from what was just written
        ReplaceUserMacros(std::move(table));
    }
    messages.TellTo(*services_.notifier);
    Tell(ChangeKind::Settings);
    Tell(ChangeKind::Macros);
    // The reset settings are sent to the mouse last, after both notices, with Apply's default file
    // update.
    result.apply = Apply();
    return result;
}

}  // namespace trq::driver
