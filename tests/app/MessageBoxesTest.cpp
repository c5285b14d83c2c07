// The program's boxes on the off-screen platform: what the user reads on them and that
// they wear the skin's dark colours rather than the desktop's light default.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/MessageBoxNotifier.h"
#include "app/MessageBoxes.h"

namespace trq::app {
namespace {

struct Seen {
    QString caption;
    QString buttons;
    QRgb background = 0;
    QRgb buttonFace = 0;
};

// Looks at the next modal box once it is painted, then answers it with `answer`.
void LookThenAnswer(Seen& seen, const QString& answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen.caption = box->windowTitle();
        const QImage shot = box->grab().toImage();
        seen.background = shot.pixel(2, 2);
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons += button->text() + "|";
            const QImage face = button->grab().toImage();
            seen.buttonFace = face.pixel(face.width() / 2, 3);
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == answer) button->click();
        }
    });
}

int Brightness(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)});
}

TEST(MessageBoxesTest, BoxesSpeakTheLanguageInTheSkinsColours) {
    struct Case {
        base::Language language;
        QString ok;
        QString yes;
        QString no;
    };
    for (const Case& c : {Case{base::Language::English, "OK", "Yes", "No"},
                          Case{base::Language::Chinese, "确定", "是", "否"}}) {
        SCOPED_TRACE(c.ok.toStdString());
        MessageBoxNotifier notifier;
        notifier.SetLanguage([&c] { return c.language; });
        Seen told;
        LookThenAnswer(told, c.ok);
        notifier.ShowMessage("something happened");
        EXPECT_EQ(told.caption, QStringLiteral("TRQ_GMouse"));
        EXPECT_EQ(told.buttons, c.ok + "|");
        EXPECT_LT(Brightness(told.background), 48);
        EXPECT_LT(Brightness(told.buttonFace), 64);

        for (const bool yes : {true, false}) {
            Seen asked;
            LookThenAnswer(asked, yes ? c.yes : c.no);
            EXPECT_EQ(AskYesNo(nullptr, QStringLiteral("replace it?"), c.language), yes);
            EXPECT_TRUE(asked.buttons.contains(c.yes) && asked.buttons.contains(c.no))
                << asked.buttons.toStdString();
            EXPECT_LT(Brightness(asked.background), 48);
        }
    }
}

}  // namespace
}  // namespace trq::app
