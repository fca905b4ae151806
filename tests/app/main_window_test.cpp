/*
 * Drives the main window and the windows it opens through their real menus, buttons, keys and drop
 * events, and checks what a user would see. Controls are found by object name, so renaming one in
 * the program breaks the lookups here. A ScriptedUi collects the questions and help requests,
 * which lets a test read them instead of waiting for an answer. Tests that run a conversion work
 * on files in a temporary folder. The remembered text choice and the program values outlive a
 * window, so the tests that change them put them back.
 */
#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "app/help_window.h"
#include "app/main_window.h"
#include "app/method_table.h"
#include "app/method_window.h"
#include "app/text_codec.h"
#include "app/text_options.h"
#include "app/support_window.h"
#include "core/program.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"

using namespace tabrino;

namespace {
// Shortcuts reach only the active window.
void makeActive(QWidget& w) {
    // A failed QVERIFY returns only from this helper: the test counts as failed, but its remaining
    // lines still run.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}
} // namespace

// QtTest runs each private slot as a test of its own; a slot whose name ends in _data feeds rows
// to the slot of the same name without that ending.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void programValuesFollowTheProgramFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("help");
        // A program file without an ending gets .hlp appended.
        QTest::newRow("folder") << "/opt/tabrino/bin/tabrino" << "/opt/tabrino/bin/" << "/opt/tabrino/bin/tabrino.hlp";
        // Here .exe is replaced by .hlp, and the folder of a file directly under the root is "/"
        // rather than an empty text.
        QTest::newRow("root") << "/tabrino.exe" << "/" << "/tabrino.hlp";
    }
    void programValuesFollowTheProgramFile() {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, help);
        ProgramValues v = program_values_for(file.toStdString());
        QCOMPARE(QString::fromStdString(v.program_folder), folder);
        QCOMPARE(QString::fromStdString(v.help_folder), help);
        // Name and release date do not depend on the program file, so both rows expect the same.
        QCOMPARE(QString::fromStdString(v.application_name), QStringLiteral("Tabrino 5.0"));
        QCOMPARE(QString::fromStdString(v.release_date), QStringLiteral("(07-Feb-97)"));
    }

    void methodsMenuListsEveryEntryInOrder() {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tabrino 5.0"));
        auto* methods = w.findChild<QMenu*>(QStringLiteral("mnuMethods"));
        QVERIFY(methods);
        QStringList captions;
        for (QAction* a : methods->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Captions are compared exactly, with the & that marks the access key and the blank that
        // ends the first one. The 14 methods are followed by a separator and Exit, 16 entries in
        // all.
        const QStringList expected = {
            "&Reformat Comma-Delimited ", "&Fixed Width Files to Comma-Delimited",
            "&Comma-Delimited to Fixed Width", "Fixed-Width Restr&ucturing",
            "Comma-Delimited to &Vertical Listing", "&Tab-Separated to Comma-Delimited",
            "Fixed Width File &Builder", "&Miscellaneous to Comma-Delimited", "Combine R&ecords",
            "&HTML Table Tags", "C&ombine Files", "Split File", "&String Substitution", "Text Wrap",
            "-", "E&xit"};
        QCOMPARE(captions, expected);
        QVERIFY(w.findChild<QAction*>(QStringLiteral("mnuTabconversion"))->isEnabled());
        auto* help = w.findChild<QMenu*>(QStringLiteral("mnuHelp"));
        QStringList helpCaptions;
        for (QAction* a : help->actions())
            helpCaptions << a->text();
        QCOMPARE(helpCaptions, (QStringList{"Online &Help", "&TechInfo", "Technical &Support"}));
    }

    // The method table is the one list of methods: each row is a Methods entry in
    // the table's order, opens its window where the row says, and has its help page.
    void everyMethodOfTheTableOpensItsWindow() {
        // Declared before the main window and therefore destroyed after it, so it is there for as
        // long as the window can ask something.
        testing::ScriptedUi ui;
        MainWindow w;
        w.resize(1200, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<QAction*> entries = w.findChild<QMenu*>(QStringLiteral("mnuMethods"))->actions();
        const std::span<const MethodDescriptor> table = methodTable();
        QCOMPARE(entries.size(), static_cast<qsizetype>(table.size()) + 2); // a separator and Exit
        const QString helpFolder = QStringLiteral(TABRINO_HELP_DIR "/");
        for (std::size_t i = 0; i < table.size(); ++i) {
            const MethodDescriptor& m = table[i];
            const QString name = QString::fromLatin1(m.window.name);
            // Entry i of the menu belongs to row i of the table; the separator and Exit come after
            // the last row and are not reached.
            QAction* entry = entries[static_cast<qsizetype>(i)];
            QCOMPARE(entry->objectName(), QString::fromLatin1(m.entryName));
            QCOMPARE(entry->text(), QString::fromLatin1(m.caption));
            QVERIFY2(QFile::exists(helpFolder + QString::fromLatin1(m.window.helpTopic) + QStringLiteral(".html")),
                     m.window.helpTopic);

            entry->trigger();
            QWidget* opened = w.openWindow(name);
            QVERIFY2(opened != nullptr, m.window.name);
            QCOMPARE(opened->objectName(), name);
            auto* sub = qobject_cast<QMdiSubWindow*>(opened->parentWidget());
            // A window of its own has no MDI subwindow around it, so the checks on size and
            // position below do not apply. It is deleted at once, before the next row opens its
            // window.
            if (m.window.placement == Placement::OwnWindow) {
                QVERIFY(sub == nullptr && opened->isWindow() && opened->isVisible());
                delete opened;
                continue;
            }
            QVERIFY2(sub != nullptr, m.window.name);
            // A window of fixed size has equal minimum and maximum sizes, so the two differ
            // exactly when the row says it is resizable.
            QCOMPARE(sub->minimumSize() != sub->maximumSize(), m.window.has(WindowTrait::Resizable));
            // Where it opens, as far as that does not hang on the screen's size.
            switch (m.window.placement) {
            // There are 1440 twips to the inch, so 360 is a quarter inch. Only y is compared, as x
            // follows from the width of the screen.
            case Placement::QuarterInchCentredOnScreen: QCOMPARE(sub->y(), twipsToPixels(&w, 360)); break;
            case Placement::InchCentredOnScreen: QCOMPARE(sub->y(), twipsToPixels(&w, 1440)); break;
            case Placement::InchCentredOnMain:
                // Centred on the main window, x can be worked out: a subwindow 600 wide in the
                // 1200 wide main window would start at 300.
                QCOMPARE(sub->pos(), QPoint((w.width() - sub->width()) / 2, twipsToPixels(&w, 1440)));
                break;
            case Placement::Designed: QCOMPARE(sub->pos(), QPoint(0, 0)); break;
            // The first of these hangs on the screen's size in both directions, and the second has
            // already left the loop body above.
            case Placement::CentredOnScreen:
            case Placement::OwnWindow: break;
            }
            sub->close();
            // The closed subwindow goes away only once events are handled. The next row has to
            // find an empty work area, since a window that opens on an occupied spot is moved
            // aside and would fail its position check.
            QTRY_VERIFY(w.workArea()->subWindowList().isEmpty());
        }
        // Technical Support is no method, but opens the same way, with its own page.
        w.showSupport();
        QCOMPARE(w.openWindow(QString::fromLatin1(supportWindow().name))->objectName(), QStringLiteral("Support"));
        QVERIFY(QFile::exists(helpFolder + QString::fromLatin1(supportWindow().helpTopic) + QStringLiteral(".html")));
    }

    // The help contents list the methods as the table holds them, in its order.
    void helpContentsListTheMethodsOfTheTable() {
        QFile index(QStringLiteral(TABRINO_HELP_DIR "/index.html"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(index.readAll());
        const qsizetype from = html.indexOf(QStringLiteral("<h2>Methods</h2>"));
        QVERIFY(from >= 0);
        // Only the stretch from the Methods heading to the end of the first list after it counts;
        // links elsewhere on the page are ignored.
        const QString list = html.mid(from, html.indexOf(QStringLiteral("</ul>"), from) - from);
        QStringList listed;
        // The first capture is the page name without .html, the second the text of the link.
        static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]+)\\.html\">([^<]+)</a>"));
        for (const QRegularExpressionMatch& l : link.globalMatch(list))
            listed << l.captured(1) + QStringLiteral(": ") + l.captured(2);
        // Menu captions lose their & and outer blanks before the comparison: "&Reformat
        // Comma-Delimited " has to appear on the page as "Reformat Comma-Delimited".
        QStringList expected;
        for (const MethodDescriptor& m : methodTable())
            expected << QString::fromLatin1(m.window.helpTopic) + QStringLiteral(": ") +
                            QString::fromLatin1(m.caption).remove(QLatin1Char('&')).trimmed();
        QCOMPARE(listed, expected);
    }

    // Triggering the entry again while its window is open must bring back the same window with its
    // typed text. Only after the window was closed does the entry make a new one, with an empty
    // Source box.
    void methodWindowExistsOnceAndReopensEmpty() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        QAction* entry = w.findChild<QAction*>(QStringLiteral("mnuTabconversion"));
        entry->trigger();
        QCOMPARE(w.workArea()->subWindowList().size(), 1);
        auto* source = w.findChild<QLineEdit*>(QStringLiteral("Sourcebox"));
        QVERIFY(source);
        source->setText(QStringLiteral("typed.txt"));
        entry->trigger();
        QCOMPARE(w.workArea()->subWindowList().size(), 1);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Sourcebox"))->text(), QStringLiteral("typed.txt"));
        QCOMPARE(w.workArea()->subWindowList().first()->widget()->windowTitle(),
                 QStringLiteral("Tab to Comma-Delimited"));

        w.findChild<QPushButton*>(QStringLiteral("OKButton1"))->click();
        QTRY_COMPARE(w.workArea()->subWindowList().size(), 0);
        // Waits until the closed window's controls are gone as well; otherwise the lookup after
        // the next trigger could find the old box with its old text.
        QTRY_VERIFY(w.findChild<QLineEdit*>(QStringLiteral("Sourcebox")) == nullptr);
        entry->trigger();
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("Sourcebox"))->text(), QString());
    }

    void techInfoSupportAndHelp() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        makeActive(w);
        w.findChild<QAction*>(QStringLiteral("mnuTechInfo"))->trigger();
        // The count is checked first because a failed QCOMPARE leaves the test, so that asked[0]
        // is never read from an empty list.
        QCOMPARE(ui.asked.size(), 1u);
        QCOMPARE(QString::fromStdString(ui.asked[0].text), QStringLiteral("Application: Tabrino 5.0 (07-Feb-97)"));
        QCOMPARE(QString::fromStdString(ui.asked[0].title), QStringLiteral("TechInfo"));
        QCOMPARE(ui.asked[0].icon, Icon::Information);

        w.findChild<QAction*>(QStringLiteral("mnuSupport"))->trigger();
        auto* support = w.findChild<SupportWindow*>(QStringLiteral("Support"));
        QVERIFY(support);
        // Two line feeds in a row show that the label holds a blank line between its paragraphs.
        QVERIFY(support->findChild<QLabel*>(QStringLiteral("Label1"))->text().contains(QStringLiteral("\n\n")));
        QCOMPARE(support->findChild<QPushButton*>(QStringLiteral("Closebutton"))->text(), QStringLiteral("&Close"));
        QTest::keyClick(support->findChild<QPushButton*>(QStringLiteral("Closebutton")), Qt::Key_Return);
        // The closed window is deleted when events are handled, hence the wait.
        QTRY_VERIFY(w.findChild<SupportWindow*>(QStringLiteral("Support")) == nullptr);

        w.findChild<QAction*>(QStringLiteral("mnuTabconversion"))->trigger();
        auto* tab = w.findChild<QWidget*>(QStringLiteral("Tabform"));
        tab->findChild<QAction*>(QStringLiteral("mnuOnlineHelp"))->trigger();
        QTest::keyClick(tab->findChild<QLineEdit*>(QStringLiteral("Sourcebox")), Qt::Key_F1);
        // The menu entry and F1 each ask for the topic of the window they were used in, which
        // gives two equal entries.
        QCOMPARE(ui.helpTopics, (std::vector<QString>{"Tabform", "Tabform"}));
    }

    void optionsChooseTheTextOfEveryRunAndAreRemembered() {
        testing::ScriptedUi ui;
        // Starts from the default choice, whatever was remembered before this test.
        setTextChoice({});
        {
            // This window is destroyed at the end of the block, so the one made after it can know
            // the choice only from what was stored.
            MainWindow w;
            QStringList menus;
            for (QAction* m : w.menuBar()->actions())
                menus << m->text();
            QCOMPARE(menus, (QStringList{"&Methods", "&Options", "&Window", "&Help"}));
            // Lists the captions of a menu with " *" after each checked entry, so that one
            // comparison covers both the wording and which entry is chosen.
            auto captions = [&](const char* name) {
                QStringList c;
                for (QAction* a : w.findChild<QMenu*>(QString::fromLatin1(name))->actions())
                    c << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
                return c;
            };
            QCOMPARE(captions("mnuEncoding"), (QStringList{"&Automatic *", "&UTF-8", "&Western (Windows-1252)"}));
            QCOMPARE(captions("mnuLineEnds"), (QStringList{"&Automatic *", "&CR or CR LF", "&LF"}));
            w.findChild<QAction*>(QStringLiteral("mnuEncodingWestern"))->trigger();
            w.findChild<QAction*>(QStringLiteral("mnuLineEndsLf"))->trigger();
            QCOMPARE(textChoice(), (TextChoice{EncodingChoice::Western, LineEndsChoice::LF}));
        }
        // A new start shows the choice remembered, and the windows' runs use it.
        MainWindow again;
        again.show();
        QVERIFY(again.findChild<QAction*>(QStringLiteral("mnuLineEndsLf"))->isChecked());
        testing::TempDir dir;
        again.findChild<QAction*>(QStringLiteral("mnuTabconversion"))->trigger();
        auto* tab = again.findChild<MethodWindow*>(QStringLiteral("Tabform"));
        // The first line ends in CR LF and the second in LF alone. With LF line ends chosen, the
        // CR must not turn up in the field "b", and both output lines still end in CR LF.
        tab->sourceBox()->setText(QString::fromStdString(dir.write("in.txt", "a\tb\r\nc\n")));
        tab->destinationBox()->setText(QString::fromStdString(dir.path("out.csv")));
        tab->executeButton()->click();
        QCOMPARE(testing::read_file(dir.path("out.csv")), std::string("\"a\",\"b\"\r\n\"c\"\r\n"));
        // The label names the encoding and line ends the run used, here the ones picked in the
        // menus of the earlier window.
        QCOMPARE(tab->textFormatLabel()->text(), QStringLiteral("Western (Windows-1252), LF line ends"));
        // The choice is remembered beyond this test, so the default is put back for the tests that
        // follow.
        setTextChoice({});
    }

    // Tab walks every window's controls as they are read: row by row, left to right.
    void tabChainFollowsTheReadingOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("chain");
        // The windows share the controls at the beginning and end of the chain, and their own
        // boxes come in between. The three utility windows use other object names for the shared
        // controls than the rest.
        const QStringList frame{"Sourcebox", "Command1", "Destbox", "Command2"};
        const QStringList buttons{"OKButton0", "Stopbutton", "OKButton1"};
        const QStringList utility{"Text1_0", "Command1_0", "Text1_1", "Command1_1"};
        const QStringList utilityButtons{"Command2", "Command3", "Command4"};
        QTest::newRow("Tabform") << "Tabform" << frame + buttons;
        QTest::newRow("HTMLform") << "HTMLform" << frame + buttons;
        QTest::newRow("Misccon") << "Misccon" << frame + QStringList{"Delimiterlist"} + buttons;
        QTest::newRow("Combrecords") << "Combrecords" << frame + QStringList{"Specbox"} + buttons;
        QTest::newRow("Verticalform") << "Verticalform" << frame + QStringList{"Compressbox"} + buttons;
        for (const char* fixed : {"Fixedwform", "Conv2fix", "FW_restr"})
            QTest::newRow(fixed) << fixed << frame + QStringList{"Specbox", "Command3"} + buttons;
        QTest::newRow("Splitform") << "Splitform" << utility + QStringList{"NrChar"} + utilityButtons;
        QTest::newRow("Substitution") << "Substitution" << utility + QStringList{"Subst_0", "Subst_1"} + utilityButtons;
        QTest::newRow("Wrapform") << "Wrapform" << utility + QStringList{"MaxChar"} + utilityButtons;
    }
    void tabChainFollowsTheReadingOrder() {
        QFETCH(QString, window);
        QFETCH(QStringList, chain);
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        QWidget* method = w.showWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The walk starts at the first expected control, so the chain is checked from there on and
        // not from where the focus happens to be.
        QWidget* at = method->findChild<QWidget*>(chain.front());
        QVERIFY(at);
        QStringList walked{at->objectName()};
        for (int i = 1; i < chain.size(); ++i) {
            // Steps over what Tab would not stop at: widgets without Tab focus, hidden ones, those
            // that pass their focus on to another, and those outside this window. The focus chain
            // is a ring, so after the last control the walk comes round to the first; a control
            // too few in the window shows up as a repeated name.
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible() || at->focusProxy() != nullptr ||
                   !method->isAncestorOf(at));
            walked << at->objectName();
        }
        QCOMPARE(walked, chain);
    }

    void windowMenuArrangesAndPicksWindows() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.resize(1200, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.windowIcon().isNull());
        QVERIFY(!QApplication::windowIcon().isNull());
        for (const char* name : {"Tabform", "HTMLform", "Misccon"})
            w.showWindow(QString::fromLatin1(name));
        const QList<QMdiSubWindow*> subs = w.workArea()->subWindowList();
        QCOMPARE(subs.size(), 3);
        // Windows that open on one spot step aside, so none hides another.
        QVERIFY(subs[0]->pos() != subs[1]->pos() && subs[1]->pos() != subs[2]->pos());
        // Each window steps aside by the same distance as the one before it: with the first at 0
        // and the second at 20, the third has to be at 40.
        QCOMPARE(subs[1]->pos() - subs[0]->pos(), subs[2]->pos() - subs[1]->pos());

        auto* menu = w.findChild<QMenu*>(QStringLiteral("mnuWindow"));
        // The window list is brought up to date when the menu is about to show. The signal is sent
        // by hand, so the menu need not really open.
        emit menu->aboutToShow();
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
        // The windows are numbered in the order they were opened, and the star marks the active
        // one, here the last opened.
        QCOMPARE(entries, (QStringList{"&Cascade", "&Tile", "&Next", "&Previous", "-", "&1 Tab to Comma-Delimited",
                                       "&2 HTML Table Tags", "&3 Misc to Comma-Delimited *"}));
        // The third window is active, so Next goes round to the first.
        menu->findChild<QAction*>(QStringLiteral("mnuNext"))->trigger();
        QCOMPARE(w.workArea()->activeSubWindow(), subs[0]);
        // Positions 0 to 3 are the commands and 4 is the separator, so the windows start at 5 and
        // position 6 is the second one.
        menu->actions().at(6)->trigger();
        QCOMPARE(w.workArea()->activeSubWindow(), subs[1]);
        menu->findChild<QAction*>(QStringLiteral("mnuTile"))->trigger();
        // Tiled windows must lie wholly inside the visible work area; the first two are also
        // checked for not overlapping.
        const QRect area = w.workArea()->viewport()->rect();
        for (QMdiSubWindow* sub : subs)
            QVERIFY(area.contains(sub->geometry()));
        QVERIFY(!subs[0]->geometry().intersects(subs[1]->geometry()));
        menu->findChild<QAction*>(QStringLiteral("mnuCascade"))->trigger();
        QVERIFY(subs[0]->pos() != subs[1]->pos());
    }

    // The main window and the method window both have a Help menu reached by Alt+H. With the focus
    // in the method window, its own menu must open and the one in the main menu bar must stay
    // shut.
    void aMethodWindowsOwnMenuKeysWin() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        makeActive(w);
        auto* tab = qobject_cast<MethodWindow*>(w.showWindow(QStringLiteral("Tabform")));
        tab->sourceBox()->setFocus();
        QTest::keyClick(tab->sourceBox(), Qt::Key_H, Qt::AltModifier);
        auto* own = tab->findChild<QMenu*>(QStringLiteral("mnuHelp"));
        QTRY_VERIFY(own->isVisible());
        QVERIFY(!w.findChild<QMenu*>(QStringLiteral("mnuHelp"), Qt::FindDirectChildrenOnly) ||
                !w.menuBar()->findChild<QMenu*>(QStringLiteral("mnuHelp"))->isVisible());
        // An open popup menu takes the keyboard and mouse input, so it is closed before the test
        // ends.
        own->close();
    }

    void filesDropOnBoxes() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        auto* tab = qobject_cast<MethodWindow*>(w.showWindow(QStringLiteral("Tabform")));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QMimeData data;
        // The blank in the name shows that the box gets a plain local path and not a URL with the
        // blank encoded.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/in file.txt"))});
        QLineEdit* box = tab->destinationBox();
        // The events are sent straight to the widget, without a real drag. The enter event has to
        // be accepted first, as Qt delivers no drop to a widget that refused it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        QCOMPARE(box->text(), QStringLiteral("/data/in file.txt"));
        // The drop must fill only the box it landed on.
        QCOMPARE(tab->sourceBox()->text(), QString());
        // On the main window, the file goes to the source box that has the focus.
        makeActive(w);
        // The focus decides where a drop on the main window goes, so it is set before the events
        // are sent.
        tab->sourceBox()->setFocus();
        QDragEnterEvent enterMain(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enterMain);
        QVERIFY(enterMain.isAccepted());
        QDropEvent onMain(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &onMain);
        QCOMPARE(tab->sourceBox()->text(), QStringLiteral("/data/in file.txt"));
    }

    void progressShowsDuringARunOnly() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        auto* tab = qobject_cast<MethodWindow*>(w.showWindow(QStringLiteral("Tabform")));
        // With an interval of 0 even a run of 20 short lines yields, so there is something to
        // sample.
        tab->setYieldInterval(0);
        testing::TempDir dir;
        std::string lines;
        for (int i = 0; i < 20; ++i)
            lines += "x\ty\r\n";
        tab->sourceBox()->setText(QString::fromStdString(dir.write("in.txt", lines)));
        tab->destinationBox()->setText(QString::fromStdString(dir.path("out.csv")));
        std::vector<int> seen;
        // The click below returns only when the run is over, so the bar can be watched only from
        // inside the run, each time it yields.
        ui.on_yield = [&] {
            if (tab->progressBar()->isVisible())
                seen.push_back(tab->progressBar()->value());
        };
        QVERIFY(!tab->progressBar()->isVisible());
        tab->executeButton()->click();
        // Checked before the order, because an empty list counts as sorted and would prove
        // nothing.
        QVERIFY(!seen.empty());
        // The bar may stand still between two samples but must not go back.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(tab->progressBar()->value(), 1000); // the end is shown, then put away
        QVERIFY(!tab->progressBar()->isVisible());
    }

    void helpGoesWithTheProgram() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        HelpWindow* help = HelpWindow::showTopic(QStringLiteral("Tabform"));
        QVERIFY(help->isVisible());
        QVERIFY(!help->testAttribute(Qt::WA_QuitOnClose)); // it never keeps the program alive
        w.close();
        // Closing the main window must also do away with the help window, which is a window of its
        // own; instance() then gives null.
        QTRY_VERIFY(HelpWindow::instance() == nullptr);
        // Escape closes it; Back and Forward walk the pages seen.
        testing::TempDir dir;
        dir.write("Tabform.html", "<p>Tab</p>");
        dir.write("index.html", "<p>Contents</p>");
        // The program values are shared by the whole program, so a copy is kept to put them back.
        const ProgramValues saved = program();
        ProgramValues book = saved;
        // Points the help at the two small pages written above, so the test does not depend on the
        // real help pages.
        book.help_folder = dir.root().string();
        set_program(book);
        help = HelpWindow::showTopic(QStringLiteral("Tabform"));
        // Going to a second page gives the browser a history, without which Back would stay
        // disabled.
        help->browser()->setSource(QUrl::fromLocalFile(QString::fromStdString(dir.path("index.html"))));
        // Put back as soon as both pages were opened, before the checks that could end the test
        // early.
        set_program(saved);
        QVERIFY(help->backButton()->isEnabled());
        help->backButton()->click();
        // Back leads to the first page and leaves the second one ahead, which is what enables
        // Forward.
        QVERIFY(help->browser()->source().toString().endsWith(QStringLiteral("Tabform.html")));
        QVERIFY(help->forwardButton()->isEnabled());
        // The Escape key is sent only once the help window is active, since shortcuts do not reach
        // an inactive one.
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTest::keyClick(help->browser(), Qt::Key_Escape);
        QTRY_VERIFY(HelpWindow::instance() == nullptr);
    }

    // Files opened from the file manager: a CSV file in the reformatting window,
    // any other in Tabform's Source box.
    void filesGivenToTheProgramOpenTheirWindows() {
        testing::ScriptedUi ui;
        testing::TempDir dir;
        MainWindow w;
        w.show();
        const std::string csv = dir.write("people.csv", "\"Name\",\"City\"\r\n");
        const std::string tsv = dir.write("people.tsv", "a\tb\r\n");
        // Both files are given in one call, so each has to find its own window by its ending.
        w.openFiles({QString::fromStdString(csv), QString::fromStdString(tsv)});
        QWidget* reformat = w.openWindow(QStringLiteral("Asciiform"));
        QVERIFY(reformat);
        // The title of the reformatting window shows the path in capitals after three blanks.
        QCOMPARE(reformat->windowTitle(), QStringLiteral("ASCII Conversion Specification   ") +
                                              QString::fromStdString(csv).toUpper());
        auto* tab = qobject_cast<MethodWindow*>(w.openWindow(QStringLiteral("Tabform")));
        QCOMPARE(tab->sourceBox()->text(), QString::fromStdString(tsv));
        QVERIFY(ui.asked.empty());
        // Deleted here, before the main window and the temporary folder go at the end of the test.
        delete reformat;
    }

    void screenTextAndFileBytes() {
        // Western through the whole Windows-1252 table; UTF-8 as UTF-8.
        QCOMPARE(toQt("\x80\x96\xE9\x81"), QStringLiteral("\u20AC\u2013\u00E9\u0081"));
        // The bytes C3 A9 form one character, while the single E9 at the end is no valid UTF-8 and
        // is shown as its Western character. Both come out as the same letter.
        QCOMPARE(toQt("caf\xC3\xA9 \xE9", Encoding::Utf8), QStringLiteral("caf\u00E9 \u00E9"));
        // The way back from screen text to file bytes, with two characters whose Windows-1252
        // bytes differ from their Unicode values.
        QCOMPARE(encodeText(QStringLiteral("\u2013\u20AC"), Encoding::Western), std::optional<std::string>("\x96\x80"));
        QChar refused;
        // The arrow U+2192 has no byte in Windows-1252, so there is no result at all rather than a
        // replacement character, and the character at fault is handed back for the message.
        QCOMPARE(encodeText(QStringLiteral("a\u2192"), Encoding::Western, &refused), std::optional<std::string>());
        QCOMPARE(refused, QChar(0x2192));
        QCOMPARE(encodeText(QStringLiteral("a\u2192"), Encoding::Utf8), std::optional<std::string>("a\xE2\x86\x92"));
        // A message is read as UTF-8 only if all of it is valid. The single E9 at the end makes
        // the whole text Western, so C3 A9 becomes two characters here and one in the next check.
        QCOMPARE(messageToQt("/home/\xC3\xA9/x: caf\xE9"), QStringLiteral("/home/\u00C3\u00A9/x: caf\u00E9"));
        QCOMPARE(messageToQt("/home/\xC3\xA9"), QStringLiteral("/home/\u00E9"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file included after it
// holds the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
