/*
 * Works the three converter windows as a user would: menu entry, Browse, typed paths, Execute.
 * ScriptedUi stands in for the dialogs; it hands out the files and answers set beforehand and
 * records what was asked. Each window runs twice on the same destination, first with a good spec
 * that writes the file, then with a bad one that must leave it unchanged, so the second half
 * depends on the first.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/main_window.h"
#include "methods/fixed/fixed_windows.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"

using namespace tabrino;
using tabrino::testing::read_file;

class FixedWindowsTest : public QObject {
    Q_OBJECT

    testing::TempDir dir;

    static QString q(const std::string& s) { return QString::fromStdString(s); }

    SpecMethodWindow* open(MainWindow& w, const char* action, const char* name) {
        w.findChild<QAction*>(QLatin1String(action))->trigger();
        return w.findChild<SpecMethodWindow*>(QLatin1String(name));
    }

private slots:
    void eachConverterRunsFromItsMenuEntry() {
        struct Case {
            const char* action;
            const char* name;
            const char* caption;
            std::string spec, source, written;
        };
        // In the restructuring row, positions 10 to 12 hold " 7", which becomes 0007; positions 1
        // to 5 fill ten columns from the left; positions 6 to 9 hold " 12 ", which is trimmed and
        // set to the right of six columns.
        const std::vector<Case> cases = {
            {"mnuFixedLength", "Fixedwform", "Fixed-Width to Comma-Delimited", "1,5\r\n6,3,N", "Smith 42\r\n",
             "\"Smith\",42\r\n"},
            {"mnuComma", "Conv2fix", "Comma-Delimited to Fixed-Width", "5,L\r\n4,R\r\n6,Z", "ab,cd,123\r\n",
             "ab     cd000123\r\n"},
            {"mnuFixedrestruct", "FW_restr", "Fixed-Width Restructuring", "4,Z|10,3\r\n10,L|1,5\r\n6,R|6,4",
             "ABCDE 12  7\r\n", "0007ABCDE         12\r\n"},
        };
        for (const auto& c : cases) {
            // Declared before the window, so it is destroyed after it and can still answer while
            // the window closes.
            testing::ScriptedUi ui;
            MainWindow w;
            w.show();
            SpecMethodWindow* win = open(w, c.action, c.name);
            QVERIFY(win != nullptr);
            QCOMPARE(win->windowTitle(), QLatin1String(c.caption));
            QCOMPARE(win->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Specification File"));
            const std::string spec = dir.write(std::string(c.name) + ".spec", c.spec);
            const std::string dst = dir.path(std::string(c.name) + ".out");
            // The spec box's Browse offers text files and fills the box.
            ui.files = {q(spec)};
            QTest::mouseClick(win->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
            QCOMPARE(win->specBox()->text(), q(spec));
            QCOMPARE(ui.filters.back(), QStringLiteral("Text(*.txt)|*.txt"));
            QTest::keyClicks(win->sourceBox(), q(dir.write(std::string(c.name) + ".in", c.source)));
            QTest::keyClicks(win->destinationBox(), q(dst));
            QTest::mouseClick(win->executeButton(), Qt::LeftButton);
            QCOMPARE(read_file(dst), c.written);
            QCOMPARE(win->counterLabel()->text(), QStringLiteral("1"));
            // The destination did not exist yet, so no question was due. The list being empty here
            // also makes the append prompt the first entry below.
            QVERIFY(ui.asked.empty());

            // A bad spec after the append prompt: nothing is written.
            win->specBox()->setText(q(dir.write("bad.spec", "\r\nx")));
            ui.answers = {Button::Ok};
            QTest::mouseClick(win->executeButton(), Qt::LeftButton);
            QCOMPARE(ui.texts().front(), QStringLiteral("Destionation file is not empty.  OK to append to the file?"));
            // The append prompt and one further box. The file check that follows shows that
            // agreeing to append did not add anything.
            QCOMPARE(ui.asked.size(), std::size_t{2});
            QCOMPARE(read_file(dst), c.written);
        }
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FixedWindowsTest)
#include "fixed_windows_test.moc"
