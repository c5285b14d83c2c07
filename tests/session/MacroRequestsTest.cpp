// The tool's requests about macros, carried out by the running copy: `show` says when a
// button's macro was deleted, and export-macros writes under the folder's lock.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/Notifier.h"
#include "base/Utf8.h"
#include "macros/MacroFile.h"
#include "platform/HomeWriteLock.h"
#include "session/RequestDispatch.h"
#include "tests/support/TempDir.h"

namespace trq::session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shipped files (four English macros) and a running copy on the virtual mouse.
class MacroRequestsTest : public ::testing::Test {
  protected:
    MacroRequestsTest() {
        fs::copy(TRQ_SHIPPED_DIR, home, fs::copy_options::recursive);
        SessionOptions options;
        options.home = home;
        options.transport.virtualMouse = true;
        SessionHooks hooks;
        hooks.notifier = &notifier;
        std::string error;
        session = DriverSession::Open(options, std::move(hooks), error);
        EXPECT_NE(session, nullptr) << error;
        EXPECT_EQ(session->StartUp().end, driver::StartUpEnd::Applied);
        site.session = session.get();
        site.resident = true;
    }

    RemoteReply Do(RemoteCommand command, bool json = false, std::string file = {}) {
        RemoteRequest request;
        request.command = command;
        request.json = json;
        request.file = std::move(file);
        return CarryOut(request, site);
    }

    test::TempDir dir;
    fs::path home = dir.path() / "home";
    base::SilentNotifier notifier;
    std::unique_ptr<DriverSession> session;
    RequestSite site;
};

// K3 plays the fourth macro; the first is deleted: K3 keeps its code (stored files rely on
// it), which now points past the macros, and plays nothing.
TEST_F(MacroRequestsTest, ShowSaysWhenAButtonsMacroWasDeleted) {
    driver::MouseDriver& core = session->Driver();
    ASSERT_EQ(core.UserMacros().macroCount, 4);
    core.EditSettings([](settings::DeviceSettings& s) {
        s.buttonFunction[3] = 44;
        s.buttonFunction[4] = 41;
    });
    ASSERT_TRUE(core.DeleteMacro(0));
    const std::string first =
        "Macro 1 (" + base::Utf16ToUtf8(macros::MacroName(core.UserMacros().records[0])) + ")";

    const RemoteReply text = Do(RemoteCommand::Show);
    EXPECT_NE(text.out.find("  K3  Macro 4 (no macro)\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  K4  " + first + "\n"), std::string::npos) << text.out;

    const RemoteReply json = Do(RemoteCommand::Show, true);
    EXPECT_NE(json.out.find(R"({"slot":"K3","code":44,"name":"Macro 4","macro":null})"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"({"slot":"K4","code":41,"name":"Macro 1","macro":")"),
              std::string::npos)
        << json.out;
}

// The language's macro file is written by saves and the tool's import under the folder's
// lock: an export into it waits for that lock, and writes the macros of that moment.
TEST_F(MacroRequestsTest, ExportMacrosWaitsForTheFoldersLock) {
    const fs::path file = home / "exported.dat";
    const std::unique_ptr<base::WriteLock> otherWriter = platform::OpenHomeWriteLock(home);
    RemoteReply reply;
    {
        std::unique_lock busy(*otherWriter);
        std::thread exporting([&] { reply = Do(RemoteCommand::ExportMacros, false, file); });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(fs::exists(file));
        session->Driver().DeleteMacro(0);
        busy.unlock();
        exporting.join();
    }
    EXPECT_EQ(reply.code, 0) << reply.err;
    EXPECT_EQ(reply.out, "exported 3 macros to " + file.string() + "\n");
    macros::UserMacroTable written;
    base::SilentNotifier quiet;
    ASSERT_TRUE(macros::LoadUserMacros(file, written, quiet, base::Language::English).ok());
    EXPECT_EQ(written.macroCount, 3);
}

}  // namespace
}  // namespace trq::session
