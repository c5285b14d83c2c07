// The profile file dialogs on the off-screen platform: the real Qt dialogs are opened and
// answered from inside their own loops, as a user would, over a driver with the virtual
// mouse and the shipped files in a scratch folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/MessageBoxes.h"
#include "app/ProfileFileDialogs.h"
#include "base/IniFile.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "session/DriverSession.h"
#include "settings/SettingsFile.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

namespace fs = std::filesystem;

using test::TypeAndAccept;
using test::WhenShown;

QString BoxText(const QMessageBox& box) {
    return box.text();
}

QString ButtonTexts(const QWidget& box) {
    QString all;
    for (const QPushButton* button : box.findChildren<QPushButton*>())
        all += button->text() + "|";
    return all;
}

class RecordingNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

class ProfileFileDialogsTest : public ::testing::Test {
  protected:
    // A program folder `name` with the shipped files; `language` as stored in config.ini.
    // A table's case starts again with a folder of its own.
    void Start(base::Language language = base::Language::English, const char* name = "home") {
        TearDown();
        home_ = dir_ / name;
        fs::copy(TRQ_SHIPPED_DIR, home_, fs::copy_options::recursive);
        ASSERT_TRUE(settings::WriteLanguage(home_ / "config.ini", language).ok());
        session::SessionOptions options;
        options.home = home_;
        options.transport.virtualMouse = true;
        session::SessionHooks hooks;
        hooks.notifier = &notifier_;
        std::string error;
        session_ = session::DriverSession::Open(options, std::move(hooks), error);
        ASSERT_TRUE(session_) << error;
        ASSERT_TRUE(Driver().LoadState().ok());
        dialogs_ = std::make_unique<ProfileFileDialogs>(Driver(), home_);
        dialogs_->SetWindow(&owner_);
    }

    void TearDown() override {
        dialogs_.reset();
        session_.reset();
    }

    driver::MouseDriver& Driver() { return session_->Driver(); }

    // What a profile file of another setup holds: every field differs from profile 1.
    static settings::DeviceSettings Other() {
        settings::DeviceSettings s = settings::DefaultSettings(1);
        s.buttonFunction = {1, 3, 2, 41, 42, 19, 1};
        s.dpiLevel = 2;
        s.wheelStatus = 1;
        s.dpiSet = {1, 2, 4, 7};
        s.dpiSetEnabled = {1, 0, 1, 1};
        s.ledStatus = 3;
        s.dpiSpeed = 7;
        s.wheelSpeed = 5;
        s.usbSpeed = 1;
        s.fireTime = 120;
        return s;
    }

    test::TempDir dir_;
    fs::path home_;
    RecordingNotifier notifier_;
    std::unique_ptr<session::DriverSession> session_;
    std::unique_ptr<ProfileFileDialogs> dialogs_;
    QWidget owner_;
};

// What each dialog is set to, in both languages: the one *.ini filter, ".ini" added to a
// bare name on export only, the program folder first, the labels in the language.
TEST_F(ProfileFileDialogsTest, EachDialogStartsInTheProgramFolderWithTheProfileFilter) {
    struct Case {
        base::Language language;
        bool exporting;
        QString title;
        QString filter;
        QString acceptLabel;
    };
    const std::vector<Case> cases = {
        {base::Language::English, true, "Export profile", "All Files(*.ini)", "Save"},
        {base::Language::English, false, "Import profile", "All Files(*.ini)", "Open"},
        {base::Language::Chinese, true, "导出配置", "所有文件(*.ini)", "保存"},
        {base::Language::Chinese, false, "导入配置", "所有文件(*.ini)", "打开"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Start(c.language, ("case" + std::to_string(++n)).c_str());
        const auto listing = [this] {
            std::vector<fs::path> names;
            for (const auto& entry : fs::directory_iterator(home_))
                names.push_back(entry.path());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<fs::path> files = listing();
        bool seen = false;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            seen = true;
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(dialog.nameFilters(), QStringList{c.filter});
            EXPECT_EQ(dialog.defaultSuffix(), c.exporting ? QStringLiteral("ini") : QString());
            EXPECT_EQ(dialog.acceptMode(),
                      c.exporting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog.fileMode(),
                      c.exporting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()),
                      fs::canonical(home_));
            EXPECT_EQ(dialog.labelText(QFileDialog::Accept), c.acceptLabel);
            EXPECT_EQ(dialog.parentWidget(), &owner_);
            dialog.reject();
        });
        const settings::DeviceSettings before = Driver().Settings();
        const std::string config = test::ReadBytes(home_ / "config.ini");
        if (c.exporting) {
            dialogs_->ExportProfile();
        } else {
            dialogs_->ImportProfile();
        }
        EXPECT_TRUE(seen);
        // Cancelled: nothing written, nothing changed, nothing said.
        EXPECT_EQ(Driver().Settings(), before);
        EXPECT_EQ(test::ReadBytes(home_ / "config.ini"), config);
        EXPECT_EQ(listing(), files);
        EXPECT_TRUE(notifier_.messages.empty());
    }
}

// A bare name gets ".ini", and the window is told the export was done; importing the file
// into another profile restores every field, in memory only: the current profile,
// config.ini and the mouse stay as they were.
TEST_F(ProfileFileDialogsTest, ExportThenImportIntoAnotherProfileRestoresEveryField) {
    Start();
    std::vector<skin::StatusNote> told;
    dialogs_->SetDoneTeller([&told](const skin::StatusNote& note) { told.push_back(note); });
    Driver().ReplaceSettings(Other());
    WhenShown<QFileDialog>([](QFileDialog& d) { TypeAndAccept(d, QStringLiteral("mine")); });
    dialogs_->ExportProfile();
    const fs::path file = home_ / "mine.ini";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(told,
              (std::vector<skin::StatusNote>{{skin::DoneAction::ProfileExported, 0, "mine.ini"}}));
    const base::IniLoadResult written = base::LoadIniFile(file);
    ASSERT_TRUE(written.result.ok());
    EXPECT_TRUE(written.document.HasSection("Config7"));
    EXPECT_FALSE(written.document.HasSection("Init"));

    ASSERT_TRUE(Driver().SelectProfile(3).ok());
    ASSERT_NE(Driver().Settings(), Other());
    const std::string config = test::ReadBytes(home_ / "config.ini");
    const std::size_t reports = session_->Virtual()->FeatureReports().size();
    WhenShown<QFileDialog>([](QFileDialog& d) { TypeAndAccept(d, QStringLiteral("mine.ini")); });
    dialogs_->ImportProfile();
    EXPECT_EQ(Driver().Settings(), Other());
    EXPECT_EQ(Driver().CurrentProfile(), 3);
    EXPECT_EQ(test::ReadBytes(home_ / "config.ini"), config);
    EXPECT_EQ(session_->Virtual()->FeatureReports().size(), reports);
    EXPECT_TRUE(notifier_.messages.empty());
}

// Exporting onto an existing file asks first, in the language. No keeps the dialog open
// and the file as it was; Yes replaces the Config7 keys and keeps everything else.
TEST_F(ProfileFileDialogsTest, ReplacingAFileIsAskedAndKeepsItsOtherContent) {
    Start(base::Language::Chinese);
    const fs::path file = home_ / "shared.ini";
    {
        base::IniDocument doc;
        doc.Write("Notes", "owner", "someone");
        doc.Write("Config7", "K0", "9");
        ASSERT_TRUE(base::SaveIniFile(file, doc).ok());
    }
    const std::string old = test::ReadBytes(file);
    Driver().ReplaceSettings(Other());

    QString question;
    QString buttons;
    bool stayedOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog& d) {
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            question = BoxText(box);
            buttons = ButtonTexts(box);
            box.reject();  // Escape: No
            WhenShown<QFileDialog>([&](QFileDialog& again) {
                stayedOpen = true;
                EXPECT_EQ(test::ReadBytes(file), old);
                WhenShown<QMessageBox>([](QMessageBox& box2) {
                    for (QAbstractButton* b : box2.buttons())
                        if (b->text() == QStringLiteral("是")) b->click();
                });
                TypeAndAccept(again, QStringLiteral("shared"));
            });
        });
        TypeAndAccept(d, QStringLiteral("shared"));
    });
    dialogs_->ExportProfile();
    EXPECT_TRUE(question.contains(QStringLiteral("shared.ini 已存在"))) << question.toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("是")) && buttons.contains(QStringLiteral("否")))
        << buttons.toStdString();
    EXPECT_TRUE(stayedOpen);
    const base::IniLoadResult now = base::LoadIniFile(file);
    ASSERT_TRUE(now.result.ok());
    EXPECT_EQ(now.document.Read("Notes", "owner", 64), "someone");
    settings::DeviceSettings read;
    ASSERT_TRUE(settings::LoadProfile(file, 7, false, base::Language::Chinese, read).ok());
    EXPECT_EQ(read, Other());
}

// A file that cannot be used is told in a box naming it and the reason, in the language;
// nothing changes: the settings stay, a read-only file keeps its bytes.
TEST_F(ProfileFileDialogsTest, AFileThatCannotBeUsedIsToldAndChangesNothing) {
    struct Case {
        base::Language language;
        bool exporting;
        const char* file;
        QString said;  // the start of the box's text
        QString ok;
    };
    const std::vector<Case> cases = {
        // A copy of config.ini holds no Config7: refused rather than taken as all zeros.
        {base::Language::English, false, "config-copy.ini", "Nothing to import from ", "OK"},
        {base::Language::Chinese, false, "config-copy.ini", "", "确定"},
        {base::Language::English, true, "locked.ini", "Cannot write ", "OK"},
        {base::Language::Chinese, true, "locked.ini", "无法写入 ", "确定"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.language == base::Language::English ? " en" : " cn"));
        Start(c.language, ("case" + std::to_string(++n)).c_str());
        const fs::path file = home_ / c.file;
        fs::copy_file(home_ / "config.ini", file);
        if (c.exporting) {
            ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        }
        const std::string old = test::ReadBytes(file);
        const settings::DeviceSettings before = Driver().Settings();
        int told = 0;
        dialogs_->SetDoneTeller([&told](const skin::StatusNote&) { ++told; });

        QString text;
        QString buttons;
        WhenShown<QFileDialog>([&](QFileDialog& d) {
            if (c.exporting) {
                WhenShown<QMessageBox>([&](QMessageBox& replace) {
                    replace.buttons().first()->click();  // Yes
                    WhenShown<QMessageBox>([&](QMessageBox& box) {
                        text = BoxText(box);
                        buttons = ButtonTexts(box);
                        box.accept();
                    });
                });
            } else {
                WhenShown<QMessageBox>([&](QMessageBox& box) {
                    text = BoxText(box);
                    buttons = ButtonTexts(box);
                    box.accept();
                });
            }
            TypeAndAccept(d, QString::fromStdString(c.file));
        });
        if (c.exporting) {
            dialogs_->ExportProfile();
        } else {
            dialogs_->ImportProfile();
        }
        EXPECT_TRUE(text.startsWith(c.said)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(file.string()))) << text.toStdString();
        EXPECT_TRUE(buttons.contains(c.ok)) << buttons.toStdString();
        EXPECT_EQ(Driver().Settings(), before);
        EXPECT_EQ(test::ReadBytes(file), old);
        EXPECT_EQ(told, 0) << "nothing was done";
    }
}

// An imported profile keeps the rules of the window's own edits: one that would leave no
// button with Left Click is asked about first (No changes nothing), and values out of range
// are brought into range and named in one box.
TEST_F(ProfileFileDialogsTest, ImportWithoutLeftClickIsAskedAndValuesOutOfRangeAreNamed) {
    Start();
    const fs::path noLeft = home_ / "noleft.ini";
    test::WriteBytes(noLeft, "[Config7]\r\nK0=2\r\nK1=3\r\nDPI_SET_EN0=1\r\n");
    const settings::DeviceSettings before = Driver().Settings();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        AnswerNextQuestion(yes);
        WhenShown<QFileDialog>(
            [](QFileDialog& d) { TypeAndAccept(d, QStringLiteral("noleft.ini")); });
        dialogs_->ImportProfile();
        EXPECT_TRUE(LastQuestion().contains("gives no button Left Click"))
            << LastQuestion().toStdString();
        EXPECT_EQ(Driver().Settings().buttonFunction[0], yes ? 2 : before.buttonFunction[0]);
    }

    const fs::path wild = home_ / "wild.ini";
    test::WriteBytes(wild, "[Config7]\r\nK0=1\r\nLED_STATUS=-2\r\nDPI_SET_EN0=1\r\n");
    QString said;
    WhenShown<QFileDialog>([&](QFileDialog& d) {
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            said = BoxText(box);
            box.accept();
        });
        TypeAndAccept(d, QStringLiteral("wild.ini"));
    });
    dialogs_->ImportProfile();
    EXPECT_EQ(said.toStdString(),
              wild.string() + ": values out of range were brought into range: LED_STATUS 254 -> 3");
    EXPECT_EQ(Driver().Settings().ledStatus, 3);
}

}  // namespace
}  // namespace trq::app
