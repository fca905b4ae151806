/*
 * The method windows are driven as a user would: opened by their menu action, filled in, and
 * started by clicking their buttons. A ScriptedUi supplies the answers and file choices, records
 * what was asked, and can act in the middle of a run through on_yield. The tests share one
 * temporary directory, so each uses file names of its own to avoid finding another test's output
 * and meeting an append question.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

QString labelText(const QWidget* w, const char* name) {
    const QLabel* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l != nullptr ? l->text() : QStringLiteral("<none>");
}

// Selects all text of an editable combo box and types over it.
void typeInto(QComboBox* box, const QString& text) {
    // With everything selected, the first key replaces the old text. Sending real key events
    // exercises the box's own editing, which setting the text directly would bypass.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}

} // namespace

class DelimitedWindowsTest : public QObject {
    Q_OBJECT

    testing::TempDir dir;

    // Opens a window through its menu entry and gives null when the entry is absent or disabled,
    // or when no window of that name appears.
    MethodWindow* open(MainWindow& w, const char* entry, const char* window) {
        auto* action = w.findChild<QAction*>(QString::fromLatin1(entry));
        if (action == nullptr || !action->isEnabled())
            return nullptr;
        action->trigger();
        // The lookup has to follow the trigger, which is what brings the window into being. It
        // goes by object name, not by title.
        auto* opened = w.findChild<MethodWindow*>(QString::fromLatin1(window));
        if (opened != nullptr)
            opened->setYieldInterval(0); // every record reaches the scripted yield
        return opened;
    }

private slots:

    void miscConvertsWithTheDelimiterShownInItsBox() {
        // Declared before the main window so that it is destroyed after it; locals go in reverse
        // order.
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* misc = open(w, "mnuMisc", "Misccon");
        QVERIFY(misc);
        QCOMPARE(misc->windowTitle(), QStringLiteral("Misc to Comma-Delimited"));
        QCOMPARE(labelText(misc, "Label4"), QStringLiteral("Delimiter"));
        auto* delimiters = misc->findChild<QComboBox*>(QStringLiteral("Delimiterlist"));
        QCOMPARE(items(delimiters), (QStringList{"Tab", "\\", "|"}));
        QCOMPARE(delimiters->currentText(), QStringLiteral("Tab"));

        misc->sourceBox()->setText(q(dir.write("misc.txt", "a::b\r\nc")));
        const std::string dst = dir.path("misc.csv");
        misc->destinationBox()->setText(q(dst));
        typeInto(delimiters, QStringLiteral("::"));
        // Typing a delimiter that isn't in the list must not add it as a fourth entry.
        QCOMPARE(delimiters->count(), 3);
        misc->executeButton()->click();
        QCOMPARE(read_file(dst), std::string("\"a\",\"b\"\r\n\"c\"\r\n"));
        QCOMPARE(misc->counterLabel()->text(), QStringLiteral("2"));

        // A delimiter with a space asks first; No ends the job.
        typeInto(delimiters, QStringLiteral(": "));
        // The answers are used in the order the questions come: Ok to append, then No to the
        // delimiter with a space.
        ui.answers = {Button::Ok, Button::No};
        misc->executeButton()->click();
        QCOMPARE(ui.texts(), (std::vector<QString>{"Destionation file is not empty.  OK to append to the file?",
                                                   "The delimiter includes spaces.  OK to proceed."}));
        // Agreeing to append isn't enough to change the file: the later No leaves the first run's
        // output exactly as it was.
        QCOMPARE(read_file(dst), std::string("\"a\",\"b\"\r\n\"c\"\r\n"));
    }

    void htmlWritesRowsThroughItsWindow() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* html = open(w, "mnuHTML", "HTMLform");
        QVERIFY(html);
        QCOMPARE(html->windowTitle(), QStringLiteral("HTML Table Tags"));
        QCOMPARE(labelText(html, "Label3"), QStringLiteral("Counter"));
        html->sourceBox()->setText(q(dir.write("rows.txt", "a,b\r\n\"x\r\ny\"")));
        const std::string dst = dir.path("rows.htm");
        html->destinationBox()->setText(q(dst));
        html->executeButton()->click();
        QCOMPARE(read_file(dst), std::string("<TR>\r\n\t<TD>a</TD><TD>b</TD>\r\n</TR>\r\n"
                                             "<TR>\r\n\t<TD>x\r\ny</TD>\r\n</TR>\r\n"));
        // The source spans three lines, but the quoted field joins the last two, so two records
        // are counted.
        QCOMPARE(html->counterLabel()->text(), QStringLiteral("2"));
        // The destination is new, so there is nothing to ask about appending.
        QVERIFY(ui.asked.empty());
    }

    void verticalClosesItselfAfterARunThatReachesTheEnd() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* vertical = open(w, "mnuVertical", "Verticalform");
        QVERIFY(vertical);
        QCOMPARE(vertical->windowTitle(), QStringLiteral("Vertical List"));
        QCOMPARE(labelText(vertical, "Instructions"),
                 QStringLiteral("Click on the Source File box and the Destination File box and specify the field names."));
        QCOMPARE(labelText(vertical, "Label1"), QStringLiteral("Source File"));
        QCOMPARE(labelText(vertical, "Label2"), QStringLiteral("Destination File"));
        // This window has no counter, so counterLabel() gives null and must not be followed here.
        QVERIFY(vertical->counterLabel() == nullptr);
        auto* compress = vertical->findChild<QCheckBox*>(QStringLiteral("Compressbox"));
        QCOMPARE(compress->text(), QStringLiteral("&Compress"));
        QVERIFY(compress->isChecked());

        // An empty box: one message, the window stays.
        vertical->executeButton()->click();
        QCOMPARE(ui.texts(), (std::vector<QString>{"Please specify Source and Destination files."}));

        const std::string dst = dir.path("list.txt");
        vertical->sourceBox()->setText(q(dir.write("list.csv", "a,,b\r\n")));
        vertical->destinationBox()->setText(q(dst));
        // Clicked on its box, at the left end of the check box.
        QTest::mouseClick(compress, Qt::LeftButton, {}, QPoint(6, compress->height() / 2));
        QVERIFY(!compress->isChecked());
        vertical->executeButton()->click();
        // With Compress off, the empty middle field keeps its line. The list is a, an empty line,
        // b, and then the blank line that closes the record.
        QCOMPARE(read_file(dst), std::string("a\r\n\r\nb\r\n\r\n"));
        // The QTRY macros keep processing events until the condition holds or a time limit passes,
        // so the window may finish closing after the click has returned.
        QTRY_COMPARE(w.workArea()->subWindowList().size(), 0);
        // The window object itself must be gone as well, or the next lookup by name could find the
        // old one with its old settings.
        QTRY_VERIFY(w.findChild<MethodWindow*>(QStringLiteral("Verticalform")) == nullptr);

        // Opened anew, Compress is checked again.
        vertical = open(w, "mnuVertical", "Verticalform");
        QVERIFY(vertical->findChild<QCheckBox*>(QStringLiteral("Compressbox"))->isChecked());
        QCOMPARE(vertical->sourceBox()->text(), QString());
    }

    void verticalStaysOpenAfterAStopAndReportsAFailureBeforeClosing() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* vertical = open(w, "mnuVertical", "Verticalform");
        vertical->sourceBox()->setText(q(dir.write("stop.csv", "a,b,c\r\nd\r\n")));
        const std::string dst = dir.path("stop.txt");
        vertical->destinationBox()->setText(q(dst));
        // Stop is clicked from inside the run, while the click on Execute is still in progress.
        // The source has two records and yields at each of them: the first question gets No and
        // the run goes on, the second gets Yes and ends it.
        ui.on_yield = [&] { vertical->stopButton()->click(); };
        ui.answers = {Button::No, Button::Yes};
        vertical->executeButton()->click();
        // Clearing the hook keeps the second run from being stopped, since that run has to reach
        // its end.
        ui.on_yield = nullptr;
        QCOMPARE(ui.texts(), (std::vector<QString>{"Are you sure you want to abort?", "Are you sure you want to abort?"}));
        QCOMPARE(read_file(dst), std::string());
        // A stopped run leaves its window open, unlike one that reaches the end.
        QCOMPARE(w.workArea()->subWindowList().size(), 1);

        // A run that reaches the end with a failed write reports it, then closes.
        ui.asked.clear();
        // On Linux this device can be opened, but writes to it fail for lack of space, which gives
        // a write error without filling a disk.
        vertical->destinationBox()->setText(QStringLiteral("/dev/full"));
        vertical->executeButton()->click();
        QCOMPARE(ui.texts(), (std::vector<QString>{"Error writing the destination file: No space left on device."}));
        QTRY_COMPARE(w.workArea()->subWindowList().size(), 0);
    }

    void combineReadsTheGroupSizeAnewForEveryGroup() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        MethodWindow* combine = open(w, "mnuCombRecords", "Combrecords");
        QVERIFY(combine);
        QCOMPARE(combine->windowTitle(), QStringLiteral("Combine Records"));
        QCOMPARE(labelText(combine, "Label4"), QStringLiteral("Number of Records"));
        // The window and its counter label have the same object name. The lookup still finds the
        // label because it asks for a QLabel.
        QCOMPARE(labelText(combine, "Combrecords"), QStringLiteral("Counter"));
        QCOMPARE(combine->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), QStringLiteral("&Browse"));
        auto* sizes = combine->findChild<QComboBox*>(QStringLiteral("Specbox"));
        QStringList expected;
        for (int n = 1; n <= 25; ++n)
            expected << QString::number(n);
        QCOMPARE(items(sizes), expected);
        QCOMPARE(sizes->currentText(), QStringLiteral("1"));

        // Both Browse buttons share one dialog: the second starts from the first's choice.
        std::string lines;
        for (int i = 1; i <= 9; ++i)
            lines += std::to_string(i) + "\r\n";
        const QString src = q(dir.write("groups.txt", lines));
        const QString dst = q(dir.path("groups.csv"));
        // The dialog hands out these choices in order, the source for the first button and the
        // destination for the second.
        ui.files = {src, dst};
        QTest::mouseClick(combine->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QTest::mouseClick(combine->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        // The starting points the dialog was given: nothing at first, then the source just chosen.
        QCOMPARE(ui.currents, (std::vector<QString>{QString(), src}));
        QCOMPARE(combine->destinationBox()->text(), dst);

        typeInto(sizes, QStringLiteral("2"));
        // A leftover value shows that the run restarts the counter: the first yield must read 1,
        // not 100.
        combine->counterLabel()->setText(QStringLiteral("99"));
        int yields = 0;
        QString counterAtFirstYield;
        ui.on_yield = [&] {
            if (++yields == 1) {
                counterAtFirstYield = combine->counterLabel()->text();
                // The size changes from 2 to 3 during the run, after the first group. Nine lines
                // then give 1,2 and 3,4,5 and 6,7,8, with 9 left over. A size read only once at
                // the start would have given pairs to the end.
                typeInto(sizes, QStringLiteral("3"));
            }
        };
        combine->executeButton()->click();
        ui.on_yield = nullptr;
        QCOMPARE(counterAtFirstYield, QStringLiteral("1"));
        QCOMPARE(read_file(dst.toStdString()), std::string("1,2\r\n3,4,5\r\n6,7,8\r\n9\r\n"));
        // Four records are written but three counted, as the group cut short by the end of the
        // source isn't included.
        QCOMPARE(combine->counterLabel()->text(), QStringLiteral("3"));
        QVERIFY(ui.asked.empty());

        // A size below 1 is refused before the append question; the counter is emptied.
        typeInto(sizes, QStringLiteral("0"));
        combine->executeButton()->click();
        // The destination has content by now, so an append question would show up in this list if
        // it were asked before the size was checked.
        QCOMPARE(ui.texts(), (std::vector<QString>{"The Number of Records must be at least 1: each group joins "
                                                   "that many lines into one record."}));
        QCOMPARE(combine->counterLabel()->text(), QString());
        QCOMPARE(w.workArea()->subWindowList().size(), 1);
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DelimitedWindowsTest)
#include "delimited_windows_test.moc"
