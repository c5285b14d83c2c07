// The tool's requests carried out by the tool alone and by the running copy: the same state
// gives the same reply either way; the running copy's changes reach its live state and the
// mouse at once, and a refused request changes nothing.

#include <gtest/gtest.h>

#include "base/Notifier.h"
#include "device/VirtualMouse.h"
#include "session/RequestDispatch.h"
#include "settings/FunctionNames.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace trq::session {
namespace {

namespace fs = std::filesystem;

// Each message shown through it is appended to `told` with a newline after it, so a test can read
// back everything the session reported.
class QuietNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override { told += std::string(text) + "\n"; }
    std::string told;
};

// The shipped files in a folder of their own, and a session on the virtual mouse.
struct Copy {
    // Copies the shipped files recursively into `home`, then opens a session on the virtual mouse
    // with this object's notifier; a failed open is recorded along with the error text it
    // returned.
    explicit Copy(const fs::path& folder) : home(folder) {
        fs::copy(TRQ_SHIPPED_DIR, home, fs::copy_options::recursive);
        SessionOptions options;
        options.home = home;
        options.transport.virtualMouse = true;
        SessionHooks hooks;
        hooks.notifier = &notifier;
        std::string error;
        session = DriverSession::Open(options, std::move(hooks), error);
        EXPECT_NE(session, nullptr) << error;
        site.session = session.get();
    }

    // As the window or `run` after its start-up.
    void BecomeResident() {
        // Only after StartUp reports Applied does the site count as the running copy; a Copy that
        // never calls this answers as the tool alone.
        EXPECT_EQ(session->StartUp().end, driver::StartUpEnd::Applied);
        site.resident = true;
    }

    // Every request, in either mode, goes through the same CarryOut with this copy's site, whose
    // fields decide how it is carried out.
    RemoteReply Do(RemoteRequest request) { return CarryOut(request, site); }

    fs::path home;
    // Declared before `session`, so it is destroyed after it, and the pointer passed in the hooks
    // stays valid for the whole life of the session.
    QuietNotifier notifier;
    std::unique_ptr<DriverSession> session;
    RequestSite site;
};

// Only the command is set; every other field keeps the value of a default-constructed
// RemoteRequest.
RemoteRequest Request(RemoteCommand command) {
    RemoteRequest r;
    r.command = command;
    return r;
}

class RequestDispatchTest : public ::testing::Test {
  protected:
    test::TempDir dir;
};

// Both copies start from the same shipped files, so a read-only request must give the same reply,
// code, output and error text alike, whether the tool or the running copy answers it.
TEST_F(RequestDispatchTest, TheToolAloneAndTheRunningCopyReplyAlike) {
    Copy alone(dir / "alone");
    Copy resident(dir / "resident");
    resident.BecomeResident();

    RemoteRequest showJson = Request(RemoteCommand::Show);
    showJson.json = true;
    RemoteRequest showOther = Request(RemoteCommand::Show);
    showOther.profile = 3;
    RemoteRequest statusJson = Request(RemoteCommand::Status);
    statusJson.json = true;
    for (const RemoteRequest& r :
         {Request(RemoteCommand::Show), showJson, showOther, Request(RemoteCommand::Macros),
          Request(RemoteCommand::Status), statusJson}) {
        SCOPED_TRACE(std::string(RemoteCommandName(r.command)) + (r.json ? " --json" : ""));
        const RemoteReply a = alone.Do(r);
        EXPECT_EQ(a.code, 0) << a.err;
        EXPECT_FALSE(a.out.empty());
        EXPECT_EQ(a, resident.Do(r));
    }

    RemoteRequest exportProfile = Request(RemoteCommand::ExportProfile);
    for (Copy* copy : {&alone, &resident}) {
        // Each copy exports into its own home, so each reply is checked against that copy's path,
        // and the two written files are compared afterwards.
        exportProfile.file = (copy->home / "out.ini").string();
        const RemoteReply reply = copy->Do(exportProfile);
        EXPECT_EQ(reply.code, 0) << reply.err;
        EXPECT_EQ(reply.out, "exported profile 1 to " + exportProfile.file + "\n");
    }
    EXPECT_EQ(test::ReadBytes(alone.home / "out.ini"), test::ReadBytes(resident.home / "out.ini"));
}

TEST_F(RequestDispatchTest, TheRunningCopyChangesItsLiveStateAndTheMouse) {
    Copy copy(dir / "home");
    copy.BecomeResident();
    driver::MouseDriver& driver = copy.session->Driver();
    // Counted after start-up, so the checks below count only the reports that the set sends.
    const std::size_t sentAtStart = copy.session->Virtual()->FeatureReports().size();

    RemoteRequest set = Request(RemoteCommand::Set);
    set.name = "fire-interval";
    set.value = "96";
    // A set that names no profile goes to profile 1 here, and in the running copy it is both saved
    // and sent.
    const RemoteReply setReply = copy.Do(set);
    EXPECT_EQ(setReply.code, 0) << setReply.err;
    EXPECT_EQ(setReply.out, "profile 1: fire-interval = 96 (saved and applied)\n");
    EXPECT_EQ(driver.Settings().fireTime, 96);
    // One applied change sends 14 feature reports; the last one carries the fire time in byte 3,
    // as 96 / 8 = 12.
    EXPECT_EQ(copy.session->Virtual()->FeatureReports().size(), sentAtStart + 14);
    EXPECT_EQ(copy.session->Virtual()->FeatureReports().back()[3], 96 / 8) << "the fire time";

    // Showing another profile does not make it current.
    RemoteRequest show = Request(RemoteCommand::Show);
    show.profile = 4;
    EXPECT_EQ(copy.Do(show).code, 0);
    EXPECT_EQ(driver.CurrentProfile(), 1);

    RemoteRequest apply = Request(RemoteCommand::Apply);
    apply.profile = 2;
    apply.quiet = true;
    // With `quiet` the reply is code 0 with empty output and error, and profile 2 becomes both
    // current and applied.
    EXPECT_EQ(copy.Do(apply), (RemoteReply{0, "", ""}));
    EXPECT_EQ(driver.CurrentProfile(), 2);
    EXPECT_EQ(driver.AppliedProfile(), 2);
}

// With another profile shown and edited in the window, set changes the profile on the
// mouse: the shown edits are neither saved nor sent, and the mouse keeps its profile. The
// tool alone changes the same profile, saved for the next apply.
TEST_F(RequestDispatchTest, SetChangesTheProfileOnTheMouseNotTheShownOne) {
    Copy copy(dir / "home");
    copy.BecomeResident();
    driver::MouseDriver& driver = copy.session->Driver();
    // Makes profile 2 the shown one; the checks below show that profile 1 stays applied.
    ASSERT_TRUE(driver.SelectProfile(2).ok());
    // An edit to the shown settings that is never saved, as the checks below prove.
    driver.EditSettings([](settings::DeviceSettings& s) { s.fireTime = 77; });
    const fs::path config = copy.home / "config.ini";
    settings::DeviceSettings profile2;
    // Profile 2 as stored before the set, kept so the test can later prove that the file's copy
    // was not touched.
    settings::LoadProfile(config, 2, false, driver.Language(), profile2);
    const std::size_t sent = copy.session->Virtual()->FeatureReports().size();
    const std::int32_t mute = *settings::FunctionByName("Mute");

    RemoteRequest set = Request(RemoteCommand::Set);
    set.name = "K6";
    set.value = "mute";
    const RemoteReply reply = copy.Do(set);
    EXPECT_EQ(reply.code, 0) << reply.err;
    EXPECT_EQ(reply.out, "profile 1: K6 = Mute (saved and applied)\n");
    EXPECT_EQ(copy.session->Virtual()->FeatureReports().size(), sent + 14);
    // CurConfig stays 1, and profile 2 stays shown with its unsaved fire time of 77.
    EXPECT_EQ(settings::ReadCurrentProfile(config), 1);
    EXPECT_EQ(driver.AppliedProfile(), 1);
    EXPECT_EQ(driver.CurrentProfile(), 2);
    EXPECT_EQ(driver.Settings().fireTime, 77);
    settings::DeviceSettings stored;
    settings::LoadProfile(config, 2, false, driver.Language(), stored);
    EXPECT_EQ(stored, profile2) << "the shown edit is not saved";
    settings::LoadProfile(config, 1, false, driver.Language(), stored);
    // Index 6 is K6; the change lands both in profile 1's section and in the applied-profile
    // snapshot.
    EXPECT_EQ(stored.buttonFunction[6], mute);
    settings::LoadProfile(config, settings::kAppliedProfile, false, driver.Language(), stored);
    EXPECT_EQ(stored.buttonFunction[6], mute);

    // A profile named with --profile is saved, and not sent: the mouse keeps profile 1.
    RemoteRequest named = set;
    named.profile = 2;
    named.value = "Back";
    const std::size_t sentBefore = copy.session->Virtual()->FeatureReports().size();
    const RemoteReply namedReply = copy.Do(named);
    EXPECT_EQ(namedReply.code, 0) << namedReply.err;
    EXPECT_EQ(namedReply.out, "profile 2: K6 = Back (saved)\n");
    // No report at all: a change to a profile that is not on the mouse is only saved.
    EXPECT_EQ(copy.session->Virtual()->FeatureReports().size(), sentBefore);
    EXPECT_EQ(driver.AppliedProfile(), 1);
    EXPECT_EQ(settings::ReadCurrentProfile(config), 1);
    settings::LoadProfile(config, 2, false, driver.Language(), stored);
    EXPECT_EQ(stored.buttonFunction[6], *settings::FunctionByName("Back"));
    EXPECT_EQ(stored.fireTime, profile2.fireTime) << "the shown edit is still not saved";
    // The shown profile 2 takes the new K6 at once, while its unsaved fire time stays as it was.
    EXPECT_EQ(driver.Settings().buttonFunction[6], *settings::FunctionByName("Back"));
    EXPECT_EQ(driver.Settings().fireTime, 77) << "the shown edit stays in the window";

    // A copy that never starts up answers as the tool alone.
    Copy alone(dir / "alone");
    const RemoteReply aloneReply = alone.Do(set);
    EXPECT_EQ(aloneReply.code, 0) << aloneReply.err;
    // The same request only saves, and since this copy never started up, no report has ever been
    // sent.
    EXPECT_EQ(aloneReply.out, "profile 1: K6 = Mute (saved)\n");
    EXPECT_TRUE(alone.session->Virtual()->FeatureReports().empty());
    settings::LoadProfile(alone.home / "config.ini", 1, false, driver.Language(), stored);
    EXPECT_EQ(stored.buttonFunction[6], mute);
}

TEST_F(RequestDispatchTest, RefusedRequestsChangeNothing) {
    Copy copy(dir / "home");
    copy.BecomeResident();
    driver::MouseDriver& driver = copy.session->Driver();
    // Snapshots of the file bytes, the live settings and the report count, compared once every
    // refusal has run.
    const std::string config = test::ReadBytes(copy.home / "config.ini");
    const settings::DeviceSettings live = driver.Settings();
    const std::size_t sent = copy.session->Virtual()->FeatureReports().size();

    RemoteRequest badSet = Request(RemoteCommand::Set);
    badSet.name = "K0";
    badSet.value = "Back";  // the only Left Click
    RemoteRequest missing = Request(RemoteCommand::ImportProfile);
    missing.file = (dir / "nope.ini").string();
    RemoteRequest otherHome = Request(RemoteCommand::Apply);
    otherHome.home = (dir / "elsewhere").string();
    // The named folder exists, so the refusal comes from it not being the running copy's folder.
    fs::create_directory(dir / "elsewhere");
    struct Case {
        RemoteRequest request;
        int code;
        std::string err;
    };
    // Exit codes: 2 for a refused value or an unreadable file, and 1 for a wrong folder or for no
    // window to show.
    const Case cases[] = {
        {badSet, 2, "K0 is the only button with Left Click"},
        {missing, 2, "cannot read " + missing.file},
        {otherHome, 1,
         "the running copy of TRQ_GMouse uses the folder " + copy.home.string() + ", not " +
             otherHome.home},
        {Request(RemoteCommand::ShowWindow), 1, "no copy of TRQ_GMouse is running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RemoteCommandName(c.request.command));
        const RemoteReply reply = copy.Do(c.request);
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.out, "");
        // The error must contain the tool's prefix followed by the expected text; anything before
        // or after it is allowed.
        EXPECT_NE(reply.err.find("trq-gmouse-ctl: " + c.err), std::string::npos) << reply.err;
    }
    EXPECT_EQ(test::ReadBytes(copy.home / "config.ini"), config);
    EXPECT_EQ(driver.Settings(), live);
    EXPECT_EQ(copy.session->Virtual()->FeatureReports().size(), sent);

    int shown = 0;
    // With a showWindow hook set, the same request refused above now succeeds and calls the hook
    // exactly once.
    copy.site.showWindow = [&] { ++shown; };
    EXPECT_EQ(copy.Do(Request(RemoteCommand::ShowWindow)).code, 0);
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace trq::session
