// The program's boxes on the off-screen platform: what the user reads on them and that
// they wear the skin's dark colours rather than the desktop's light default.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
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
    int brightestText = 0;  // of the message's own label
};

int Brightness(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)});
}

// Looks at the next modal box once it is painted, then answers it with `answer`.
void LookThenAnswer(Seen& seen, const QString& answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen.caption = box->windowTitle();
        const QImage shot = box->grab().toImage();
        seen.background = shot.pixel(2, 2);
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const QImage text = label->grab().toImage();
            for (int y = 0; y < text.height(); ++y)
                for (int x = 0; x < text.width(); ++x)
                    seen.brightestText = std::max(seen.brightestText, Brightness(text.pixel(x, y)));
        }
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
        EXPECT_GT(told.brightestText, 200);  // light text on the dark ground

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
