/*
 * Checks that AfterFirstPaint runs its callback only after the widget's first paint, and only
 * once. It also checks that the callback never runs for a widget destroyed before the event loop
 * reached it. PaintLog appends "paint" to a shared log on each paint, and the callbacks append
 * "then" to the same log, so the order can be read back.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/AfterFirstPaint.h"

namespace trq::app {
namespace {

class PaintLog final : public QWidget {
  public:
    explicit PaintLog(std::vector<std::string>& log) : log_(log) { resize(40, 30); }

  protected:
    void paintEvent(QPaintEvent*) override { log_.push_back("paint"); }

  private:
    std::vector<std::string>& log_;
};

TEST(AfterFirstPaint, RunsOnceAfterTheFirstPaintAndNeverForAWindowGoneFirst) {
    std::vector<std::string> log;
    {
        PaintLog window(log);
        AfterFirstPaint(window, [&log] { log.push_back("then"); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(log.empty()) << "nothing before the window is shown";
        window.show();
        // Waits up to five seconds for the paint and the callback, since showing a window paints
        // asynchronously.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 2; }, 5000));
        EXPECT_EQ(log[0], "paint");
        EXPECT_EQ(log[1], "then");
        // A forced repaint after the first must not run the callback again.
        window.repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(log.begin(), log.end(), "then"), 1);
    }

    log.clear();
    auto gone = std::make_unique<PaintLog>(log);
    AfterFirstPaint(*gone, [&log] { log.push_back("then"); });
    gone->show();
    // The paint has happened, but the callback is still queued when the widget is destroyed.
    gone->repaint();  // painted, the run still waits for the event loop
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(log.begin(), log.end(), "then"), 0);
}

}  // namespace
}  // namespace trq::app
