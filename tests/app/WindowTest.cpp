// The real window on the off-screen platform, with the virtual mouse, the shipped data files
// and the built skin in a scratch folder: start-up, what the pixels show, what clicks do.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/CTRQ_GMouseDlg.h"
#include "app/DriverEvents.h"
#include "app/MacroPageAdapter.h"
#include "app/MessageBoxes.h"
#include "app/TrayIcon.h"
#include "app/WindowCommands.h"
#include "app/WindowSession.h"
#include "base/Messages.h"
#include "device/VirtualMouse.h"
#include "session/ExitCodes.h"
#include "settings/SettingsFile.h"
#include "skin/SkinIndexMap.h"
#include "skin/ui/CTrqMenu.h"
#include "skin/ui/SkinPictures.h"
#include "tests/app/SkinnedHome.h"
#include "tests/support/CraftedPictures.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

namespace fs = std::filesystem;
namespace mi = skin::mainitem;

// Keeps each message in order instead of showing it, and calls onMessage at once, so a test can
// look at the window while the message would be up.
class RecordingNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override {
        messages.emplace_back(text);
        if (onMessage) onMessage();
    }
    std::vector<std::string> messages;
    std::function<void()> onMessage;  // what a test looks at while a message is up
};

// Polls done every 10 ms while Qt handles events, so notices from other threads are delivered;
// after ms (3 s by default) it returns false, which the callers check.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(10);
    }
    return true;
}

// Lets the queued change notices and the update requests they post run.
void Settle() {
    // Several rounds, since each round's notices may post the updates the next round delivers.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Counts and passes on: returning false never swallows the paint.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The largest of the three channel differences, alpha ignored; (200,10,10) against (190,30,5)
// gives 20. The tests take 8 or less as the same picture and over 40 as clearly different.
int Distance(QRgb a, QRgb b) {
    return std::max(
        {qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
}

// A home folder like the installed one: the shipped data files and the built skin.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = dir_ / "home";
        MakeSkinnedHome(home_);
    }

    void TearDown() override {
        // The window is made from *session_, so it goes first.
        window_.reset();
        session_.reset();
    }

    // Makes the session and the window; Start() then runs the start-up.
    void Make(WindowHooks hooks = {}) {
        // Every window of these tests runs on the virtual mouse in the scratch home.
        AppOptions options;
        options.session.home = home_;
        options.session.transport.virtualMouse = true;
        std::string error;
        session_ = OpenWindowSession(options, notifier_, events_, error);
        ASSERT_TRUE(session_) << error;
        // When set, hooksFor_ replaces the given hooks; it runs only now because it needs the
        // session's driver.
        if (hooksFor_) hooks = hooksFor_(session_->Driver());
        window_ = std::make_unique<CTRQ_GMouseDlg>(*session_, events_, notifier_, std::move(hooks));
        // Links are recorded in opened_ instead of opened.
        window_->SetUrlOpener([this](const QUrl& url) { opened_.push_back(url.toString()); });
    }

    void Start(WindowHooks hooks = {}) {
        Make(std::move(hooks));
        // A failing start-up prints every message it gave.
        ASSERT_TRUE(window_->OnInitDialog()) << Messages();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    std::string Messages() const {
        std::string all;
        for (const std::string& m : notifier_.messages)
            all += m + "; ";
        return all;
    }

    // Dereferenced without a check; Make always asks for the virtual mouse.
    device::VirtualMouse& Mouse() { return *session_->Virtual(); }
    // 14 after the start-up; each Apply adds 14 more.
    std::size_t Reports() { return Mouse().FeatureReports().size(); }

    // Integer centre: x 10, width 5 gives 12.
    QPoint Centre(const skin::SkinRect& r) const { return {r.x + r.width / 2, r.y + r.height / 2}; }
    QPoint MainCentre(int item) const { return Centre(window_->Layouts().main.areas[item]); }
    QPoint ColorCentre(int item) const { return Centre(window_->Layouts().color.areas[item]); }
    QPoint AdvancedCentre(int item) const {
        return Centre(window_->Layouts().advanced.areas[item]);
    }

    // A point of the window on no item of any layout.
    QPoint Nowhere() const {
        // Scans a 3-pixel grid from (2,2) and returns the first point that no main, advanced or
        // colour item hits and that lies inside the window's shape; if there is none the test
        // fails and (0,0) comes back.
        const skin::SkinLayouts& l = window_->Layouts();
        for (int y = 2; y < window_->height(); y += 3) {
            for (int x = 2; x < window_->width(); x += 3) {
                const skin::SkinPoint p{x, y};
                if (skin::HitTestLayout(p, l.main, 123) == skin::kNoItem &&
                    skin::HitTestLayout(p, l.advanced, 51) == skin::kNoItem &&
                    skin::HitTestLayout(p, l.color, 12) == skin::kNoItem &&
                    window_->WindowRegion().contains(QPoint(x, y))) {
                    return {x, y};
                }
            }
        }
        ADD_FAILURE() << "no free point";
        return {};
    }

    void MoveTo(QPoint p) { QTest::mouseMove(window_.get(), p); }
    // Moves first so hover is where a real pointer would have left it; press and release are at
    // the same point because the release acts where it happens.
    void Click(QPoint p) {
        MoveTo(p);
        QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
    }
    void ClickMain(int item) { Click(MainCentre(item)); }

    // A whole paint of the current state, unlike what partial repaints left on the screen.
    QImage Grab() { return window_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage Picture(const char* name) {
        // Loaded from the skins folder the window uses.
        return skinui::LoadSkinImage(QString::fromStdString((home_ / "skins").string()), name);
    }

    // A pixel of `area` near its edges (away from a centred text) where pictures `a` and `b`
    // clearly differ, so a grabbed pixel tells which of them was drawn there.
    QPoint TellingPixel(const skin::SkinRect& area, const QImage& a, const QImage& b) {
        // Rows 1 to 4 of the area (fewer if it is shorter), inside its one-pixel border, first
        // pixel where the pictures differ by over 40; since matches are then taken at 8 or less, a
        // grabbed pixel there can match at most one of them.
        for (int dy = 1; dy < std::min(area.height, 5); ++dy) {
            for (int x = area.x + 1; x < area.x + area.width - 1; ++x) {
                const QPoint p(x, area.y + dy);
                if (Distance(a.pixel(p), b.pixel(p)) > 40) return p;
            }
        }
        ADD_FAILURE() << "the pictures look alike at " << area.x << "," << area.y;
        return {};
    }

    settings::DeviceSettings FileProfile(int profile) {
        // Read in English from config.ini; a failed load fails the test and returns the
        // default-constructed settings.
        settings::DeviceSettings s;
        EXPECT_TRUE(
            settings::LoadProfile(home_ / "config.ini", profile, false, base::Language::English, s)
                .ok());
        return s;
    }

    // The scratch folder that holds home_.
    test::TempDir dir_;
    fs::path home_;
    RecordingNotifier notifier_;
    DriverEvents events_;
    std::unique_ptr<session::DriverSession> session_;
    std::unique_ptr<CTRQ_GMouseDlg> window_;
    // What the window asked to open, in order.
    std::vector<QString> opened_;
    // Makes the window's hooks once the core exists (they may need it).
    std::function<WindowHooks(driver::MouseDriver&)> hooksFor_;
};

TEST_F(WindowTest, StartUpAppliesTheProfileAndShapesTheWindowFromTheMask) {
    Start();
    EXPECT_TRUE(notifier_.messages.empty()) << Messages();
    // The window title the start-up sets.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("ZQ-K770 GAMING MOUSE"));
    const QImage mask = Picture("main_mask.jpg");
    // The window is exactly the mask picture's size.
    EXPECT_EQ(window_->size(), mask.size());
    EXPECT_FALSE(window_->WindowRegion().contains(QPoint(0, 0)));  // the cut-away corner
    EXPECT_TRUE(window_->WindowRegion().contains(MainCentre(mi::kApply)));
    // The start-up's apply: 14 feature reports.
    EXPECT_EQ(Reports(), 14u);
    // The start-up leaves profile 1 current in the settings file.
    EXPECT_EQ(settings::ReadCurrentProfile(home_ / "config.ini"), 1);
    // English, as the shipped settings say.
    ASSERT_NE(window_->Tray().Menu(), nullptr);
    const auto actions = window_->Tray().Menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*actions[0]), (skin::MenuEntry{"Show Window", 32801}));
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*actions[1]), (skin::MenuEntry{"Exit Driver", 32800}));
}

// The start-up's reports go out at once; its settings file update waits for the window's
// first paint, and a window that ends first, or starts hidden, still writes it.
TEST_F(WindowTest, TheStartUpsFileUpdateWaitsForTheFirstPaintAndIsNeverLost) {
    const fs::path config = home_ / "config.ini";
    struct Case {
        const char* what;
        std::function<void()> then;
    };
    const Case cases[] = {
        {"the first paint", [this] { window_->show(); }},
        {"an exit before it", [this] { window_->ExitDriver(); }},
        {"a start hidden to the tray",
         [this] {
             window_->HideToTray();
             window_->SaveStartUpFile();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The applied copy unlike the current profile, so the apply's update shows.
        settings::DeviceSettings stale = FileProfile(1);
        // Moves fireTime while keeping it under 300: 295 becomes 2.
        stale.fireTime = (stale.fireTime + 7) % 300;
        // Profile 6 now differs from profile 1, so the start-up's file update has something to
        // write.
        ASSERT_TRUE(settings::SaveProfile(config, 6, stale).ok());
        const std::string before = test::ReadBytes(config);
        Make();
        ASSERT_TRUE(window_->OnInitDialog()) << Messages();
        EXPECT_EQ(Reports(), 14u);
        // After the start-up only the reports are out; the file is unchanged byte for byte until
        // the case's step.
        EXPECT_EQ(test::ReadBytes(config), before);
        c.then();
        // Each way on, the first paint, an exit or a hidden start with SaveStartUpFile, must end
        // with profile 6 equal to profile 1.
        EXPECT_TRUE(WaitFor([&] { return FileProfile(6) == FileProfile(1); }));
        EXPECT_TRUE(notifier_.messages.empty()) << Messages();
        // Window before session, as in TearDown, so the next case starts with neither.
        window_.reset();
        session_.reset();
    }
}

TEST_F(WindowTest, WithoutTheMouseItSaysSoInTheLanguageAndEndsWithoutWritingAnything) {
    struct Case {
        base::Language language;
        std::string message;
    };
    for (const Case& c : {Case{base::Language::English, "Please plug-in【ZQ-K770】USB Mouse"},
                          Case{base::Language::Chinese, "请插入【ZQ-K770】USB鼠标"}}) {
        // Written before Make, so the start-up reads this language.
        ASSERT_TRUE(settings::WriteLanguage(home_ / "config.ini", c.language).ok());
        const std::string before = test::ReadBytes(home_ / "config.ini");
        notifier_.messages.clear();
        Make();
        // Unplugged after the session opens but before the start-up looks for the mouse.
        Mouse().Unplug();
        EXPECT_FALSE(window_->OnInitDialog());
        ASSERT_EQ(notifier_.messages.size(), 1u);
        const std::string& told = notifier_.messages[0];
        // Only the first line is held to the exact text; what follows it is only checked for
        // "udev".
        EXPECT_EQ(told.substr(0, told.find('\n')), c.message) << "the first line as it always was";
        EXPECT_NE(told.find("udev"), std::string::npos) << "the usual cause, and its fix";
        EXPECT_TRUE(window_->Ended());
        // Nothing was written, not even the start-up's file update.
        EXPECT_EQ(test::ReadBytes(home_ / "config.ini"), before);
        window_.reset();
        session_.reset();
    }
}

TEST_F(WindowTest, AMissingLayoutFileIsNamedAndEndsTheProgramBeforeTheMouseIsUsed) {
    // Removed before Make, so the start-up is the first to look for it.
    fs::remove(home_ / "skins" / "INI_EN" / "skin_color_en.ini");
    const std::string before = test::ReadBytes(home_ / "config.ini");
    Make();
    EXPECT_FALSE(window_->OnInitDialog());
    ASSERT_EQ(notifier_.messages.size(), 1u);
    // The message begins with this text whatever the language setting.
    EXPECT_EQ(notifier_.messages[0].rfind("找不到配置文件", 0), 0u);
    EXPECT_NE(notifier_.messages[0].find("skin_color_en.ini"), std::string::npos);
    EXPECT_TRUE(window_->Ended());
    EXPECT_EQ(test::ReadBytes(home_ / "config.ini"), before);
    // No report is a button map; with no reports at all the loop checks nothing and passes.
    for (const auto& report : Mouse().FeatureReports()) {
        EXPECT_NE(report[1], 0x10) << "a button map was sent";
    }
}

TEST_F(WindowTest, AMissingSkinFileIsToldBeforeAndInsteadOfAMissingMacroFile) {
    struct Case {
        const char* what;
        fs::path missing;      // besides the macro file
        const char* toldName;  // what the one message names
    };
    const Case cases[] = {
        {"layout file", "skins/INI_EN/skin_color_en.ini", "skin_color_en.ini"},
        {"mask picture", "skins/main_mask.jpg", "main_mask.jpg"},
    };
    for (const Case& c : cases) {
        // Each case has one skin file and the macro file missing.
        fs::remove(home_ / c.missing);
        fs::remove(home_ / "Macro_EN.dat");
        Make();
        EXPECT_FALSE(window_->OnInitDialog()) << c.what;
        // Exactly one message: the skin file's. The macro file is never told.
        ASSERT_EQ(notifier_.messages.size(), 1u) << c.what << ": " << Messages();
        EXPECT_EQ(notifier_.messages[0].rfind("找不到配置文件", 0), 0u) << c.what;
        EXPECT_NE(notifier_.messages[0].find(c.toldName), std::string::npos) << c.what;
        // Stopped, unlike a missing macro file alone, after which the start goes on.
        EXPECT_EQ(window_->StartUpResult().end, driver::StartUpEnd::Stopped) << c.what;
        EXPECT_TRUE(window_->Ended()) << c.what;
        // Rebuilds the fixture by hand: the window and session go, and the home is made again in
        // full for the next case.
        TearDown();
        notifier_.messages.clear();
        fs::remove_all(home_);
        SetUp();
    }
}

TEST_F(WindowTest, UnreadableSettingsAreNamedAndEndTheProgramWithTheToolsCode) {
    fs::remove(home_ / "config.ini");
    // A folder where the settings file should be: it cannot be read as one.
    fs::create_directory(home_ / "config.ini");
    Make();
    EXPECT_FALSE(window_->OnInitDialog());
    ASSERT_EQ(notifier_.messages.size(), 1u) << Messages();
    EXPECT_NE(notifier_.messages[0].find("config.ini"), std::string::npos) << Messages();
    EXPECT_TRUE(window_->Ended());
    // The start-up result maps to kExitUsage.
    EXPECT_EQ(session::ExitCodeOf(window_->StartUpResult()), session::kExitUsage);
    for (const auto& report : Mouse().FeatureReports()) {
        EXPECT_NE(report[1], 0x10) << "a button map was sent";
    }
}

TEST_F(WindowTest, AMissingMacroFileIsToldOnceTheSkinIsUpAndTheStartGoesOn) {
    fs::remove(home_ / "Macro_EN.dat");
    Make();
    std::vector<bool> skinUp;
    // Records, when each message is given, whether the main texts are loaded and the window has
    // its shape.
    notifier_.onMessage = [&] {
        skinUp.push_back(!window_->Layouts().main.texts[mi::kTabMain].empty() &&
                         !window_->WindowRegion().isEmpty());
    };
    ASSERT_TRUE(window_->OnInitDialog());
    // One message, naming the English macro file at its full path.
    EXPECT_EQ(notifier_.messages, std::vector<std::string>{base::FileNotFoundMessage(
                                      base::Language::English, home_ / "Macro_EN.dat")});
    // Exactly one message, and the skin was up when it was given.
    EXPECT_EQ(skinUp, std::vector<bool>{true});
    EXPECT_TRUE(window_->StartUpResult().Complete());
    // The start-up's apply went out in spite of the message.
    EXPECT_EQ(Reports(), 14u);
}

TEST_F(WindowTest, TheLanguageSwitchLoadsTheLayoutsBeforeTheMacros) {
    Start();
    // Both Chinese files go after the start-up, so only the switch meets them.
    fs::remove(home_ / "Macro_CN.dat");
    fs::remove(home_ / "skins" / "INI_CN" / "skin_main.ini");
    ClickMain(mi::kChinese);
    // One message, the layout file's: the layouts are loaded and fail before the macro file is
    // looked for.
    ASSERT_EQ(notifier_.messages.size(), 1u) << Messages();
    EXPECT_NE(notifier_.messages[0].find("skin_main.ini"), std::string::npos) << Messages();
    EXPECT_TRUE(window_->Ended());
    // The new language is already in the settings file when the layouts fail.
    EXPECT_EQ(settings::ReadLanguage(home_ / "config.ini"), base::Language::Chinese)
        << "VER_SEL is written first";
}

// A mask that cannot be used ends the start-up as a missing one does, naming the file and
// why, before anything reaches the mouse; it neither hangs nor allocates what it claims.
TEST_F(WindowTest, AHostileMaskIsNamedAndEndsTheProgramBeforeTheMouseIsUsed) {
    const fs::path mask = home_ / "skins" / "main_mask.jpg";
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(mask.c_str(), 0600), 0); }, "named pipe"},
        {"a header claiming 65000 x 65000",
         [&] {
             QFile file(QString::fromStdString(mask.string()));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // A JPEG whose header claims 65000 x 65000; the message must name that size.
             file.write(test::JpegClaimingSize({65000, 65000}));
         },
         "65000 x 65000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round, since mkfifo fails on an existing path.
        fs::remove(mask);
        c.plant();
        notifier_.messages.clear();
        Make();
        EXPECT_FALSE(window_->OnInitDialog());
        ASSERT_EQ(notifier_.messages.size(), 1u) << Messages();
        EXPECT_NE(notifier_.messages[0].find(mask.string()), std::string::npos) << Messages();
        // The message gives the reason as well as the path.
        EXPECT_NE(notifier_.messages[0].find(c.reason), std::string::npos) << Messages();
        EXPECT_TRUE(window_->Ended());
        // Nothing for the button map reached the mouse before the start-up ended.
        for (const auto& report : Mouse().FeatureReports()) {
            EXPECT_NE(report[1], 0x10) << "a button map was sent";
        }
        window_.reset();
        session_.reset();
    }
}

// A page picture that cannot be used is told of once, after the paint that needed it; its
// parts stay grey and the window keeps working.
TEST_F(WindowTest, AHostilePagePictureIsToldOnceAndTheWindowKeepsRunning) {
    const fs::path pipe = home_ / "skins" / "advanced_over.jpg";
    fs::remove(pipe);
    // advanced_over.jpg becomes a FIFO and advanced_down.jpg a 10 x 10 picture, two ways a page
    // picture cannot be used.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const QImage small = QImage(10, 10, QImage::Format_RGB32);
    ASSERT_TRUE(small.save(QString::fromStdString((home_ / "skins" / "advanced_down.jpg").string()),
                           "JPG"));
    Start();
    ClickMain(mi::kTabAdvanced);
    // Page pictures are needed only now, so the start-up gave no message for them.
    ASSERT_EQ(window_->CurrentPage(), skin::Page::Advanced);
    (void)Grab();
    // A grab paints the advanced page, which needs both pictures; two messages are then awaited.
    ASSERT_TRUE(WaitFor([this] { return notifier_.messages.size() >= 2; })) << Messages();
    QTest::qWait(50);
    // The extra 50 ms lets a third message arrive if one would.
    ASSERT_EQ(notifier_.messages.size(), 2u) << Messages();
    EXPECT_NE(Messages().find("advanced_over.jpg: not a regular file (a named pipe)"),
              std::string::npos)
        << Messages();
    EXPECT_NE(Messages().find("advanced_down.jpg: the picture is 10 x 10 pixels"),
              std::string::npos)
        << Messages();

    // Back and forth: the pictures are decoded again, the messages are not repeated.
    ClickMain(mi::kTabMain);
    (void)Grab();
    ClickMain(mi::kTabAdvanced);
    (void)Grab();
    QTest::qWait(50);
    // Decoded again on the way back, yet still two messages in all.
    EXPECT_EQ(notifier_.messages.size(), 2u) << Messages();
    // The window goes on running.
    EXPECT_FALSE(window_->Ended());
    ClickMain(mi::kTabMain);
    EXPECT_EQ(window_->CurrentPage(), skin::Page::Main);
}

TEST_F(WindowTest, PixelsShowHoverPressAndTheShownTab) {
    Start();
    const QImage normal = Picture("main_normal.jpg");
    const QImage over = Picture("main_over.jpg");
    const QImage down = Picture("main_down.jpg");
    const skin::SkinRect apply = window_->Layouts().main.areas[mi::kApply];
    // A pixel of Apply where the hovered and pressed pictures differ clearly, so each grab below
    // tells which was drawn.
    const QPoint p = TellingPixel(apply, over, down);

    // The pointer on no item: Apply draws from the normal picture.
    MoveTo(Nowhere());
    EXPECT_LE(Distance(Grab().pixel(p), normal.pixel(p)), 8);
    MoveTo(MainCentre(mi::kApply));
    EXPECT_LE(Distance(Grab().pixel(p), over.pixel(p)), 8);
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, MainCentre(mi::kApply));
    // Held between press and release, and drawn pressed meanwhile.
    EXPECT_TRUE(window_->LeftButtonHeld());
    EXPECT_LE(Distance(Grab().pixel(p), down.pixel(p)), 8);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, MainCentre(mi::kApply));
    EXPECT_FALSE(window_->LeftButtonHeld());
    // After the release the pointer is still on Apply, so it draws hovered.
    EXPECT_LE(Distance(Grab().pixel(p), over.pixel(p)), 8);

    // The shown page's tab and the current profile look pressed while the pointer is away.
    MoveTo(Nowhere());
    const QImage shot = Grab();
    // After the start-up: the main tab shown, profile 1 current and English chosen.
    for (const int item : {mi::kTabMain, mi::Profile(1), mi::kEnglish}) {
        const QPoint q = TellingPixel(window_->Layouts().main.areas[item], normal, down);
        EXPECT_LE(Distance(shot.pixel(q), down.pixel(q)), 8) << "item " << item;
    }
    const QPoint other =
        TellingPixel(window_->Layouts().main.areas[mi::kTabAdvanced], normal, down);
    // The advanced tab, not shown, draws normal.
    EXPECT_LE(Distance(shot.pixel(other), normal.pixel(other)), 8);
}

TEST_F(WindowTest, PixelsShowTheDpiBarsAndTheTexts) {
    Start();
    MoveTo(Nowhere());
    // The settings the window draws from.
    const settings::DeviceSettings s = session_->Driver().Settings();
    const QImage shot = Grab();
    for (int level = 0; level < 4; ++level) {
        const QColor colour(skin::kDpiBarColors[level].r, skin::kDpiBarColors[level].g,
                            skin::kDpiBarColors[level].b);
        for (int segment = 0; segment < 12; ++segment) {
            const skin::SkinRect bar = window_->Layouts().main.areas[mi::DpiBar(level, segment)];
            const QPoint inside(bar.x + bar.width / 2, bar.y + bar.height / 2);
            // Segments 0 to dpiSet[level] are filled: a setting of 5 fills six of the 12.
            const bool filled = segment <= s.dpiSet[static_cast<std::size_t>(level)];
            // Inside the bar the colour must match exactly when filled and differ when not.
            EXPECT_EQ(shot.pixel(inside) == colour.rgb(), filled)
                << "level " << level << " segment " << segment;
        }
    }

    // The Apply button's text is drawn white over the picture, which has none of it.
    const QImage normal = Picture("main_normal.jpg");
    const skin::SkinRect apply = window_->Layouts().main.areas[mi::kApply];
    // Counts near-white pixels (each channel over 200) within the Apply area.
    const auto whiteIn = [&apply](const QImage& image) {
        int count = 0;
        for (int y = apply.y; y < apply.y + apply.height; ++y) {
            for (int x = apply.x; x < apply.x + apply.width; ++x) {
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200 &&
                    qBlue(image.pixel(x, y)) > 200) {
                    ++count;
                }
            }
        }
        return count;
    };
    // At least 10 more near-white pixels than the picture has alone.
    EXPECT_GT(whiteIn(shot), whiteIn(normal) + 10);

    // A hovered button slot writes its function's name in red.
    MoveTo(MainCentre(mi::Slot(0)));
    const QImage hovered = Grab();
    const skin::SkinRect slot = window_->Layouts().main.areas[mi::Slot(0)];
    // Counts clearly red pixels in the hovered slot.
    int red = 0;
    for (int y = slot.y; y < slot.y + slot.height; ++y) {
        for (int x = slot.x; x < slot.x + slot.width; ++x) {
            const QRgb c = hovered.pixel(x, y);
            if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) ++red;
        }
    }
    EXPECT_GT(red, 10);
}

// What the window shows after its partial repaints is what a whole paint of the same state
// draws, pixel for pixel, through hover, press, edits, pages and languages.
TEST_F(WindowTest, PartialRepaintsShowWhatAWholePaintDraws) {
    Start();
    namespace ai = skin::advanceditem;
    // Reads what the screen shows after partial repaints, to set against Grab's whole paint.
    const auto onScreen = [this] {
        // Let every asked-for repaint reach the window's backing store.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return window_->screen()
            ->grabWindow(window_->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Centre of an advanced-page item.
    const auto advancedCentre = [this](int item) {
        return Centre(window_->Layouts().advanced.areas[item]);
    };
    // Leaves the button held, so the step after it can release it.
    const auto press = [this](QPoint p) {
        MoveTo(p);
        QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
    };
    const auto release = [this](QPoint p) {
        QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, p);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // (The first move onto no item leaves item 0 drawn hovered: the hover it starts with
    // is no change of the hover last acted on.)
    const Step steps[] = {
        {"main, apply hovered", [&] { MoveTo(MainCentre(mi::kApply)); }},
        {"main, nowhere", [&] { MoveTo(Nowhere()); }},
        {"main, apply held", [&] { press(MainCentre(mi::kApply)); }},
        {"main, apply released", [&] { release(MainCentre(mi::kApply)); }},
        {"main, slot 0 hovered", [&] { MoveTo(MainCentre(mi::Slot(0))); }},
        {"main, slot 3 hovered", [&] { MoveTo(MainCentre(mi::Slot(3))); }},
        {"main, DPI bar clicked", [&] { ClickMain(mi::DpiBar(1, 7)); }},
        {"main, DPI level chosen", [&] { ClickMain(mi::DpiSelector(2)); }},
        {"main, wheel option", [&] { ClickMain(mi::kWheelStatus1); }},
        {"main, profile 2 picked", [&] { ClickMain(mi::Profile(2)); }},
        {"main, advanced tab hovered", [&] { MoveTo(MainCentre(mi::kTabAdvanced)); }},
        {"english", [&] { ClickMain(mi::kEnglish); }},
        {"english, slot 1 hovered", [&] { MoveTo(MainCentre(mi::Slot(1))); }},
        {"english, nowhere", [&] { MoveTo(Nowhere()); }},
        {"advanced", [&] { ClickMain(mi::kTabAdvanced); }},
        {"advanced, speed hovered", [&] { MoveTo(advancedCentre(ai::kFirstPointerSpeed + 4)); }},
        {"advanced, speed clicked", [&] { Click(advancedCentre(ai::kFirstPointerSpeed + 4)); }},
        {"advanced, fire track held", [&] { press(advancedCentre(ai::kFireTrack)); }},
        {"advanced, fire track released", [&] { release(advancedCentre(ai::kFireTrack)); }},
        {"advanced, fire time up", [&] { Click(advancedCentre(ai::kFireUp)); }},
        {"advanced, loop while held", [&] { Click(advancedCentre(ai::kLoopWhileHeld)); }},
        {"color", [&] { ClickMain(mi::kTabColor); }},
        {"color, LED mode", [&] { Click(ColorCentre(skin::coloritem::kFirstLedMode + 1)); }},
        {"color, apply", [&] { ClickMain(mi::kApply); }},
        {"chinese, color", [&] { ClickMain(mi::kChinese); }},
        {"chinese, main", [&] { ClickMain(mi::kTabMain); }},
        {"chinese, slot 2 held", [&] { press(MainCentre(mi::Slot(2))); }},
        {"chinese, slot 2 released", [&] { release(MainCentre(mi::Slot(2))); }},
        {"chinese, nowhere", [&] { MoveTo(Nowhere()); }},
    };
    // Each step acts, then what is on screen must equal a whole paint of the same state.
    for (const Step& step : steps) {
        step.act();
        const QImage shown = onScreen();
        const QImage whole = Grab();
        ASSERT_EQ(shown.size(), whole.size()) << step.name;
        int differing = 0;
        QPoint first;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                // differing++ == 0 is true only for the first difference, so first keeps where
                // they begin.
                if (shown.pixel(x, y) != whole.pixel(x, y) && differing++ == 0) first = {x, y};
            }
        }
        EXPECT_EQ(differing, 0) << step.name << ": first at " << first.x() << "," << first.y();
    }
}

TEST_F(WindowTest, PickingAProfileSendsNothingUntilApply) {
    Start();
    ClickMain(mi::Profile(2));
    // Picking a profile makes it current and loads it into memory.
    EXPECT_EQ(session_->Driver().CurrentProfile(), 2);
    EXPECT_EQ(session_->Driver().Settings(), FileProfile(2));
    // Picking sends nothing and leaves profile 1 current in the file.
    EXPECT_EQ(Reports(), 14u);
    EXPECT_EQ(settings::ReadCurrentProfile(home_ / "config.ini"), 1);

    // The release acts where it happens: a press on Apply released elsewhere applies nothing.
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, MainCentre(mi::kApply));
    MoveTo(Nowhere());
    // Pressed on Apply, released on no item: nothing applies.
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, Nowhere());
    EXPECT_EQ(Reports(), 14u);
    // ... and a press elsewhere (the profiles' caption, which does nothing) released on Apply
    // applies.
    MoveTo(MainCentre(1));
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, MainCentre(1));
    MoveTo(MainCentre(mi::kApply));
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, MainCentre(mi::kApply));
    // 28 = the start-up's 14 + this apply's 14.
    EXPECT_EQ(Reports(), 28u);
    // Applying makes profile 2 current in the file and copies it to the applied profile.
    EXPECT_EQ(settings::ReadCurrentProfile(home_ / "config.ini"), 2);
    EXPECT_EQ(FileProfile(settings::kAppliedProfile), FileProfile(2));
}

TEST_F(WindowTest, EditsStayInMemoryUntilSave) {
    Start();
    ClickMain(mi::DpiBar(0, 5));
    ClickMain(mi::DpiSelector(2));
    ClickMain(mi::kWheelStatus1);
    // Three clicks edit bar, level and wheel in memory only.
    settings::DeviceSettings edited = session_->Driver().Settings();
    EXPECT_EQ(edited.dpiSet[0], 5);
    EXPECT_EQ(edited.dpiLevel, 2);
    EXPECT_EQ(edited.wheelStatus, 1);
    // The file still holds the profile as it was before the edits.
    EXPECT_NE(FileProfile(1), edited);
    ClickMain(mi::kSave);
    EXPECT_EQ(FileProfile(1), edited);
    EXPECT_EQ(Reports(), 14u);  // saving sends nothing
}

// Cancel shows what the mouse runs: the applied profile, with the level the mouse switched
// to itself, whatever was edited or picked since.
TEST_F(WindowTest, HidingWithCancelDropsEditsButKeepsTheMouseDpiLevel) {
    Start();
    ClickMain(mi::DpiSelector(2));
    ClickMain(mi::kApply);
    Mouse().Press(6);  // K6: the mouse steps its level down to 1
    Mouse().Release(6);
    // The mouse's switch reaches the settings through another thread, so the test waits for it.
    ASSERT_TRUE(WaitFor([this] { return session_->Driver().Settings().dpiLevel == 1; }));
    // What Cancel must show: the applied profile with level 1.
    settings::DeviceSettings expected = FileProfile(settings::kAppliedProfile);
    expected.dpiLevel = 1;
    const settings::DeviceSettings profile2 = FileProfile(2);

    // Edits and a pick made after the switch, all of which the hide must drop.
    ClickMain(mi::DpiBar(1, 0));
    ClickMain(mi::DpiSelector(3));
    ClickMain(mi::Profile(2));
    ClickMain(mi::DpiBar(0, 0));
    ClickMain(mi::kHide);
    // The hide returns to profile 1, the one on the mouse.
    EXPECT_EQ(session_->Driver().CurrentProfile(), 1);
    EXPECT_EQ(session_->Driver().Settings(), expected);
    // The mouse's own level reached the applied copy in the file.
    EXPECT_EQ(FileProfile(settings::kAppliedProfile).dpiLevel, 1);
    // No tray on this platform: the window is minimised rather than lost.
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_TRUE(window_->isVisible());
    // The hover is cleared on hiding.
    EXPECT_EQ(window_->Hover().mainHover, skin::kNoItem);
    ClickMain(mi::kSave);
    // Saving after the hide writes the mouse's state into profile 1 and leaves profile 2 as it
    // was.
    EXPECT_EQ(FileProfile(1), expected);
    EXPECT_EQ(FileProfile(2), profile2) << "nothing of profile 1 written over profile 2";
}

// Records what the strip's Import and Export asked for; an export says it was done.
class RecordingProfileFiles final : public ProfileFileHooks {
  public:
    explicit RecordingProfileFiles(std::vector<std::string>& asked) : asked_(asked) {}
    void ImportProfile() override { asked_.push_back("import"); }
    void ExportProfile() override {
        asked_.push_back("export");
        // Tells the done export only if the window has given a teller.
        if (tellDone_) tellDone_({skin::DoneAction::ProfileExported, 0, "fps.ini"});
    }
    void SetDoneTeller(DoneTeller tell) override { tellDone_ = std::move(tell); }

  private:
    std::vector<std::string>& asked_;
    DoneTeller tellDone_;
};

// The strip's Save, Import and Export are drawn and lit on every page, so they act on every
// page: nobody believes a profile saved that was not.
TEST_F(WindowTest, SaveImportAndExportActOnEveryPage) {
    std::vector<std::string> asked;
    WindowHooks hooks;
    // Replaces the window's profile file hooks, so nothing opens a dialog.
    hooks.profileFiles = std::make_unique<RecordingProfileFiles>(asked);
    Start(std::move(hooks));
    ClickMain(mi::kTabColor);
    Click(ColorCentre(2));  // LED mode 2
    ClickMain(mi::kSave);
    // Saving from the colour page writes the LED mode to profile 1.
    EXPECT_EQ(FileProfile(1).ledStatus, 2);
    ClickMain(mi::kTabAdvanced);
    Click(AdvancedCentre(skin::advanceditem::PointerSpeed(7)));
    ClickMain(mi::kSave);
    // Saving from the advanced page writes the pointer speed.
    EXPECT_EQ(FileProfile(1).dpiSpeed, 7);
    ClickMain(mi::kImportProfile);
    ClickMain(mi::kExportProfile);
    ClickMain(mi::kTabColor);
    ClickMain(mi::kExportProfile);
    // Import and both exports reached the hooks, in click order.
    EXPECT_EQ(asked, (std::vector<std::string>{"import", "export", "export"}));
    // The note is the last export's.
    EXPECT_EQ(window_->Note(), (skin::StatusNote{skin::DoneAction::ProfileExported, 0, "fps.ini"}));
}

// The macro page's Save and Export say on the status line that they were done; an export
// that fails says nothing there (its message box tells why).
TEST_F(WindowTest, TheMacroPageSaysItsSaveAndExportWereDone) {
    // Empty means the chooser returns no path; set later, the lambda below reads it by reference.
    std::optional<fs::path> exportTo;
    // Set through hooksFor_ because the macro page needs the driver, which exists only once the
    // session does.
    hooksFor_ = [this, &exportTo](driver::MouseDriver& driver) {
        MacroFileChooser files;
        files.saveFile = [&exportTo](QWidget*, const fs::path&) { return exportTo; };
        WindowHooks hooks;
        hooks.macroPage = std::make_unique<MacroPageAdapter>(driver, notifier_, files);
        return hooks;
    };
    Start();
    namespace ai = skin::advanceditem;
    ClickMain(mi::kTabAdvanced);
    Click(AdvancedCentre(ai::kSaveMacro));
    EXPECT_EQ(window_->Note(), (skin::StatusNote{skin::DoneAction::MacroSaved, 0, {}}));
    exportTo = home_ / "mine.dat";
    Click(AdvancedCentre(ai::kExportMacros));
    EXPECT_EQ(window_->Note(), (skin::StatusNote{skin::DoneAction::MacrosExported, 0, "mine.dat"}));
    EXPECT_TRUE(fs::exists(home_ / "mine.dat"));

    // A 1 ms note time lets the note end quickly, so the failed export is seen to leave None.
    window_->SetNoteTime(std::chrono::milliseconds(1));
    ASSERT_TRUE(WaitFor([this] { return window_->Note().action == skin::DoneAction::None; }));
    exportTo = home_ / "no such folder" / "mine.dat";
    Click(AdvancedCentre(ai::kExportMacros));
    // A failed export sets no note; only the message is told.
    EXPECT_EQ(window_->Note().action, skin::DoneAction::None);
    EXPECT_FALSE(notifier_.messages.empty());
}

// The status line's text as the next paint draws it: the one text under the strip.
std::string StatusLineText(const CTRQ_GMouseDlg& window) {
    // Returns the first text the current paint plan draws in the status line area; none gives "",
    // which the test reads as an empty status line.
    const skin::SkinRect line = skin::StatusLineArea(window.Layouts().main);
    for (const skin::PaintOp& op : window.CurrentPlan().ops) {
        const auto* text = std::get_if<skin::TextOp>(&op);
        if (text != nullptr && text->area == line) return text->text;
    }
    return {};
}

// The shown profile's edits not saved, and the profile on the mouse when another is shown,
// are marked before the user switches or leaves; Save and Apply say they were done, for a
// moment, in the interface language.
TEST_F(WindowTest, MarksShowUnsavedEditsAndTheProfileOnTheMouseAndNotesSayWhatWasDone) {
    Start();
    const auto markAt = [this](int item) {
        const skin::SkinRect a = window_->Layouts().main.areas[item];
        // 7 pixels in from the area's top-right corner.
        return QPoint(a.x + a.width - 7, a.y + 7);  // the middle of its corner mark
    };
    const auto looksLike = [this](QPoint p, skin::SkinColor c) {
        return Distance(Grab().pixel(p), qRgb(c.r, c.g, c.b)) < 40;
    };
    // Settles first so the plan and pixels show the start-up's state.
    Settle();
    EXPECT_EQ(StatusLineText(*window_), "");
    EXPECT_TRUE(looksLike(markAt(mi::Profile(1)), skin::kAppliedMarkColor));
    EXPECT_FALSE(looksLike(markAt(mi::kSave), skin::kUnsavedMarkColor));

    ClickMain(mi::DpiBar(0, 5));
    Settle();
    // An edit marks the profile as not saved on the status line and with the Save mark.
    EXPECT_EQ(StatusLineText(*window_), "Profile 1: changes not saved");
    EXPECT_TRUE(looksLike(markAt(mi::kSave), skin::kUnsavedMarkColor));

    ClickMain(mi::kSave);
    // Save's note takes the line at once.
    EXPECT_EQ(StatusLineText(*window_), "Profile 1 saved");
    EXPECT_FALSE(looksLike(markAt(mi::kSave), skin::kUnsavedMarkColor));

    ClickMain(mi::Profile(3));
    ClickMain(mi::kChinese);
    Settle();
    // With the note ended, the line names the profile on the mouse in Chinese while profile 3 is
    // shown.
    window_->SetNoteTime(std::chrono::milliseconds(1));
    EXPECT_TRUE(WaitFor([this] { return window_->Note().action == skin::DoneAction::None; }));
    EXPECT_EQ(StatusLineText(*window_), "鼠标使用配置 1");
    EXPECT_TRUE(looksLike(markAt(mi::Profile(1)), skin::kAppliedMarkColor));
    EXPECT_FALSE(looksLike(markAt(mi::Profile(3)), skin::kAppliedMarkColor));

    // Back to the usual note time, so Apply's note is still up when read.
    window_->SetNoteTime(std::chrono::milliseconds(skin::kStatusNoteMs));
    ClickMain(mi::kApply);
    EXPECT_EQ(StatusLineText(*window_), "配置 3 已应用到鼠标");
    Settle();
    // After the apply the applied mark moves from profile 1 to profile 3.
    EXPECT_TRUE(looksLike(markAt(mi::Profile(3)), skin::kAppliedMarkColor));
    EXPECT_FALSE(looksLike(markAt(mi::Profile(1)), skin::kAppliedMarkColor));
}

TEST_F(WindowTest, TabsChangePagesAndTheLedPreviewRunsOnlyOnTheColorPage) {
    Start();
    ClickMain(mi::kTabAdvanced);
    EXPECT_EQ(window_->CurrentPage(), skin::Page::Advanced);
    // The preview runs only on the colour page.
    EXPECT_FALSE(window_->PreviewRunning());
    ClickMain(mi::kTabColor);
    EXPECT_EQ(window_->CurrentPage(), skin::Page::Color);
    EXPECT_TRUE(window_->PreviewRunning());
    ClickMain(mi::kTabMain);
    EXPECT_EQ(window_->CurrentPage(), skin::Page::Main);
    EXPECT_FALSE(window_->PreviewRunning());

    ClickMain(mi::kTabColor);
    EXPECT_TRUE(window_->PreviewRunning());
    window_->showMinimized();
    // Minimised, it stops; shown again, it restarts. Both through events, so the test waits.
    EXPECT_TRUE(WaitFor([this] { return !window_->PreviewRunning(); }));
    window_->ShowWindowCommand();
    EXPECT_TRUE(WaitFor([this] { return window_->PreviewRunning(); }));

    // An LED mode click is an edit in memory.
    Click(ColorCentre(skin::coloritem::kFirstLedMode + 2));
    // The click is an edit in memory.
    EXPECT_EQ(session_->Driver().Settings().ledStatus, 2);
}

TEST_F(WindowTest, AdvancedPageEditsSpeedsFireTimeAndLoopWhileHeld) {
    namespace ai = skin::advanceditem;
    Start();
    ClickMain(mi::kTabAdvanced);
    // Clicks an advanced item, dx pixels from its centre.
    const auto clickAdvanced = [this](int item, int dx = 0) {
        const skin::SkinRect r = window_->Layouts().advanced.areas[item];
        Click(QPoint(r.x + r.width / 2 + dx, r.y + r.height / 2));
    };
    clickAdvanced(ai::PointerSpeed(7));
    clickAdvanced(ai::WheelSpeed(0));
    const skin::SkinRect track = window_->Layouts().advanced.areas[ai::kFireTrack];
    // Centre minus half plus a quarter: a quarter of the way along the track.
    clickAdvanced(ai::kFireTrack, -track.width / 2 + track.width / 4);  // a quarter in
    settings::DeviceSettings s = session_->Driver().Settings();
    EXPECT_EQ(s.dpiSpeed, 7);
    EXPECT_EQ(s.wheelSpeed, 0);
    // The position gives fireTime = (width/4)*300/width; a 200-pixel track gives 50*300/200 = 75.
    EXPECT_EQ(s.fireTime, (track.width / 4) * 300 / track.width);
    const int fire = s.fireTime;
    clickAdvanced(ai::kFireUp);
    EXPECT_EQ(session_->Driver().Settings().fireTime, fire + 1);
    clickAdvanced(ai::kFireDown);
    clickAdvanced(ai::kFireDown);
    // Up once then down twice: one below where the click left it.
    EXPECT_EQ(session_->Driver().Settings().fireTime, fire - 1);

    // Looping while held and a repeat count never both hold for the selected macro.
    macros::UserMacroTable table = session_->Driver().UserMacros();
    ASSERT_GT(table.macroCount, 0);
    // The selected macro set to repeat, with looping while held off.
    table.records[static_cast<std::size_t>(table.currentMacro)].repeatMode = 1;
    session_->Driver().SetUserMacros(table);
    session_->Driver().EditSettings([](settings::DeviceSettings& d) { d.macroMode2 = 0; });
    clickAdvanced(ai::kLoopWhileHeld);
    // Turning looping on clears the selected macro's repeat mode.
    EXPECT_EQ(session_->Driver().Settings().macroMode2, 1);
    const auto after = session_->Driver().UserMacros();
    EXPECT_EQ(after.records[static_cast<std::size_t>(after.currentMacro)].repeatMode, 0);
    clickAdvanced(ai::kLoopWhileHeld);
    EXPECT_EQ(session_->Driver().Settings().macroMode2, 0);
    // None of the edits reached the mouse.
    EXPECT_EQ(Reports(), 14u);  // all in memory
}

TEST_F(WindowTest, LanguageSwitchReloadsLayoutsAndMenusAndKeepsTheSettings) {
    Start();
    ClickMain(mi::DpiBar(2, 1));
    const settings::DeviceSettings edited = session_->Driver().Settings();
    const std::string englishTab = window_->Layouts().main.texts[mi::kTabMain];

    ClickMain(mi::kChinese);
    // The switch changes the driver's language and the file's.
    EXPECT_EQ(session_->Driver().Language(), base::Language::Chinese);
    EXPECT_EQ(settings::ReadLanguage(home_ / "config.ini"), base::Language::Chinese);
    EXPECT_NE(window_->Layouts().main.texts[mi::kTabMain], englishTab);
    // The edit made before the switch is kept.
    EXPECT_EQ(session_->Driver().Settings(), edited);
    const auto actions = window_->Tray().Menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*actions[0]), (skin::MenuEntry{"显示窗口   ", 32837}));
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*actions[1]), (skin::MenuEntry{"关闭驱动", 32838}));
    // Chinese texts are painted with the Chinese font.
    EXPECT_EQ(window_->CurrentPlan().font, skin::SkinFont::Chinese);

    ClickMain(mi::kEnglish);
    EXPECT_EQ(settings::ReadLanguage(home_ / "config.ini"), base::Language::English);
    EXPECT_EQ(window_->Layouts().main.texts[mi::kTabMain], englishTab);
    // Switching both ways gave no message.
    EXPECT_TRUE(notifier_.messages.empty()) << Messages();
}

TEST_F(WindowTest, EscapeEnterAndCloseNeverEndTheProgram) {
    Start();
    // No key hides, minimises or ends the window.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(window_.get(), key);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_FALSE(window_->isMinimized());
    }
    window_->close();
    EXPECT_FALSE(window_->Ended());
    // Close does not end the program: with no tray here it minimises.
    EXPECT_TRUE(window_->isMinimized());  // no tray here: minimised instead of hidden
    // The show commands of both languages show the window again.
    window_->HandleCommand(kShowWindowChinese);
    EXPECT_FALSE(window_->isMinimized());
    window_->HandleCommand(kMinimiseCommand);
    EXPECT_TRUE(window_->isMinimized());
    window_->HandleCommand(kShowWindowEnglish);
    EXPECT_FALSE(window_->isMinimized());
    // None of this reached the mouse.
    EXPECT_EQ(Reports(), 14u);
}

TEST_F(WindowTest, TheWindowMenuOpensTheAboutBoxInTheLanguage) {
    Start();
    struct Case {
        base::Language language;
        QString title;
        QString version;
        QString ok;
    };
    for (const Case& c :
         {Case{base::Language::English, "About TRQ_GMouse", "TRQ_GMouse Version 1.0", "OK"},
          Case{base::Language::Chinese, "关于 TRQ_GMouse", "TRQ_GMouse 版本 1.0", "确定"}}) {
        // The box uses the language switched to here.
        window_->SwitchLanguage(c.language);
        QString title;
        QString texts;
        // Queued at 0 ms, it runs inside the box's modal loop, because HandleCommand does not
        // return while the box is open; it records the box and closes it. With no modal widget,
        // title stays empty and the check fails.
        QTimer::singleShot(0, [&title, &texts] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr) return;
            title = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                texts += label->text() + "\n";
            for (const QPushButton* button : box->findChildren<QPushButton*>())
                texts += button->text() + "\n";
            box->close();
        });
        window_->HandleCommand(kAboutCommand);
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(texts.contains(c.version)) << texts.toStdString();
        // "\n" after OK, so a button's text must be exactly it.
        EXPECT_TRUE(texts.contains(c.ok + "\n")) << texts.toStdString();
    }
}

TEST_F(WindowTest, ExitDriverFromTheWindowMenuEndsTheProgramWithoutATray) {
    Start();
    // Without a tray, the window menu is the only way to end the program from the window.
    ASSERT_FALSE(TrayIcon::TrayAvailable());  // off-screen: no tray to end it from
    QSignalSpy ended(window_.get(), &CTRQ_GMouseDlg::ended);
    // A right-click on no item opens the window menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, Nowhere(), window_->mapToGlobal(Nowhere()));
    QApplication::sendEvent(window_.get(), &click);
    skinui::CTrqMenu* menu = nullptr;
    // The visible skinned menu among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<skinui::CTrqMenu*>(widget); m != nullptr && m->isVisible())
            menu = m;
    }
    ASSERT_NE(menu, nullptr);
    QAction* exit = nullptr;
    // Found by its English entry, the language the home starts in.
    for (QAction* action : menu->actions()) {
        if (skinui::CTrqMenu::EntryOf(*action) == skin::MenuEntry{"Exit Driver", 32800})
            exit = action;
    }
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    // The trigger ends the program through events, so the test waits.
    EXPECT_TRUE(WaitFor([&ended] { return ended.count() == 1; }));
    EXPECT_EQ(Mouse().FeatureReports().back(),
              (std::vector<std::uint8_t>{7, 0x20, 0, 0, 0, 0, 0, 0}));
}

TEST_F(WindowTest, ExitDriverFromTheTrayMenuClosesTheMouseAndRestoresThePointerSpeed) {
    // Ids of both languages must end the program the same way; each round starts a new window.
    for (const int command : {kExitDriverEnglish, kExitDriverChinese}) {
        Start();
        QSignalSpy ended(window_.get(), &CTRQ_GMouseDlg::ended);
        window_->HandleCommand(command);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(window_->Ended());
        EXPECT_FALSE(window_->isVisible());
        EXPECT_FALSE(window_->Tray().Shown());
        const auto reports = Mouse().FeatureReports();
        ASSERT_FALSE(reports.empty());
        // The last report is the close command.
        EXPECT_EQ(reports.back(), (std::vector<std::uint8_t>{7, 0x20, 0, 0, 0, 0, 0, 0}));
        auto& desktop = dynamic_cast<settings::RecordingDesktopSettings&>(session_->Desktop());
        // The last pointer speed set through the desktop settings is 10.
        EXPECT_EQ(desktop.pointerSets().back(), 10);
        // Once only.
        window_->HandleCommand(command);
        EXPECT_EQ(ended.count(), 1);
        window_.reset();
        session_.reset();
    }
}

TEST_F(WindowTest, UnpluggingTheMouseEndsTheProgramFromItsOwnThread) {
    Start();
    QSignalSpy ended(window_.get(), &CTRQ_GMouseDlg::ended);
    Mouse().Unplug();
    // The unplug is seen on the mouse's thread; the end reaches the window thread later, so the
    // test waits.
    EXPECT_TRUE(WaitFor([&ended] { return ended.count() == 1; }));
    EXPECT_FALSE(window_->Tray().Shown());
    auto& desktop = dynamic_cast<settings::RecordingDesktopSettings&>(session_->Desktop());
    EXPECT_EQ(desktop.pointerSets().back(), 10);
}

TEST_F(WindowTest, AMouseDpiSwitchReachesThePaintThroughTheWindowThread) {
    Start();
    // K6 (hardware button 6) steps the DPI level down; go to level 2 first.
    ClickMain(mi::DpiSelector(2));
    ClickMain(mi::kApply);
    // Level 2 first, so the mouse's step down has somewhere to go.
    ASSERT_EQ(session_->Driver().Settings().dpiLevel, 2);
    Mouse().Press(6);
    Mouse().Release(6);
    EXPECT_TRUE(WaitFor([this] { return session_->Driver().Settings().dpiLevel == 1; }));
    // True when the plan copies the pressed picture onto that level's selector.
    const auto drawsSelector = [this](int level) {
        const skin::SkinRect area = window_->Layouts().main.areas[mi::DpiSelector(level)];
        for (const skin::PaintOp& op : window_->CurrentPlan().ops) {
            const auto* copy = std::get_if<skin::CopyOp>(&op);
            if (copy && copy->from == skin::Picture::Down && copy->area == area) return true;
        }
        return false;
    };
    EXPECT_TRUE(drawsSelector(1));
    // The plan shows the mouse's level 1, not the 2 that was applied.
    EXPECT_FALSE(drawsSelector(2));
}

// A save of the mouse's own switch that fails reaches the user through the window thread.
TEST_F(WindowTest, AFailedSaveOfTheMouseSwitchIsShown) {
    Start();
    ClickMain(mi::DpiSelector(2));
    ClickMain(mi::kApply);
    const fs::path config = home_ / "config.ini";
    // Write permission removed from everyone, so the save after the mouse's switch fails.
    fs::permissions(config,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Mouse().Press(6);  // K6: DPI down
    Mouse().Release(6);
    EXPECT_TRUE(WaitFor([this] { return !notifier_.messages.empty(); }));
    // Exactly one message: the file and why.
    EXPECT_EQ(notifier_.messages,
              std::vector<std::string>{"cannot write " + config.string() + ": file is read-only"});
}

// Reset takes every profile and user macro with no undo: it asks first, in the interface
// language, naming what goes; No changes nothing.
TEST_F(WindowTest, ResetAsksFirstAndOnlyYesRebuildsTheProfilesAndApplies) {
    Start();
    ClickMain(mi::DpiBar(0, 11));
    const settings::DeviceSettings edited = session_->Driver().Settings();
    const std::string config = test::ReadBytes(home_ / "config.ini");
    const std::string macros = test::ReadBytes(home_ / "Macro_EN.dat");
    const int macroCount = session_->Driver().UserMacros().macroCount;

    // The next question is answered No.
    AnswerNextQuestion(false);
    ClickMain(mi::kReset);
    EXPECT_TRUE(LastQuestion().contains("all five profiles")) << LastQuestion().toStdString();
    EXPECT_TRUE(LastQuestion().contains("every macro")) << LastQuestion().toStdString();
    // No leaves the settings, macros, files and mouse as they were.
    EXPECT_EQ(session_->Driver().Settings(), edited);
    EXPECT_EQ(session_->Driver().UserMacros().macroCount, macroCount);
    EXPECT_EQ(test::ReadBytes(home_ / "config.ini"), config);
    EXPECT_EQ(test::ReadBytes(home_ / "Macro_EN.dat"), macros);
    EXPECT_EQ(Reports(), 14u);

    // Reset builds its defaults with the macroMode2 of the edited settings.
    const int macroMode2 = edited.macroMode2;
    AnswerNextQuestion(true);
    ClickMain(mi::kReset);
    EXPECT_EQ(session_->Driver().Settings(), settings::DefaultSettings(macroMode2));
    EXPECT_EQ(FileProfile(1), settings::DefaultSettings(macroMode2));
    // Yes resets the files and applies: 14 reports more.
    EXPECT_EQ(Reports(), 28u);

    ClickMain(mi::kChinese);
    AnswerNextQuestion(false);
    ClickMain(mi::kReset);
    EXPECT_TRUE(LastQuestion().contains(QString::fromUtf8("全部五个配置")))
        << LastQuestion().toStdString();
    // No in Chinese changes nothing either.
    EXPECT_EQ(Reports(), 28u);
}

TEST_F(WindowTest, TheWebLinkOpensTheGuideShippedWithTheProgram) {
    Start();
    const fs::path guide = home_ / "guide" / "README.html";
    ClickMain(mi::kWebLink);
    // With no guide, nothing is opened and the message names the path looked for.
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(notifier_.messages,
              std::vector<std::string>{"The user guide is not there: " + guide.string()});

    fs::create_directory(home_ / "guide");
    test::WriteBytes(guide, "<html></html>");
    ClickMain(mi::kWebLink);
    // Once the file exists, the click opens it as a local file URL.
    EXPECT_EQ(opened_, std::vector<QString>{
                           QUrl::fromLocalFile(QString::fromStdString(guide.string())).toString()});
}

TEST_F(WindowTest, AnEditPaintsOnceThroughTheCoresNoticeAndNeverInsideTheClick) {
    Start();
    // Pending paints are done before counting starts.
    Settle();
    PaintCounter counter;
    window_->installEventFilter(&counter);
    ClickMain(mi::DpiBar(1, 5));
    ASSERT_EQ(session_->Driver().Settings().dpiSet[1], 5);
    // The click changes the setting, yet the window has not painted yet.
    EXPECT_EQ(counter.paints, 0) << "the click painted by itself";
    Settle();
    // One paint, once the notice is handled.
    EXPECT_EQ(counter.paints, 1);

    // A change of the core made elsewhere (the mouse's DPI switch, another thread) repaints
    // the same way.
    counter.paints = 0;
    // An edit made straight on the driver, as the mouse's switch makes one.
    session_->Driver().EditSettings([](settings::DeviceSettings& d) { d.dpiSet[1] = 7; });
    Settle();
    EXPECT_EQ(counter.paints, 1);
    const skin::SkinRect bar = window_->Layouts().main.areas[mi::DpiBar(1, 7)];
    // Segment 7 of level 1 now reads magenta, 2 pixels below its top.
    const QColor magenta = QColor::fromRgb(Grab().pixel(bar.x + bar.width / 2, bar.y + 2));
    EXPECT_GT(magenta.red(), 200);
    EXPECT_GT(magenta.blue(), 200);
    EXPECT_LT(magenta.green(), 60);
}

TEST_F(WindowTest, AShowRequestBringsAWindowLeftOffTheScreenBackOntoItsWorkArea) {
    Start();
    const QRect work = window_->screen()->availableGeometry();
    // The window must fit the work area for the check to hold.
    ASSERT_LE(window_->height(), work.height());
    // One spot far below and right of the work area, one far above and left.
    for (const QPoint away :
         {QPoint(work.right() + 300, work.bottom() + 200), QPoint(-700, -500)}) {
        window_->move(away);
        window_->HandleCommand(kShowWindowEnglish);
        // The whole frame is brought back inside the work area.
        EXPECT_TRUE(work.contains(window_->frameGeometry())) << away.x() << "," << away.y();
    }
}

TEST_F(WindowTest, TheTrayMenuStaysTheSameMenuAcrossLanguageSwitchesAndKeepsWorking) {
    Start();
    // Kept to compare after the switches.
    skinui::CTrqMenu* const menu = window_->Tray().Menu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    ClickMain(mi::kChinese);
    ClickMain(mi::kEnglish);
    ClickMain(mi::kChinese);
    EXPECT_EQ(window_->Tray().Menu(), menu);
    // The switches change the entries' texts in place, not the menu or its actions.
    EXPECT_EQ(menu->actions(), actions);
    EXPECT_EQ(skinui::CTrqMenu::EntryOf(*actions[0]), (skin::MenuEntry{"显示窗口   ", 32837}));

    // A host holding the entries it fetched at start-up still reaches the window.
    window_->HideToTray();
    ASSERT_TRUE(window_->isMinimized());  // no tray here
    // The actions taken before the switches still show the window and end the program.
    actions[0]->trigger();
    EXPECT_FALSE(window_->isMinimized());
    EXPECT_TRUE(window_->isVisible());
    actions[1]->trigger();
    EXPECT_TRUE(window_->Ended());
}

TEST_F(WindowTest, AQuickClickOnNoItemAsksForNoMoveAndADragAsksOnceAtItsFirstMotion) {
    Start();
    int asked = 0;
    // Counts the requests to move the window; true says the window manager moves it.
    window_->SetSystemMove([&asked] {
        ++asked;
        return true;  // the window manager moves it
    });
    const QPoint from = Nowhere();
    const QPoint before = window_->pos();
    MoveTo(from);
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, from);
    // A press and release on no item asks nothing.
    EXPECT_EQ(asked, 0);
    // Moving the pointer afterwards, with no button held, moves nothing either.
    QTest::mouseMove(window_.get(), from + QPoint(40, 30));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(window_->pos(), before);

    MoveTo(from);
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, from);
    // The first motion with the button held asks once; later motions do not ask again.
    QTest::mouseMove(window_.get(), from + QPoint(5, 3));
    EXPECT_EQ(asked, 1);
    QTest::mouseMove(window_.get(), from + QPoint(9, 6));
    EXPECT_EQ(asked, 1);
    // The window stays where it was: the window manager's to move.
    EXPECT_EQ(window_->pos(), before);  // the window manager's to move
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(9, 6));
    MoveTo(from + QPoint(9, 6));  // where a real pointer would be now
}

// With no SetSystemMove, the window follows the drag by itself: a 30,20 drag moves it 30,20.
TEST_F(WindowTest, APressOnNoItemMovesTheWindow) {
    Start();
    const QPoint before = window_->pos();
    const QPoint from = Nowhere();
    MoveTo(from);
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window_.get(), from + QPoint(30, 20));
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 20));
    EXPECT_EQ(window_->pos(), before + QPoint(30, 20));
}

}  // namespace
}  // namespace trq::app
