/*
 * Drives the utility windows the way a user would: each test opens a window from its main menu
 * entry, fills the boxes, clicks the button and then checks messages, focus, counter and output
 * file. A ScriptedUi created before the main window supplies the chosen files and the answers to
 * questions, and records what was asked. Its lists keep growing through a test, so they are
 * cleared wherever the next check concerns one click only. The combine test also changes the
 * program-wide folder, so that the work file lands in the temporary directory.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/method_window.h"
#include "core/program.h"
#include "methods/utilities/combine_window.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"

using namespace tabrino;
using tabrino::testing::read_file;

// Qt Test calls the private slots one after another on a single object, so they all share this
// directory. Each test uses file names of its own, because a destination filled by another one
// would be refused.
class UtilityWindowsTest : public QObject {
    Q_OBJECT

    testing::TempDir dir;

    template <class W = MethodWindow>
    W* open(MainWindow& w, const char* entry, const char* window) {
        // The action and the window are both looked up by object name below the main window. A
        // window that did not appear gives a null pointer, which callers must check before using
        // it.
        w.findChild<QAction*>(QLatin1String(entry))->trigger();
        return w.findChild<W*>(QLatin1String(window));
    }
    static QString q(const std::string& s) { return QString::fromStdString(s); }

private slots:
    void splitFiltersTheLengthBoxAndRuns() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* split = open(w, "mnuSplit", "Splitform");
        QVERIFY(split != nullptr);
        QCOMPARE(split->windowTitle(), QStringLiteral("Split-up File"));
        QVERIFY(split->findChild<QMenuBar*>() == nullptr);
        auto* length = split->findChild<QLineEdit*>(QStringLiteral("NrChar"));
        QCOMPARE(split->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Record Length:"));

        // Nothing but digits and backspace gets typed in.
        QTest::keyClicks(length, QStringLiteral("1a -2.+x3"));
        QCOMPARE(length->text(), QStringLiteral("123"));
        QTest::keyClick(length, Qt::Key_Backspace);
        QTest::keyClick(length, Qt::Key_Backspace);
        QCOMPARE(length->text(), QStringLiteral("1"));
        QTest::keyClicks(length, QStringLiteral("0"));

        // An empty length is refused with the focus in the length box.
        const std::string src = dir.write("bytes.bin", "ABCDEFGHIJKLMNOPQRSTUVWXY");
        // The next file dialog returns this name, and the filter it was opened with is recorded
        // for the check below.
        ui.files = {q(src)};
        QTest::mouseClick(split->findChild<QPushButton*>(QStringLiteral("Command1_0")), Qt::LeftButton);
        QCOMPARE(ui.filters.back(), QStringLiteral("All(*.*)|*.*"));
        const std::string dst = dir.path("split.txt");
        QTest::keyClicks(split->destinationBox(), q(dst));
        // Emptied by code, so the refusal can be tested with source and destination both filled
        // in.
        length->clear();
        split->activateWindow();
        QTest::mouseClick(split->executeButton(), Qt::LeftButton);
        QCOMPARE(ui.texts(), (std::vector<QString>{QStringLiteral("Please specify the record length.")}));
        QCOMPARE(split->focusWidget(), static_cast<QWidget*>(length));

        // Text put in other than by typing is not filtered: it reads as its leading number.
        ui.asked.clear();
        // setText does not go through the key filter, so the letters do reach the box. The 25
        // bytes of the source then give records of 10, 10 and 5, hence a counter of 3.
        length->setText(QStringLiteral("10 bytes"));
        QTest::mouseClick(split->executeButton(), Qt::LeftButton);
        QVERIFY(ui.asked.empty());
        QCOMPARE(read_file(dst), std::string("ABCDEFGHIJ\r\nKLMNOPQRST\r\nUVWXY\r\n"));
        QCOMPARE(split->counterLabel()->text(), QStringLiteral("3"));
        QCOMPARE(split->counterLabel()->objectName(), QStringLiteral("Counter"));

        // A second run refuses the destination it filled.
        QTest::mouseClick(split->executeButton(), Qt::LeftButton);
        // The list was cleared before the successful run, which asked nothing, so the refusal is
        // its only entry.
        QCOMPARE(ui.texts(), (std::vector<QString>{QStringLiteral(
                                 "Destination File is NOT empty.  Please delete destination file first.")}));
    }

    void substitutionAsksAboutABlankTo() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* sub = open(w, "mnuSubstitute", "Substitution");
        QVERIFY(sub != nullptr);
        QCOMPARE(sub->windowTitle(), QStringLiteral("String Substitution"));
        const std::string src = dir.write("subst.txt", "a,,,,b\r\nc,,d\r\n");
        const std::string dst = dir.path("subst-out.txt");
        sub->sourceBox()->setText(q(src));
        sub->destinationBox()->setText(q(dst));
        QTest::keyClicks(sub->findChild<QLineEdit*>(QStringLiteral("Subst_0")), QStringLiteral(",,"));
        auto* to = sub->findChild<QLineEdit*>(QStringLiteral("Subst_1"));
        sub->activateWindow();

        // Answering No must leave the destination uncreated and put the focus in the TO box, where
        // the next keys are typed.
        ui.answers = {Button::No};
        QTest::mouseClick(sub->executeButton(), Qt::LeftButton);
        QCOMPARE(ui.texts(), (std::vector<QString>{QStringLiteral("Did you intend to leave the TO string BLANK?.")}));
        QCOMPARE(sub->focusWidget(), static_cast<QWidget*>(to));
        QVERIFY(!std::filesystem::exists(dst));

        QTest::keyClicks(to, QStringLiteral(","));
        ui.asked.clear();
        QTest::mouseClick(sub->executeButton(), Qt::LeftButton);
        QVERIFY(ui.asked.empty());
        QCOMPARE(read_file(dst), std::string("a,b\r\nc,d\r\n"));
        QCOMPARE(sub->counterLabel()->text(), QStringLiteral("2"));
        // The list is not cleared between the two clicks, so a single pair shows that the refused
        // run never turned the busy state on.
        QCOMPARE(ui.busy, (std::vector<bool>{true, false}));
    }

    void substitutionMatchesTypedTextAsTheFileHoldsIt() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* sub = open(w, "mnuSubstitute", "Substitution");
        QVERIFY(sub != nullptr);
        // A Western file: the en dash is its byte 0x96.
        sub->sourceBox()->setText(q(dir.write("dash.txt", "1990\x96" "2000\r\n")));
        const std::string dst = dir.path("dash-out.txt");
        sub->destinationBox()->setText(q(dst));
        auto* from = sub->findChild<QLineEdit*>(QStringLiteral("Subst_0"));
        // keyClicks types Latin-1 only: the dash comes as the key event a keyboard sends.
        QTest::sendKeyEvent(QTest::Click, from, Qt::Key_unknown, QStringLiteral("\u2013"), Qt::NoModifier);
        // The spaces around the word belong to the replacement and must reach the file.
        QTest::keyClicks(sub->findChild<QLineEdit*>(QStringLiteral("Subst_1")), QStringLiteral(" to "));
        sub->activateWindow();
        // Confirms that the hand-made key event arrived, so a failure further down is not put down
        // to the typing.
        QCOMPARE(from->text(), QStringLiteral("\u2013"));
        QTest::mouseClick(sub->executeButton(), Qt::LeftButton);
        QVERIFY(ui.asked.empty());
        QCOMPARE(read_file(dst), std::string("1990 to 2000\r\n"));

        // A character the file has no byte for is refused before anything is written.
        std::filesystem::remove(dst);
        // The earlier output has just been removed, so a destination found after this click could
        // only come from the refused run. FROM holds the arrow, so that is where the focus must
        // go.
        from->setText(QStringLiteral("\u2192"));
        QTest::mouseClick(sub->executeButton(), Qt::LeftButton);
        QCOMPARE(ui.texts(), (std::vector<QString>{QStringLiteral(
                                 "The character U+2192 (\"\u2192\") cannot be written to this file: its Western "
                                 "(Windows-1252) code page has no such character. Nothing was converted.")}));
        QCOMPARE(sub->focusWidget(), static_cast<QWidget*>(from));
        QVERIFY(!std::filesystem::exists(dst));
    }

    void wrapRunsFromItsMenuEntry() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* wrap = open(w, "mnuWrap", "Wrapform");
        QVERIFY(wrap != nullptr);
        QCOMPARE(wrap->windowTitle(), QStringLiteral("Text Wrapping"));
        const std::string src = dir.write("wrap.txt", "The quick brown fox jumps\r\n");
        const std::string dst = dir.path("wrap-out.txt");
        wrap->sourceBox()->setText(q(src));
        wrap->destinationBox()->setText(q(dst));
        auto* width = wrap->findChild<QLineEdit*>(QStringLiteral("MaxChar"));
        // The letters must not disturb the width, which has to come out as 10.
        QTest::keyClicks(width, QStringLiteral("10 chars"));
        QTest::mouseClick(wrap->executeButton(), Qt::LeftButton);
        QVERIFY(ui.asked.empty());
        QCOMPARE(read_file(dst), std::string("The quick \r\nbrown fox \r\njumps\r\n"));
        // One source line was read, although it was written as three.
        QCOMPARE(wrap->counterLabel()->text(), QStringLiteral("1"));
    }

    void combineAppendsToTheWorkFile() {
        testing::ScriptedUi ui;
        // The program values are shared by the whole process, so they are kept here and put back
        // at the end of the test.
        ProgramValues values = program();
        const std::string folder = dir.path("prog") + "/";
        std::filesystem::create_directories(folder);
        // This has to happen before the window is opened, because its label shows the folder's
        // name. Only the folder is replaced, the other values are passed on unchanged.
        set_program(ProgramValues{values.application_name, values.release_date, folder, values.help_folder});

        MainWindow w;
        w.show();
        auto* combine = open<CombineWindow>(w, "mnuCombine", "Combine");
        QVERIFY(combine != nullptr);
        QCOMPARE(combine->windowTitle(), QStringLiteral("Combine Files"));
        QCOMPARE(combine->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Press the 'Proceed' button and select the file that you wish to append.  "
                                "The file will be appended to the ") +
                     q(folder).toUpper() +
                     QStringLiteral("WORKFILE.TXT file. Repeat the process for each file that you want to append."));
        auto* proceed = combine->findChild<QPushButton*>(QStringLiteral("OKbutton"));
        const std::string a = dir.write("a.txt", "x\r\n");
        const std::string b = dir.write("b.txt", "y");
        const std::string work = folder + "WORKFILE.TXT";

        // Cancel in the dialog does nothing.
        QTest::mouseClick(proceed, Qt::LeftButton);
        QVERIFY(ui.asked.empty());
        QVERIFY(!std::filesystem::exists(work));

        ui.files = {q(a)};
        QTest::mouseClick(proceed, Qt::LeftButton);
        QCOMPARE(ui.filters.back(), QStringLiteral("Text(*.txt)|*.txt"));
        QCOMPARE(ui.texts(), (std::vector<QString>{QStringLiteral("Done.  ") + q(a).toUpper() +
                                                   QStringLiteral(" has been appended  to ") + q(work).toUpper()}));
        // After a successful append the remembered name is empty again.
        QCOMPARE(combine->dialogName(), QString());

        // A failed append keeps the chosen name for the next Proceed.
        ui.asked.clear();
        // This file does not exist, so the append fails, and the Ok below answers the report about
        // it.
        ui.files = {q(dir.path("gone.txt"))};
        ui.answers = {Button::Ok};
        QTest::mouseClick(proceed, Qt::LeftButton);
        QCOMPARE(combine->dialogName(), q(dir.path("gone.txt")));
        ui.asked.clear();
        ui.files = {q(b)};
        // The work file already holds the first file, so this time Ok answers the question whether
        // to append.
        ui.answers = {Button::Ok};
        QTest::mouseClick(proceed, Qt::LeftButton);
        // The dialog was opened with the name kept from the failed attempt, even though another
        // file was then chosen.
        QCOMPARE(ui.currents.back(), q(dir.path("gone.txt")));
        QCOMPARE(ui.asked.front().title, std::string("APPEND"));
        QCOMPARE(read_file(work), std::string("x\r\n\r\ny\r\n"));

        // Deleting the work file says nothing, present or not.
        ui.asked.clear();
        // The first trigger deletes the file and the second finds nothing to delete, and neither
        // may show a message.
        combine->findChild<QAction*>(QStringLiteral("mnuWorkfile"))->trigger();
        combine->findChild<QAction*>(QStringLiteral("mnuWorkfile"))->trigger();
        QVERIFY(!std::filesystem::exists(work));
        QVERIFY(ui.asked.empty());
        set_program(values);
    }
};

// Supplies main, which creates the application object and runs the slots. The moc file has to be
// included after the class, because a class with Q_OBJECT defined in a source file gets its
// generated code that way.
QTEST_MAIN(UtilityWindowsTest)
#include "utility_windows_test.moc"
