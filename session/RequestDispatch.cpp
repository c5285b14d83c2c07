#include "session/RequestDispatch.h"

#include "base/Messages.h"
#include "macros/MacroFile.h"
#include "session/CommandText.h"
#include "session/ExitCodes.h"
#include "session/PrintableText.h"
#include "settings/FunctionNames.h"
#include "settings/SettingByName.h"
#include "settings/SettingRanges.h"
#include "settings/SettingsFile.h"

namespace trq::session {
namespace {

class Dispatch {
  public:
    Dispatch(const RemoteRequest& request, RequestSite& site)
        : request_(request), site_(site), driver_(site.session->Driver()) {}

    RemoteReply Run() {
        if (!SameHome()) return reply_;
        switch (request_.command) {
            case RemoteCommand::Status:
                return Status();
            case RemoteCommand::Apply:
                return Apply();
            case RemoteCommand::ShowWindow:
                return ShowWindow();
            case RemoteCommand::ImportProfile:
                return ImportProfile();
            case RemoteCommand::ImportMacros:
                return ImportMacros();
            case RemoteCommand::ExportProfile:
                return ExportProfile();
            case RemoteCommand::ExportMacros:
                return ExportMacros();
            case RemoteCommand::Show:
                return Show();
            case RemoteCommand::Set:
                return Set();
            case RemoteCommand::Macros:
                return Macros();
        }
        return Fail("unknown request", kExitUsage);
    }

  private:
    RemoteReply Fail(const std::string& line, int code) {
        reply_.code = code;
        reply_.err += "trq-gmouse-ctl: " + Printable(line) + "\n";
        return reply_;
    }

    RemoteReply Done(const std::string& confirmation = {}) {
        if (!confirmation.empty() && !request_.quiet) reply_.out += Printable(confirmation) + "\n";
        reply_.code = kExitDone;
        return reply_;
    }

    // The running copy works on its own folder: a tool that names another one is told so
    // rather than changing files it did not mean.
    bool SameHome() {
        if (!site_.resident || request_.home.empty()) return true;
        const std::filesystem::path own = site_.session->Paths().moduleFolder;
        std::error_code ec;
        if (std::filesystem::equivalent(own, request_.home, ec)) return true;
        Fail("the running copy of TRQ_GMouse uses the folder " +
                 std::filesystem::absolute(own, ec).string() + ", not " + request_.home +
                 "; stop it to use another folder",
             kExitFailed);
        return false;
    }

    // The tool alone reads the settings and macros first; a file that exists but cannot be
    // read stops the command before anything is sent or written.
    bool Load() {
        if (site_.resident) return true;
        const base::FileResult read = driver_.LoadState();
        if (read.ok()) return true;
        Fail(base::Describe(read), kExitUsage);
        return false;
    }

    // The tool alone looks for the mouse; the running copy holds it.
    bool Mouse() {
        if (site_.resident || driver_.FindMouse()) return true;
        reply_.code = kExitFailed;
        reply_.err +=
            std::string(base::kAppName) + ": " + base::PlugInMessage(driver_.Language()) + "\n";
        return false;
    }

    std::string ProfileName() const {
        return "profile " + std::to_string(driver_.CurrentProfile());
    }

    RemoteReply Status() {
        if (!Load() || !Mouse()) return reply_;
        const StatusView view{driver_.Status(), driver_.CurrentProfile(), driver_.AppliedProfile(),
                              driver_.Language()};
        reply_.out += request_.json ? StatusJson(view) : StatusText(view);
        return Done();
    }

    // The outcome of an apply as the start-up reports it, so both ways end alike.
    RemoteReply Applied(const driver::StartUpOutcome& outcome) {
        const int code = ExitCodeOf(outcome);
        if (const std::string problem = outcome.Problem(); !problem.empty()) {
            Fail(problem, code);
        }
        if (code != kExitDone) {
            reply_.code = code;
            return reply_;
        }
        return Done(ProfileName() + " applied to " + driver_.Status().devicePath);
    }

    RemoteReply Apply() {
        if (!site_.resident) {
            driver::StartUpSteps steps;
            steps.profile = request_.profile;
            return Applied(site_.session->StartUp(steps));
        }
        // As the window's profile button, then its Apply.
        if (request_.profile) {
            const base::FileResult read = driver_.SelectProfile(*request_.profile);
            if (read.unreadable()) return Fail(base::Describe(read), kExitUsage);
        }
        driver::StartUpOutcome outcome;
        outcome.apply = driver_.Apply();
        return Applied(outcome);
    }

    RemoteReply ShowWindow() {
        if (!site_.showWindow) return Fail(site_.noWindow, kExitFailed);
        site_.showWindow();
        return Done("the window is shown");
    }

    // A source that cannot be used (missing, unreadable, nothing in it) is a usage error; a
    // program file that cannot be written a failure.
    // What was brought into range or cut on the way in is told, the import still done.
    RemoteReply Imported(const driver::ImportResult& result, const std::string& confirmation) {
        if (!result.read.ok()) return Fail(base::Describe(result.read), kExitUsage);
        if (result.noLeftClick) {
            return Fail(request_.file +
                            " gives no button Left Click; nothing was imported. Add --force to "
                            "import it anyway",
                        kExitUsage);
        }
        if (!result.adjusted.empty()) {
            const std::string notice =
                request_.command == RemoteCommand::ImportProfile
                    ? settings::RangeNotice(request_.file, result.adjusted, base::Language::English)
                    : request_.file + ": " + result.adjusted;
            reply_.err += "trq-gmouse-ctl: " + Printable(notice) + "\n";
        }
        if (!result.saved.ok()) return Fail(base::Describe(result.saved), kExitFailed);
        return Done(confirmation);
    }

    // Saved, not sent: the mouse runs it after the next apply (show tells which it runs).
    RemoteReply ImportProfile() {
        if (!Load()) return reply_;
        const driver::ImportResult result =
            driver_.ImportProfile(request_.file, driver::ImportTarget::Files, request_.force);
        return Imported(result, "imported " + request_.file + " into " + ProfileName() +
                                    " and saved it; not applied to the mouse (trq-gmouse-ctl "
                                    "apply sends it)");
    }

    RemoteReply ImportMacros() {
        if (!Load()) return reply_;
        const driver::ImportResult result =
            driver_.ImportMacros(request_.file, driver::ImportTarget::Files);
        return Imported(result, "imported " + std::to_string(driver_.UserMacros().macroCount) +
                                    " macros from " + request_.file);
    }

    RemoteReply ExportProfile() {
        if (!Load()) return reply_;
        // Under the file lock: the file may be config.ini itself, which the saver updates.
        const base::FileResult r = driver_.ExportProfile(request_.file);
        if (!r.ok()) return Fail(base::Describe(r), kExitFailed);
        return Done("exported " + ProfileName() + " to " + request_.file);
    }

    RemoteReply ExportMacros() {
        if (!Load()) return reply_;
        // Under the file lock: the file may be the language's macro file, which a save writes.
        int exported = 0;
        const base::FileResult r = driver_.ExportMacros(request_.file, &exported);
        if (!r.ok()) return Fail(base::Describe(r), kExitFailed);
        return Done("exported " + std::to_string(exported) + " macros to " + request_.file);
    }

    RemoteReply Show() {
        if (!Load()) return reply_;
        const std::int32_t current = driver_.CurrentProfile();
        ProfileView view;
        view.profile = request_.profile.value_or(current);
        view.current = view.profile == current;
        view.applied = driver_.MouseRunsProfile(view.profile);
        const macros::UserMacroTable table = driver_.UserMacros();
        view.macros = &table;
        if (view.current) {
            view.settings = driver_.Settings();
        } else {
            // Another profile as stored: showing it must not make it current.
            const base::FileResult read =
                settings::LoadProfile(site_.session->Paths().ConfigPath(), view.profile, false,
                                      driver_.Language(), view.settings);
            if (read.unreadable()) return Fail(base::Describe(read), kExitUsage);
        }
        reply_.out += request_.json ? ProfileJson(view) : ProfileText(view);
        return Done();
    }

    // The profile on the mouse changes, where it is stored and on the mouse: edits the
    // window has not saved stay its own (unsaved, unsent), and the mouse keeps its profile.
    // The tool alone saves it; the mouse follows at the next apply or start.
    RemoteReply Set() {
        if (!Load()) return reply_;
        const int macroCount = driver_.UserMacros().macroCount;
        // Another profile only when named: it is saved, and sent only when the mouse runs it.
        const std::int32_t profile = request_.profile.value_or(driver_.AppliedProfile());
        settings::SetOutcome outcome;
        bool first = true;
        const auto edit = [&](settings::DeviceSettings& s) {
            settings::SetOutcome tried =
                settings::SetByName(s, request_.name, request_.value, macroCount, request_.force);
            // The stored profile's note, or the first refusal.
            if (first || !tried.ok) outcome = std::move(tried);
            first = false;
            return outcome.ok;
        };
        const driver::ProfileEditResult edited =
            driver_.EditStoredProfile(profile, edit,
                                      site_.resident ? driver::MouseDriver::Send::IfApplied
                                                     : driver::MouseDriver::Send::Never);
        if (edited.read.unreadable()) return Fail(base::Describe(edited.read), kExitUsage);
        if (edited.refused) return Fail(outcome.error, kExitUsage);
        std::string value = request_.value;
        if (const auto code = settings::FunctionByName(value);
            code && request_.name.size() == 2 &&
            (request_.name[0] == 'K' || request_.name[0] == 'k')) {
            value = settings::FunctionName(*code);
        }
        std::string confirmation =
            "profile " + std::to_string(profile) + ": " + request_.name + " = " + value;
        if (!outcome.note.empty()) confirmation += "; " + outcome.note;
        if (!edited.sent) {
            if (!edited.saved.ok()) return Fail(base::Describe(edited.saved), kExitFailed);
            return Done(confirmation + " (saved)");
        }
        driver::StartUpOutcome applied;
        applied.apply = edited.apply;
        applied.apply.file = edited.saved;
        const int code = ExitCodeOf(applied);
        if (code != kExitDone) return Fail(applied.Problem(), code);
        return Done(confirmation + " (saved and applied)");
    }

    RemoteReply Macros() {
        if (!Load()) return reply_;
        reply_.out += MacrosText(driver_.UserMacros());
        return Done();
    }

    const RemoteRequest& request_;
    RequestSite& site_;
    driver::MouseDriver& driver_;
    RemoteReply reply_;
};

}  // namespace

RemoteReply CarryOut(const RemoteRequest& request, RequestSite& site) {
    return Dispatch(request, site).Run();
}

}  // namespace trq::session
