#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include "app/main_window.h"
#include "app/method_window.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"

using namespace tabrino;
using tabrino::testing::read_file;

// All tests share one temporary folder, so each uses its own file names; a reused destination
// would no longer be empty and would bring up the append question.
class TabWindowTest : public QObject {
    Q_OBJECT

    testing::TempDir dir;

    // Goes through the menu entry as a user would, then looks the window up by object name. The
    // result is null if no such window was made, and it belongs to the window tree of w.
    MethodWindow* open(MainWindow& w) {
        w.findChild<QAction*>(QStringLiteral("mnuTabconversion"))->trigger();
        return w.findChild<MethodWindow*>(QStringLiteral("Tabform"));
    }

private slots:
    void executeConvertsThroughTheWidgets() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* tab = open(w);
        std::string src = dir.write("in.txt", "a\tb\r\n\r\n");
        const QString dst = QString::fromStdString(dir.path("out.csv"));
        // Must be set before the click on Command1, which takes its file name from here.
        ui.files = {QString::fromStdString(src)};
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(tab->sourceBox()->text(), QString::fromStdString(src));
        QCOMPARE(ui.filters.back(), QStringLiteral("Text(*.txt)|*.txt"));
        QTest::keyClicks(tab->destinationBox(), dst);
        QTest::mouseClick(tab->executeButton(), Qt::LeftButton);
        QCOMPARE(read_file(dst.toStdString()), std::string("\"a\",\"b\"\r\n\r\n"));
        // The empty line counts as a record too: "a\tb" and "" make 2.
        QCOMPARE(tab->counterLabel()->text(), QStringLiteral("2"));
        QVERIFY(ui.asked.empty());
        QCOMPARE(ui.busy, (std::vector<bool>{true, false}));

        // Appending asks first; Cancel leaves the file and the counter as they were.
        QTest::mouseClick(tab->executeButton(), Qt::LeftButton);
        QCOMPARE(ui.texts(), (std::vector<QString>{"Destionation file is not empty.  OK to append to the file?"}));
        QCOMPARE(read_file(dst.toStdString()), std::string("\"a\",\"b\"\r\n\r\n"));
    }

    void closingTheWindowStopsItsJobAndKeepsWhatWasWritten() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* tab = open(w);
        // With interval 0 the run yields after every record, so the number of yields equals the
        // number of records written.
        tab->setYieldInterval(0);
        std::string lines;
        for (int i = 0; i < 100; ++i)
            lines += "x\ty\r\n";
        tab->sourceBox()->setText(QString::fromStdString(dir.write("many.txt", lines)));
        const std::string dst = dir.path("many.csv");
        tab->destinationBox()->setText(QString::fromStdString(dst));
        int seen = 0;
        bool executeEnabledDuringRun = true;
        ui.on_yield = [&] {
            // Execute again during the run does nothing; then the window is closed.
            // (What is seen here is checked after the run: a failed check in the
            // handler would only leave the handler.)
            if (++seen == 3) {
                executeEnabledDuringRun = tab->executeButton()->isEnabled();
                // click() does nothing on a disabled button, so no second run starts inside the
                // first.
                tab->executeButton()->click();
                w.workArea()->subWindowList().first()->close();
            }
        };
        tab->executeButton()->click();
        QVERIFY(!executeEnabledDuringRun);
        // The subwindow may leave the list only once events are processed, hence the retrying
        // compare.
        QTRY_COMPARE(w.workArea()->subWindowList().size(), 0);
        std::string expected;
        for (int i = 0; i < 3; ++i)
            expected += "\"x\",\"y\"\r\n";
        QCOMPARE(read_file(dst), expected);
        QVERIFY(ui.asked.empty());
    }

    // Last: Exit leaves the program's quitting state behind.
    void exitDuringARunKeepsWhatWasWritten() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* tab = open(w);
        tab->setYieldInterval(0);
        std::string lines;
        for (int i = 0; i < 100; ++i)
            lines += "x\r\n";
        tab->sourceBox()->setText(QString::fromStdString(dir.write("exit.txt", lines)));
        const std::string dst = dir.path("exit.csv");
        tab->destinationBox()->setText(QString::fromStdString(dst));
        int seen = 0;
        // The fifth yield comes after the fifth record, so 5 of the 100 lines are expected in the
        // file.
        ui.on_yield = [&] {
            if (++seen == 5)
                w.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
        };
        tab->executeButton()->click();
        std::string expected;
        for (int i = 0; i < 5; ++i)
            expected += "\"x\"\r\n";
        QCOMPARE(read_file(dst), expected);
        QVERIFY(ui.asked.empty());
        QVERIFY(MethodWindow::quitting());
    }
};

QTEST_MAIN(TabWindowTest)
#include "tab_window_test.moc"
