/*
 * Tests the inline editor of CEditableListBox: how an edit opens, how each way of ending it keeps
 * or discards the typed text, and which itemEdited and editDone signals it sends. The fixture puts
 * the list and a QLineEdit in a shown, active window and records every signal as a string in
 * events. Other tests check that changing the lines under an open edit drops it silently. They
 * also check that scrolling ends the edit, and that a key release or a missing selection opens or
 * ends nothing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "skin/ui/CEditHelper.h"
#include "skin/ui/CEditableListBox.h"

namespace trq::skinui {
namespace {

// A shown, active window with the list (three lines, the middle one selected) and another
// control to take the focus.
class EditableListTest : public ::testing::Test {
  public:
    // The window is shown, made active and its events are processed, so focus changes in the tests
    // really take effect. The list starts focused with row 1 current.
    EditableListTest() {
        auto* layout = new QVBoxLayout(&window);
        list = new CEditableListBox(&window);
        other = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(other);
        list->addItems({"[↓]A", "    120ms", "[↑]A"});
        list->setCurrentRow(1);
        window.resize(200, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        list->setFocus();
        QCoreApplication::processEvents();
        // The signals are connected last, so events only collects signals caused by the test
        // bodies.
        connect();
    }

    // itemEdited carries the row and its text before the edit. For row 1 that gives "edited 1
    // 120ms", with the four leading spaces of the old line kept.
    void connect() {
        QObject::connect(
            list, &CEditableListBox::itemEdited, [this](int index, const QString& old) {
                events.push_back("edited " + std::to_string(index) + " " + old.toStdString());
            });
        QObject::connect(list, &CEditableListBox::editDone, [this] { events.push_back("done"); });
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }

    // Selecting all first makes the typed text replace the whole line instead of being inserted
    // into it.
    void Type(const QString& text) {
        list->Editor()->selectAll();
        QTest::keyClicks(list->Editor(), text);
    }

    std::vector<std::string> events;
    QWidget window;
    CEditableListBox* list = nullptr;
    QLineEdit* other = nullptr;
};

// A plain letter, an Insert release and a right-click on the line all leave the list closed. Only
// the Ctrl+A event, whose text is character 1, opens the editor.
TEST_F(EditableListTest, OnlyCharacterOneArmsAndOpeningConsumesIt) {
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_FALSE(list->Editing());
    QTest::keyRelease(list, Qt::Key_Insert);
    EXPECT_FALSE(list->Editing());
    const QPoint onLine = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onLine);
    EXPECT_FALSE(list->Editing());

    // Ctrl+A typed into the list is character 1, as the X server's keyboard gives it.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    QCoreApplication::sendEvent(list, &ctrlA);
    // Opening edits the current row, selects its whole text, gives the editor the focus and places
    // it over that line.
    ASSERT_TRUE(list->Editing());
    EXPECT_EQ(list->EditIndex(), 1);
    EXPECT_EQ(list->Editor()->text(), "    120ms");
    EXPECT_EQ(list->Editor()->selectedText(), "    120ms");
    EXPECT_TRUE(list->Editor()->hasFocus());
    EXPECT_TRUE(list->Editor()->geometry().contains(onLine));

    QTest::keyClick(list->Editor(), Qt::Key_Escape);
    EXPECT_FALSE(list->Editing());
    QTest::keyRelease(list, Qt::Key_Insert);
    // After Escape, a later Insert release does not reopen the editor, while RequestEdit still
    // opens it directly.
    EXPECT_FALSE(list->Editing()) << "the arming was used by the first opening";

    list->RequestEdit();
    EXPECT_TRUE(list->Editing());
}

TEST_F(EditableListTest, EachWayOfEndingKeepsOrDiscardsTheTypedText) {
    struct Case {
        const char* how;
        std::function<void(EditableListTest&)> end;
        bool kept;
    };
    // kept tells whether the way of ending should write "250ms" into row 1 or leave the old text.
    const Case cases[] = {
        {"Enter", [](EditableListTest& t) { QTest::keyClick(t.list->Editor(), Qt::Key_Return); },
         true},
        {"Escape", [](EditableListTest& t) { QTest::keyClick(t.list->Editor(), Qt::Key_Escape); },
         false},
        {"focus elsewhere", [](EditableListTest& t) { t.other->setFocus(); }, true},
        {"resize", [](EditableListTest& t) { t.list->setFixedHeight(60); }, true},
        {"owner ends it", [](EditableListTest& t) { t.list->EndEdit(true); }, true},
    };
    // Each case restores the lines, the current row, the focus and the recorded events, so one
    // ending cannot affect the next.
    for (const Case& c : cases) {
        list->clear();
        list->addItems({"[↓]A", "    120ms", "[↑]A"});
        list->setCurrentRow(1);
        list->setFocus();
        events.clear();
        list->RequestEdit();
        ASSERT_TRUE(list->Editing()) << c.how;
        Type("250ms");
        c.end(*this);
        // Lets queued focus and resize events reach the list before the result is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(list->Editing()) << c.how;
        if (c.kept) {
            EXPECT_EQ(Lines(), (std::vector<std::string>{"[↓]A", "250ms", "[↑]A"})) << c.how;
            // A kept change reports the edit, with the old text, before the edit is reported done,
            // and row 1 stays current.
            EXPECT_EQ(events, (std::vector<std::string>{"edited 1     120ms", "done"})) << c.how;
            EXPECT_EQ(list->currentRow(), 1) << c.how;
        } else {
            EXPECT_EQ(Lines(), (std::vector<std::string>{"[↓]A", "    120ms", "[↑]A"})) << c.how;
            // A discarded edit changes no line and only reports done.
            EXPECT_EQ(events, std::vector<std::string>{"done"}) << c.how;
        }
        // Undoes the fixed height that the resize case set through both its minimum and maximum.
        list->setMinimumHeight(0);
        list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// The owner shows other lines while the editor is open (another macro, a new list): the
// typed text belongs to none of them. The edit ends unkept and untold, and an Enter after it
// changes nothing.
TEST_F(EditableListTest, OtherLinesDropAnOpenEditUntold) {
    struct Case {
        const char* how;
        std::function<void(EditableListTest&)> change;
    };
    const Case cases[] = {
        {"cleared and filled again",
         [](EditableListTest& t) {
             t.list->clear();
             t.list->addItems({"[↓]B", "    30ms", "[↑]B"});
             t.list->setCurrentRow(1);
         }},
        {"a line taken", [](EditableListTest& t) { delete t.list->takeItem(0); }},
        {"a line added", [](EditableListTest& t) { t.list->insertItem(0, "[↓]C"); }},
        {"the owner discards it", [](EditableListTest& t) { t.list->DiscardEdit(); }},
    };
    for (const Case& c : cases) {
        list->clear();
        list->addItems({"[↓]A", "    120ms", "[↑]A"});
        list->setCurrentRow(1);
        list->setFocus();
        list->RequestEdit();
        ASSERT_TRUE(list->Editing()) << c.how;
        Type("555");
        // Cleared after typing, so only signals sent by the change itself are counted.
        events.clear();
        c.change(*this);
        EXPECT_FALSE(list->Editing()) << c.how;
        const std::vector<std::string> shown = Lines();
        // Enter goes to the editor if it is somehow still open, otherwise to the list. In either
        // case the lines shown after the change must stay as they are.
        QTest::keyClick(list->Editing() ? static_cast<QWidget*>(list->Editor()) : list,
                        Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(Lines(), shown) << c.how;
        // None of these changes may emit itemEdited or editDone.
        EXPECT_TRUE(events.empty()) << c.how;
    }
}

TEST_F(EditableListTest, ScrollingKeepsTheText) {
    for (int i = 0; i < 40; ++i)
        list->addItem(QString::number(i));
    // 43 lines in a 60-pixel list give the scroll bar a range. Processing events lets the layout
    // apply the height before editing starts.
    list->setFixedHeight(60);
    QCoreApplication::processEvents();
    list->setCurrentRow(1);
    list->RequestEdit();
    ASSERT_TRUE(list->Editing());
    Type("9ms");
    // Moving the scroll bar ends the edit, keeps the typed text in row 1 and emits editDone as its
    // last signal.
    list->verticalScrollBar()->setValue(5);
    EXPECT_FALSE(list->Editing());
    EXPECT_EQ(list->item(1)->text(), "9ms");
    EXPECT_EQ(events.back(), "done");
}

// Enter on text that was not changed emits editDone but not itemEdited, and leaves the lines and
// the current row as they were.
TEST_F(EditableListTest, KeepingAnUnchangedTextOnlySaysDone) {
    list->RequestEdit();
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[↓]A", "    120ms", "[↑]A"}));
}

TEST_F(EditableListTest, AReleaseWhosePressWentElsewhereEndsNothing) {
    // Enter chose "Modify Delay" in a menu; its release reaches the editor that opened.
    list->RequestEdit();
    // Releases with no matching press in the editor, from Enter or Escape, leave the edit open.
    // Only a full click of Enter closes it.
    QTest::keyRelease(list->Editor(), Qt::Key_Return);
    EXPECT_TRUE(list->Editing());
    QTest::keyRelease(list->Editor(), Qt::Key_Escape);
    EXPECT_TRUE(list->Editing());
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    EXPECT_FALSE(list->Editing());
}

TEST_F(EditableListTest, NoSelectionOpensNothing) {
    // With no current row, RequestEdit opens nothing and emits nothing.
    list->clearSelection();
    list->setCurrentRow(-1);
    list->RequestEdit();
    EXPECT_FALSE(list->Editing());
    EXPECT_TRUE(events.empty());
}

TEST_F(EditableListTest, TheListTakesItsRightClickFromTheWindow) {
    QSignalSpy released(list, &CEditableListBox::rightButtonReleased);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           list->viewport()->mapToGlobal(QPoint(5, 5)));
    // The event starts out ignored, so being accepted afterwards shows that the list handled the
    // context menu itself.
    menu.ignore();
    QCoreApplication::sendEvent(list->viewport(), &menu);
    EXPECT_TRUE(menu.isAccepted());
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    // A right click on the viewport emits rightButtonReleased exactly once.
    EXPECT_EQ(released.count(), 1);
}

}  // namespace
}  // namespace trq::skinui
