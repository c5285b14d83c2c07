// A start-up that reads the skin from the per-user cache paints what one that decodes it
// paints, whatever state the cache is in.

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CTRQ_GMouseDlg.h"
#include "app/DriverEvents.h"
#include "app/SkinPreload.h"
#include "app/WindowSession.h"
#include "skin/PictureCache.h"
#include "tests/app/SkinnedHome.h"
#include "tests/support/TempDir.h"

namespace trq::app {
namespace {

namespace fs = std::filesystem;

// Collects every message into one string, each followed by "; ", so a failed OnInitDialog can
// print all that the start-up reported.
class QuietNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override { messages += std::string(text) + "; "; }
    std::string messages;
};

class CachedStartTest : public ::testing::Test {
  protected:
    // Each test gets a fresh skinned home and an empty cache folder, so the first start-up that is
    // given the cache finds nothing in it.
    void SetUp() override {
        home_ = dir_.path() / "home";
        MakeSkinnedHome(home_);
        fs::create_directories(cache_);
    }

    // The first paint of a whole start-up, as the program makes it: the skin prepared
    // beside the start-up, with `cache`.
    QImage FirstPaint(const skin::PictureCache& cache) {
        AppOptions options;
        options.session.home = home_;
        options.session.transport.virtualMouse = true;
        QuietNotifier notifier;
        DriverEvents events;
        std::string error;
        std::unique_ptr<session::DriverSession> session =
            OpenWindowSession(options, notifier, events, error);
        EXPECT_TRUE(session) << error;
        // A session that failed to open yields a null image, which the caller's isNull assertion
        // turns into a stop.
        if (!session) return {};
        QImage shown;
        {
            CTRQ_GMouseDlg window(*session, events, notifier);
            SkinPreload preload(QString::fromStdString((home_ / "skins").string()),
                                skin::Page::Main, base::Language::English, cache);
            EXPECT_TRUE(window.OnInitDialog(preload)) << notifier.messages;
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            // One pixel format for every grab, so images from separate start-ups compare pixel by
            // pixel with operator==.
            shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The window's shape is kept beside the picture so the test can also check that the
            // shape does not change.
            mask_ = window.mask();
            window.ExitDriver();
        }
        return shown;
    }

    std::vector<fs::path> Entries() const {
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(cache_))
            entries.push_back(e.path());
        return entries;
    }

    test::TempDir dir_;
    fs::path home_;
    // Initialised from dir_, which is declared above it; this initialiser depends on that member
    // order.
    fs::path cache_ = dir_.path() / "cache";
    QRegion mask_;
};

TEST_F(CachedStartTest, EveryStateOfTheCachePaintsTheSameWindow) {
    const QImage uncached = FirstPaint(skin::PictureCache());
    ASSERT_FALSE(uncached.isNull());
    const QRegion shape = mask_;
    ASSERT_FALSE(shape.isEmpty());

    struct Case {
        const char* what;
        std::function<void()> before;
    };
    // The cases run in order on one cache folder. Each case's `before` acts on what the earlier
    // start-ups left, so "truncated" and "emptied" work on the entries that the first cached start
    // wrote.
    const Case cases[] = {
        {"an empty cache", [] {}},
        {"the entries the first start wrote", [this] { ASSERT_GE(Entries().size(), 3u); }},
        {"every entry truncated",
         [this] {
             // Each entry loses its last byte; for example, a 100-byte entry is left with 99
             // bytes.
             for (const fs::path& e : Entries())
                 fs::resize_file(e, fs::file_size(e) - 1);
         }},
        {"every entry emptied",
         [this] {
             for (const fs::path& e : Entries())
                 fs::resize_file(e, 0);
         }},
    };
    for (const Case& c : cases) {
        c.before();
        // A new cache on the same folder for each case, compared against the picture painted with
        // no cache.
        EXPECT_EQ(FirstPaint(skin::PictureCache(cache_)), uncached) << c.what;
        EXPECT_EQ(mask_, shape) << c.what;
    }
}

}  // namespace
}  // namespace trq::app
