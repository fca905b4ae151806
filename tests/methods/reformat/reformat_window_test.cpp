/*
 * Drives the reformat window through its menus, mouse clicks and keys, and checks what the grid,
 * the dialogs and the files hold afterwards. A test first makes a ScriptedUi, which holds the
 * answers for the dialogs and records what was asked, and then an Opened, which shows a main
 * window and triggers its menu entry. Answers must be queued before the action that asks, because
 * the dialog takes them while that call is still running. The tests share one temporary folder,
 * which serves as the program folder, so files from an earlier test are still there, except
 * TEMP.TXT.
 */
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "app/main_window.h"
#include "core/program.h"
#include "methods/reformat/preview_pane.h"
#include "methods/reformat/reformat_window.h"
#include "methods/reformat/spec_grid_model.h"
#include "methods/reformat/tool_strip.h"
#include "support/run_cli.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"

using namespace tabrino;
using tabrino::testing::read_file;

namespace {

// Reads the bytes as UTF-8. That fits paths and ASCII cells, but a lone Western byte such as E9
// would not come out as its letter.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The window is top level and owned by nobody; each test deletes its own.
struct Opened {
    MainWindow main;
    // The guarded pointer turns null when the window is destroyed on closing. A test can then see
    // that it is gone, and the delete in the destructor does nothing.
    QPointer<ReformatWindow> w;
    Opened() {
        main.show();
        main.findChild<QAction*>(QStringLiteral("mnuReformat"))->trigger();
        w = qobject_cast<ReformatWindow*>(main.openWindow(QStringLiteral("Asciiform")));
        // Runs here are short and the on_yield hooks count yields or look at the window during
        // one, so the interval between yields is set to zero.
        w->setYieldInterval(0);
    }
    ~Opened() { delete w; }
    // Lets a test write w->model() for the window and w.cell() for the helpers of this struct; w.w
    // is the pointer itself, for calls that take a widget.
    ReformatWindow* operator->() const { return w; }

    // findChild gives null for an unknown name and the callers use the result at once, so the
    // names must match the window's object names exactly, as in mnuview with its small v.
    QAction* action(const char* name) const { return w->findChild<QAction*>(QString::fromLatin1(name)); }
    // Gives the bytes as the model stores them, in the encoding of the source, and not the text
    // the grid displays.
    const std::string& cell(int row, int column) const { return w->model()->cell(row, column); }
    std::vector<std::string> lineups() const {
        std::vector<std::string> v;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            v.push_back(cell(r, SpecGridModel::Lineup));
        return v;
    }
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table itself. Unlike pick(), this does not scroll the cell into view first.
    void click(int row, int column) const {
        QTableView* g = w->grid();
        const QRect r = g->visualRect(w->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Scrolls first, because an entry's rectangle may lie outside the viewport until the entry is
    // in view, and the click would then miss it.
    void pick(QListWidget* list, int row) const {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Open ASCII file through the menu with the dialog answering `path`.
    void openSource(testing::ScriptedUi& ui, const std::string& path) const {
        ui.files.push_back(qs(path));
        action("mnuAscii")->trigger();
    }
};

} // namespace

// Qt Test calls initTestCase once before the tests, cleanupTestCase once after them, and init
// before each test. A slot ending in _data fills a table for the slot of the same name, which then
// runs once per row, each time with a new window but in the same folder.
class ReformatWindowTest : public QObject {
    Q_OBJECT

    testing::TempDir dir;
    // set_program() changes values that outlive a single window, so the old ones are kept here and
    // put back by cleanupTestCase.
    ProgramValues savedProgram;

    std::string temp() const { return dir.path("TEMP.TXT"); }
    // Ends in a slash because the window's messages print the folder and TEMP.TXT with nothing
    // between them.
    std::string folder() const { return dir.root().string() + "/"; }

private slots:
    // Has to happen before a window opens: the temporary folder becomes the program folder, so
    // TEMP.TXT is written there and Formats.txt is read from there.
    void initTestCase() {
        savedProgram = program();
        ProgramValues here = savedProgram;
        here.program_folder = folder();
        set_program(here);
    }
    void cleanupTestCase() { set_program(savedProgram); }
    // A TEMP.TXT left by an earlier test or row would make Execute ask about appending. Removing a
    // file that does not exist is no error.
    void init() { std::filesystem::remove(temp()); }

    void startsAsTheMainWindowsEntryOpensIt() {
        testing::ScriptedUi ui;
        // Written before the window opens and removed right after, so the extra format entry
        // checked below must have been read during opening, and later tests get the list without
        // it.
        dir.write("Formats.txt", "MASK=[1][2]\r\n");
        Opened w;
        std::filesystem::remove(dir.path("Formats.txt"));
        QVERIFY(w.main.findChild<QAction*>(QStringLiteral("mnuReformat"))->isEnabled());
        QVERIFY(w->isWindow());
        QVERIFY(w.main.workArea()->subWindowList().isEmpty()); // not a child of the work area
        QCOMPARE(w->windowTitle(), QStringLiteral("Ascii Conversion Specification"));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));

        // Flattens each menu to one string, with a dash for a separator and the shortcut after the
        // text, so that a single comparison covers the order, the mnemonic letters and the keys.
        QStringList menus;
        for (QAction* m : w->findChild<QMenuBar*>()->actions()) {
            QStringList entries;
            for (QAction* a : m->menu()->actions())
                entries << (a->isSeparator() ? QStringLiteral("-")
                                             : a->text() + (a->shortcut().isEmpty() ? QString() : QLatin1Char(' ') + a->shortcut().toString()));
            menus << m->text() + QStringLiteral(": ") + entries.join(QStringLiteral(" | "));
        }
        QCOMPARE(menus, (QStringList{
            "&File: Open ASCI&I file Ctrl+I | - | &New Spec File | &Open Spec File Ctrl+O | &Save Spec File Ctrl+S | "
            "Save &As Spec File Ctrl+A | - | View &TEMP.TXT file | - | &Delete TEMP.TXT Ctrl+D | - | "
            "Create Vertical &List | Convert Fixed Length Files | - | &Close",
            "&Edit: &Clear Screen | &Populate Destination Lineup | &Insert Item Shift+Ins | &Remove Item Shift+Del | - | "
            "Pre&view F5",
            "&Help: Online &Help | Technical &Support | &TechInfo"}));
        // Save stays off while the spec has no file name; specFilesSaveOpenAndTheChangedFlag()
        // follows it through naming, New and Open.
        QVERIFY(!w.action("mnuSave")->isEnabled());

        // Before a source is open only buttons 0, 1 and 8 show. isVisibleTo() asks whether a
        // widget would show whenever the window does, so the answer does not depend on the window
        // being on screen already.
        ToolStrip* strip = w->toolStrip();
        for (int i = 0; i < ToolStrip::kButtons; ++i)
            QCOMPARE(strip->button(i)->isVisibleTo(w.w), i == 0 || i == 1 || i == 8);
        // Each button begins where the one before it ends. The hidden ones are checked as well, so
        // they must keep their places, and the strip does not shift when they appear.
        for (int i = 1; i < ToolStrip::kButtons; ++i)
            QCOMPARE(strip->button(i)->x(), strip->button(i - 1)->x() + strip->button(i - 1)->width());
        QVERIFY(!strip->executeButton()->isVisibleTo(w.w));
        QVERIFY(!strip->stopButton()->isVisibleTo(w.w));
        QCOMPARE(strip->executeButton()->text(), QStringLiteral("&Execute"));
        QCOMPARE(strip->stopButton()->text(), QStringLiteral("&STOP"));
        QVERIFY(!w->progressBar()->isVisibleTo(w.w));
        QVERIFY(!w->formatList()->isVisibleTo(w.w) && !w->lineupList()->isVisibleTo(w.w));

        QCOMPARE(w->model()->rowCount(), 1);
        QStringList captions;
        for (int c = 0; c < SpecGridModel::ColumnCount; ++c)
            captions << w->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"", "Source", "Destination Lineup", "Text", "Format"}));
        QCOMPARE(w->grid()->currentIndex(), w->model()->index(0, 1));
        // Later tests pick formats by position in this list: 0 is (none), 1 asks for a custom
        // format, 2 is Upper Case, 3 Lower Case, 9 Numeric and 10 Truncate. An entry added before
        // these would make those tests pick the wrong format.
        QCOMPARE(w->formatList()->count(), 20);
        QCOMPARE(w->formatList()->item(18)->text(), QString());
        QCOMPARE(w->formatList()->item(19)->text(), QStringLiteral("MASK=[1][2]"));
        QCOMPARE(w->lineupList()->count(), 1);

        // Each activation prints the instructions, after one yield.
        w->activateWindow();
        QTRY_COMPARE(strip->instructions()->text(), QStringLiteral("Press red folder icon \nand open an ASCII file"));

        // The entry brings the open window forward instead of making another.
        ReformatWindow* first = w.w;
        w.main.findChild<QAction*>(QStringLiteral("mnuReformat"))->trigger();
        QCOMPARE(w.main.openWindow(QStringLiteral("Asciiform")), first);
    }

    void openAsciiFileSamplesTheFirstRecord() {
        testing::ScriptedUi ui;
        Opened w;
        const std::string five = dir.write("five.csv", "a,\"Customer name\",c,d,e\r\n1,2,3,4,5\r\n");
        w.openSource(ui, five);
        QCOMPARE(ui.filters.back(), QStringLiteral("All(*.*)|*.*"));
        // Five sampled fields plus 19 empty rows. The same sum gives 22 rows for three fields, 19
        // for a blank first line and 1019 for a thousand fields.
        QCOMPARE(w->model()->rowCount(), 24); // 25 counting the caption row
        QCOMPARE(w.cell(1, SpecGridModel::Number), "2");
        QCOMPARE(w.cell(1, SpecGridModel::Source), "Customer name");
        // The grid keeps the whole name, while the list cuts it to 12 characters: Customer name
        // has 13, so its entry ends in nam. Picking the entry from the list later stores the cut
        // form.
        QCOMPARE(w.cell(1, SpecGridModel::Lineup), "2  Customer name");
        QCOMPARE(w.cell(5, SpecGridModel::Lineup), "");
        // One entry for (none) and one for each of the five fields.
        QCOMPARE(w->lineupList()->count(), 6);
        QCOMPARE(w->lineupList()->item(2)->text(), QStringLiteral("2  Customer nam"));
        QCOMPARE(w->windowTitle(), QStringLiteral("ASCII Conversion Specification   ") + qs(five).toUpper());
        QVERIFY(w->toolStrip()->executeButton()->isVisibleTo(w.w));
        for (int i = 2; i <= 7; ++i)
            QVERIFY(w->toolStrip()->button(i)->isVisibleTo(w.w));
        QVERIFY(w->toolStrip()->instructions()->text().isEmpty());
        QVERIFY(ui.asked.empty());

        // A file that cannot be sampled says why and changes nothing.
        struct Case {
            // Both failures happen while sampling, and the checks after each one show that the
            // earlier source and its 24 rows are still in place.
            std::string path;
            const char* message;
        };
        for (const Case& c : {Case{dir.path("none.csv"), "Cannot open the source file"},
                              Case{dir.write("empty.csv", ""), "is empty."}}) {
            ui.asked.clear();
            w.openSource(ui, c.path);
            QCOMPARE(ui.asked.size(), 1u);
            QVERIFY2(ui.asked[0].text.find(c.message) != std::string::npos, ui.asked[0].text.c_str());
            QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
            QCOMPARE(w->model()->rowCount(), 24);
            QCOMPARE(w->sourceFile(), qs(five));
        }

        // With unsaved changes: Cancel keeps everything; a cancelled dialog clears the flag.
        w.click(0, SpecGridModel::Format);
        w.pick(w->formatList(), 2);
        QVERIFY(w->changed());
        ui.asked.clear();
        ui.answers = {Button::Cancel};
        w.openSource(ui, dir.write("other.csv", "x\r\n"));
        QCOMPARE(ui.texts(), std::vector<QString>{
            "The document has changed and you have not saved it.  Do you want to save it now?"});
        QCOMPARE(ui.asked[0].buttons, Buttons::YesNoCancel);
        QCOMPARE(ui.asked[0].title, std::string());
        QCOMPARE(w->sourceFile(), qs(five));
        QVERIFY(w->formatList()->isVisible());
        // Cancel ended the command before its file dialog, so the path queued by openSource() is
        // still waiting and the next dialog would take it.
        ui.files.clear();
        ui.answers = {Button::No};
        // nullopt stands for a file dialog closed without a choice.
        ui.files.push_back(std::nullopt);
        w.action("mnuAscii")->trigger();
        QVERIFY(!w->changed());
        QCOMPARE(w.cell(0, SpecGridModel::Format), "Upper Case");

        // Yes saves the grid as it was before the command.
        w.pick(w->formatList(), 3);
        ui.answers = {Button::Yes};
        // Two dialogs take these in order: first Save As, since the spec has no name yet, then the
        // one that opens the new source. Swapped, the spec would be written over blank.csv.
        ui.files = {qs(dir.path("before.asc")), qs(dir.write("blank.csv", "\r\nx,y\r\n"))};
        w.action("mnuAscii")->trigger();
        // A spec line is lineup, text and format with tabs between them, so an empty text leaves
        // two tabs side by side. Only the head of the file is compared, because the lines of the
        // empty rows follow.
        const std::string saved = "1  a\t\tLower Case\r\n";
        QCOMPARE(read_file(dir.path("before.asc")).substr(0, saved.size()), saved);
        // A blank first line is a record without fields: only the empty rows.
        QCOMPARE(w->model()->rowCount(), 19);
        QCOMPARE(w->lineupList()->count(), 1);

        // A thousand fields make a thousand rows and entries.
        std::string wide;
        for (int k = 1; k <= 1000; ++k)
            wide += (k > 1 ? "," : "") + std::to_string(k);
        w.openSource(ui, dir.write("wide.csv", wide + "\r\n" + wide + "\r\n"));
        QCOMPARE(w->model()->rowCount(), 1019);
        QCOMPARE(w->lineupList()->count(), 1001);
        w->toolStrip()->executeButton()->click();
        // Every field is a number and stays without quotes, and a sampled lineup sends each field
        // to its own place, so the output equals the input byte for byte.
        QCOMPARE(read_file(temp()), wide + "\r\n" + wide + "\r\n");
    }

    // The answer is what the text prompt returns. The message is the beginning of the expected
    // complaint, and where it is empty no message may appear at all.
    void cellPicksShowTheirListOrAskForText_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("lineupShown");
        QTest::addColumn<bool>("formatShown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("lineup") << 2 << "" << true << false << "old" << "";
        QTest::newRow("format") << 4 << "" << false << true << "old" << "";
        QTest::newRow("source keeps the list") << 1 << "" << false << true << "old" << "";
        QTest::newRow("text typed") << 3 << " Dear [2] " << false << false << " Dear [2] " << "";
        // An empty answer clears the cell. Spaces, a tab or a character that cannot be stored keep
        // the old text and bring a message instead.
        QTest::newRow("text cancelled") << 3 << "" << false << false << "" << "";
        QTest::newRow("text of spaces") << 3 << "   " << false << false << "old"
                                        << "Spaces are not allowed.  To create a blank field, use the 'Blank' format option.";
        // Tabs separate the columns of a spec file, so a text holding one would be split when the
        // file is read back.
        QTest::newRow("text with a tab") << 3 << "a\tb" << false << false << "old" << "A spec file cannot hold a tab";
        // With this plain ASCII source the text must fit a one-byte code page. With a UTF-8 source
        // the same arrow is accepted, which textIsShownAndStoredInTheSourcesEncoding() checks.
        QTest::newRow("text beyond the code page") << 3 << "a\u2192b" << false << false << "old"
                                                   << "The character U+2192 cannot be stored";
    }
    // Each row clicks one cell while the format list is showing. Lineup swaps in its own list,
    // Format keeps this one, Source leaves the lists alone, and Text hides both and asks for the
    // text.
    void cellPicksShowTheirListOrAskForText() {
        QFETCH(int, column);
        QFETCH(QString, answer);
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("three.csv", "a,b,c\r\n"));
        // A known value tells a cell that was left alone from one that was cleared or written.
        w->model()->setCell(1, SpecGridModel::Text, "old");
        w.click(1, SpecGridModel::Format); // the format list is up before the pick
        ui.inputs = {answer};
        w.click(1, column);
        QFETCH(bool, lineupShown);
        QFETCH(bool, formatShown);
        QCOMPARE(w->lineupList()->isVisible(), lineupShown);
        QCOMPARE(w->formatList()->isVisible(), formatShown);
        QFETCH(QString, text);
        QCOMPARE(qs(w.cell(1, SpecGridModel::Text)), text);
        if (column == SpecGridModel::Text) {
            QCOMPARE(ui.prompts, std::vector<QString>{
                "Enter the fixed (constant) text.  Field references for merge must be enclosed in brackets [ ]"});
        }
        QFETCH(QString, message);
        QCOMPARE(ui.asked.empty(), message.isEmpty());
        if (!message.isEmpty()) {
            QVERIFY(ui.texts()[0].startsWith(message));
            QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
        }
    }

    void listPicksFillTheirColumn_data() {
        QTest::addColumn<bool>("lineupList");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("cell");
        QTest::newRow("(none) empties") << false << 0 << "" << "";
        QTest::newRow("named format") << false << 2 << "" << "Upper Case";
        QTest::newRow("empty entry") << false << 18 << "" << "";
        // A custom format loses the spaces around it, and an answer that is empty or only spaces
        // leaves the cell as it was. This differs from the Text column, where an empty answer
        // clears the cell.
        QTest::newRow("customize trimmed") << false << 1 << "  #0.0  " << "#0.0";
        QTest::newRow("customize spaces") << false << 1 << "   " << "old";
        QTest::newRow("customize cancelled") << false << 1 << "" << "old";
        // The number is trimmed and put behind Truncate=, so " 12 " becomes Truncate=12. Zero,
        // letters and an empty answer keep the old format.
        QTest::newRow("truncate 12") << false << 10 << " 12 " << "Truncate=12";
        QTest::newRow("truncate 0") << false << 10 << "0" << "old";
        QTest::newRow("truncate abc") << false << 10 << "abc" << "old";
        QTest::newRow("truncate cancelled") << false << 10 << "" << "old";
        QTest::newRow("lineup (none)") << true << 0 << "" << "";
        // The name is cut to 12 characters, so A rather long name is stored as A rather lon behind
        // its field number.
        QTest::newRow("lineup field") << true << 2 << "" << "2  A rather lon";
    }
    void listPicksFillTheirColumn() {
        QFETCH(bool, lineupList);
        QFETCH(int, entry);
        QFETCH(QString, answer);
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("two.csv", "a,A rather long name\r\n"));
        const int column = lineupList ? SpecGridModel::Lineup : SpecGridModel::Format;
        // Writing through the model does not mark the spec as changed, so the flag seen after the
        // pick comes from the pick alone.
        w->model()->setCell(1, column, "old");
        w.click(1, column);
        QVERIFY(!w->changed());
        ui.inputs = {answer};
        QListWidget* list = lineupList ? w->lineupList() : w->formatList();
        w.pick(list, entry);
        QFETCH(QString, cell);
        QCOMPARE(qs(w.cell(1, column)), cell);
        // The flag goes up with each pick, also when the prompt was cancelled and the cell still
        // reads old.
        QVERIFY(w->changed());
        QVERIFY(list->isVisible());
        if (!lineupList && entry == 1)
            QCOMPARE(ui.prompts, std::vector<QString>{"Enter the format specification"});
        if (!lineupList && entry == 10)
            QCOMPARE(ui.prompts, std::vector<QString>{"Enter maximum number of character for the field"});

        // Each list writes its own column, whatever cell was picked last.
        w.click(1, SpecGridModel::Source);
        w.pick(list, 0);
        QCOMPARE(w.cell(1, SpecGridModel::Source), "A rather long name");
        QCOMPARE(w.cell(1, column), "");
    }

    // The grid holds A to E in its first five lineups and Z in the last one, and its size never
    // changes. Inserting moves the rows from the picked one down, so Z falls off the end. Removing
    // moves the rows below it up, so Z reaches the row before the last and an empty row follows
    // it. At the last row both simply replace Z with an empty row.
    void insertAndRemoveKeepTheReferenceColumns_data() {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("row"); // -1: the last row
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("last");
        QTest::newRow("insert at 2") << true << 1 << QStringList{"A", "", "B", "C", "D", "E"} << QStringList{"", ""};
        QTest::newRow("remove at 2") << false << 1 << QStringList{"A", "C", "D", "E", "", ""} << QStringList{"Z", ""};
        QTest::newRow("insert at the last") << true << -1 << QStringList{"A", "B", "C", "D", "E", ""} << QStringList{"", ""};
        QTest::newRow("remove at the last") << false << -1 << QStringList{"A", "B", "C", "D", "E", ""} << QStringList{"", ""};
    }
    void insertAndRemoveKeepTheReferenceColumns() {
        QFETCH(bool, insert);
        QFETCH(int, row);
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("five.csv", "a,b,c,d,e\r\n"));
        const int rows = w->model()->rowCount();
        // As long as the grid, so that back() is the grid's last row and Z shows what happens at
        // the very end.
        std::vector<SpecRow> spec(static_cast<std::size_t>(rows));
        for (int i = 0; i < 5; ++i)
            spec[static_cast<std::size_t>(i)].lineup = std::string(1, static_cast<char>('A' + i));
        spec.back().lineup = "Z";
        w->model()->setSpecRows(spec);
        // The row count is known only once the source is open, so the table says -1 and the last
        // row is worked out here.
        if (row < 0)
            row = rows - 1;
        w.click(row, SpecGridModel::Source);
        w.action(insert ? "mnuInsert" : "mnuRemove")->trigger();
        QFETCH(QStringList, first);
        QFETCH(QStringList, last);
        QStringList gotFirst, gotLast;
        for (int i = 0; i < 6; ++i)
            gotFirst << qs(w.cell(i, SpecGridModel::Lineup));
        gotLast << qs(w.cell(rows - 2, SpecGridModel::Lineup)) << qs(w.cell(rows - 1, SpecGridModel::Lineup));
        QCOMPARE(gotFirst, first);
        QCOMPARE(gotLast, last);
        QCOMPARE(w.cell(1, SpecGridModel::Source), "b"); // the reference columns never move
        // The picked cell stays current, so a second insert or remove works on the same row.
        QCOMPARE(w->grid()->currentIndex(), w->model()->index(row, SpecGridModel::Source));
    }

    void specFilesSaveOpenAndTheChangedFlag() {
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("code.csv", "Code,Name,City\r\n"));
        w.click(0, SpecGridModel::Format);
        w.pick(w->formatList(), 2);
        QVERIFY(w->changed());

        // The tool strip's Save runs Save As while there is no name; ".asc" is added.
        ui.files.push_back(qs(dir.path("spec")));
        w->toolStrip()->button(4)->click();
        QCOMPARE(ui.filters.back(), QStringLiteral("ASCII Spec Files(*.asc)|*.asc"));
        const std::string spec = dir.path("spec.asc");
        QCOMPARE(w->currentFileName(), qs(spec));
        // Three sampled rows and 19 empty ones. Each empty row is written too, as its two tabs, so
        // the file has a line for each of the 22 rows of the grid.
        std::string expected = "1  Code\t\tUpper Case\r\n2  Name\t\t\r\n3  City\t\t\r\n";
        for (int i = 0; i < 19; ++i)
            expected += "\t\t\r\n";
        QCOMPARE(read_file(spec), expected);
        QVERIFY(!w->changed());
        QVERIFY(w.action("mnuSave")->isEnabled());

        // Save As onto an existing file asks; Cancel writes nothing and forgets the name.
        w.pick(w->formatList(), 3);
        ui.files.push_back(qs(spec));
        ui.answers = {Button::Cancel};
        w.action("mnuSaveAs")->trigger();
        QCOMPARE(ui.texts().back(), QStringLiteral("File already exists.  OK to over-write existing file?"));
        QCOMPARE(ui.asked.back().title, std::string("Please Note"));
        QCOMPARE(ui.asked.back().buttons, Buttons::OkCancel);
        QCOMPARE(ui.asked.back().icon, Icon::Exclamation);
        QCOMPARE(read_file(spec), expected);
        QVERIFY(w->currentFileName().isEmpty());
        QVERIFY(w->changed());

        // A failed save says so and the spec stays marked as changed.
        ui.files.push_back(qs(dir.path("no/such/folder/x.asc")));
        w.action("mnuSaveAs")->trigger();
        QVERIFY(ui.texts().back().startsWith(QStringLiteral("Cannot create the spec file")));
        QVERIFY(ui.texts().back().endsWith(QStringLiteral("The spec is not saved.")));
        QVERIFY(w->changed());

        // Yes to the question with a save that fails again abandons the command.
        ui.asked.clear();
        ui.answers = {Button::Yes};
        w.action("mnuNew")->trigger();
        // One is the question whether to save, the other the message about the save that failed.
        // The Lower Case format below shows that New then cleared nothing.
        QCOMPARE(ui.asked.size(), 2u);
        QCOMPARE(w.cell(0, SpecGridModel::Format), "Lower Case");
        QVERIFY(w->changed());

        // New asks under its own title; No clears the spec but keeps the sample.
        ui.asked.clear();
        ui.answers = {Button::No};
        w.action("mnuNew")->trigger();
        QCOMPARE(ui.asked.size(), 1u);
        QCOMPARE(ui.asked[0].title, std::string("New"));
        QCOMPARE(ui.asked[0].buttons, Buttons::YesNoCancel);
        QVERIFY(!w->changed());
        QVERIFY(!w.action("mnuSave")->isEnabled());
        QCOMPARE(w.cell(0, SpecGridModel::Lineup), "");
        QCOMPARE(w.cell(0, SpecGridModel::Source), "Code");

        // Open fills as many rows as the file has lines and leaves the rest alone.
        w->model()->setCell(5, SpecGridModel::Lineup, "kept");
        ui.asked.clear();
        // The first line has no tabs and still fills its lineup. The fourth holds only tabs but
        // counts as a line, so the City line lands in the fifth row and the sixth keeps its value.
        ui.files.push_back(qs(dir.write("five.asc", "1  Code\r\n\tUSA\t\r\n\t\tLower Case\r\n\t\t\r\n3  City\t\tMASK=[1]\r\n")));
        w.action("mnuOpen")->trigger();
        QVERIFY(ui.asked.empty()); // nothing changed, nothing asked
        QCOMPARE(w.lineups(), (std::vector<std::string>{"1  Code", "", "", "", "3  City", "kept", "", "", "", "", "", "",
                                                        "", "", "", "", "", "", "", "", "", ""}));
        QCOMPARE(w.cell(1, SpecGridModel::Text), "USA");
        QCOMPARE(w.cell(2, SpecGridModel::Format), "Lower Case");
        QVERIFY(w.action("mnuSave")->isEnabled());

        // A file with more filled lines than the grid has rows: said, and Save asks
        // for a name rather than dropping those lines from it.
        std::string longer;
        for (int i = 0; i < 23; ++i)
            longer += "\t\t\r\n";
        const std::string long_spec = dir.write("long.asc", longer + "9  Far\t\t\r\n");
        w.click(0, SpecGridModel::Format); // makes a change, so Open asks first
        w.pick(w->formatList(), 2);
        ui.asked.clear();
        ui.answers = {Button::No};
        ui.files.push_back(qs(long_spec));
        w.action("mnuOpen")->trigger();
        QCOMPARE(ui.asked.size(), 2u);
        QVERIFY(ui.texts()[1].contains(QStringLiteral("were not read")));
        QVERIFY(w->currentFileName().isEmpty());
        // Counted beforehand, so that one more filter afterwards shows that Save opened a file
        // dialog. The dialog is cancelled, and the long file must still hold its last line.
        const std::size_t dialogs = ui.filters.size();
        ui.files.push_back(std::nullopt);
        w.action("mnuSave")->trigger();
        QCOMPARE(ui.filters.size(), dialogs + 1);
        QCOMPARE(read_file(long_spec), longer + "9  Far\t\t\r\n");

        // Bytes above 0x7F and LF line ends come back exactly.
        ui.files.push_back(qs(dir.write("high.asc", "1  \xE9t\xE9\t\xA0x\tMASK=[1]\xFF\n\t\t\n")));
        // A byte such as E9 or FF is no valid UTF-8 here, so the cells must keep it as it is. Only
        // the line ends change on saving, from LF to CR LF.
        w.action("mnuOpen")->trigger();
        QCOMPARE(w.cell(0, SpecGridModel::Lineup), "1  \xE9t\xE9");
        QCOMPARE(w.cell(0, SpecGridModel::Format), "MASK=[1]\xFF");
        ui.files.push_back(qs(dir.path("high-copy.asc")));
        w.action("mnuSaveAs")->trigger();
        const std::string high = "1  \xE9t\xE9\t\xA0x\tMASK=[1]\xFF\r\n\t\t\r\n";
        QCOMPARE(read_file(dir.path("high-copy.asc")).substr(0, high.size()), high);
    }

    void tempFileCommandsAndLinks() {
        testing::ScriptedUi ui;
        Opened w;
        // This question prints the folder in upper case, unlike the other messages, so the
        // expected text is built the same way. QString does the conversion, which covers letters
        // beyond ASCII as well.
        const std::string question = "OK to delete the " +
                                     QString::fromStdString(folder()).toUpper().toStdString() + "TEMP.TXT file?";
        w.action("mnuDelete")->trigger(); // nothing to delete: only the question
        QCOMPARE(ui.asked.size(), 1u);
        QCOMPARE(ui.asked[0].text, question);
        QCOMPARE(ui.asked[0].title, std::string("Delete"));
        QCOMPARE(ui.asked[0].buttons, Buttons::YesNoCancel);
        QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
        dir.write("TEMP.TXT", "x\r\n");
        // The answers are taken in order, so the first command must leave the file and the second
        // must remove it.
        ui.answers = {Button::No, Button::Yes};
        w.action("mnuDelete")->trigger();
        QVERIFY(std::filesystem::exists(temp()));
        w.action("mnuDelete")->trigger();
        QVERIFY(!std::filesystem::exists(temp()));

        ui.asked.clear();
        w.action("mnuview")->trigger();
        QVERIFY(ui.opened.empty());
        QVERIFY(ui.texts().at(0).startsWith(QStringLiteral("There is no TEMP.TXT in ") + qs(folder())));
        dir.write("TEMP.TXT", "x\r\n");
        w.action("mnuview")->trigger();
        QCOMPARE(ui.opened, std::vector<QString>{qs(temp())});
        // Makes the scripted viewer fail to start although TEMP.TXT exists, which must give a
        // message of its own and not the one about a missing file.
        ui.viewerStarts = false;
        w.action("mnuview")->trigger();
        QVERIFY(ui.texts().back().startsWith(QStringLiteral("No viewer for text files could be started")));

        // These three windows open inside the main window's work area, unlike the reformat window.
        // The names are sorted before the comparison, so the order in which the area lists them
        // does not matter.
        w.action("mnuVerticalList")->trigger();
        w.action("mnufixedlength")->trigger();
        w.action("mnuSupport")->trigger();
        QStringList inWorkArea;
        for (QMdiSubWindow* sub : w.main.workArea()->subWindowList())
            inWorkArea << sub->widget()->objectName();
        inWorkArea.sort();
        QCOMPARE(inWorkArea, (QStringList{"Fixedwform", "Support", "Verticalform"}));
        ui.asked.clear();
        w.action("mnuTechinfo")->trigger();
        QCOMPARE(ui.texts(), std::vector<QString>{"Application: Tabrino 5.0 (07-Feb-97)"});
        w.action("mnuOnlinehelp")->trigger();
        w->toolStrip()->button(8)->click();
        QCOMPARE(ui.helpTopics, (std::vector<QString>{"Asciiform", "Asciiform"}));
    }

    // The same question leads to different ends. From the Close entry, Yes saves and stays, and No
    // ends the program. From the close box, Yes saves and ends the program, while No closes just
    // this window. With nothing changed both end the program without asking, and a Yes whose save
    // is cancelled closes nothing.
    void closingEndsTheProgramOrAsksFirst_data() {
        QTest::addColumn<bool>("menu");     // the Close entry, else the close box
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");    // Button, when asked
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("ended");
        // Means the window object. An ended program is only counted by the scripted UI, so the
        // window is still there in the rows that end it.
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("Close, nothing changed") << true << false << 0 << false << true << true;
        QTest::newRow("Close, Yes saves and stays") << true << true << int(Button::Yes) << true << false << true;
        QTest::newRow("Close, No ends") << true << true << int(Button::No) << false << true << true;
        QTest::newRow("close box, nothing changed") << false << false << 0 << false << true << true;
        QTest::newRow("close box, Yes saves and ends") << false << true << int(Button::Yes) << true << true << true;
        QTest::newRow("close box, No closes only") << false << true << int(Button::No) << false << false << false;
        QTest::newRow("close box, Yes but the save is cancelled") << false << true << int(Button::Yes) << false << false << true;
    }
    void closingEndsTheProgramOrAsksFirst() {
        QFETCH(bool, menu);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("c.csv", "a,b\r\n"));
        if (changed) {
            // Typed text alone marks the spec as changed, so closing asks.
            ui.inputs = {QStringLiteral("USA")};
            w.click(0, SpecGridModel::Text);
        }
        // Rows without a change carry 0 here. It is never taken as an answer, because nothing may
        // be asked in them.
        ui.answers = {static_cast<Button>(answer)};
        const std::string spec = dir.path("closing.asc");
        // A file left by an earlier row would make the saved check pass by itself, and Save As
        // would ask about overwriting it.
        std::filesystem::remove(spec);
        QFETCH(bool, saved);
        // The single row that asks, answers Yes and yet expects no saved file is the one whose
        // Save As dialog must be cancelled. The other rows get a path, which waits unused where
        // nothing is saved.
        if (saved || !changed || answer != int(Button::Yes))
            ui.files.push_back(qs(spec));
        else
            ui.files.push_back(std::nullopt); // the Save As dialog is cancelled
        if (menu)
            w.action("mnuClose")->trigger();
        else
            w->close();
        QCOMPARE(ui.asked.size(), changed ? 1u : 0u);
        if (changed) {
            QCOMPARE(ui.texts()[0], QStringLiteral("The document has changed and you have not saved it.  Do you want to save it now?"));
            QCOMPARE(ui.asked[0].buttons, Buttons::YesNo);
            QCOMPARE(ui.asked[0].icon, Icon::Question);
        }
        QFETCH(bool, ended);
        QFETCH(bool, stillOpen);
        QCOMPARE(std::filesystem::exists(spec), saved);
        QCOMPARE(ui.programEnds, ended ? 1 : 0);
        // Waits, because a closed window may be destroyed only once the event loop has run.
        QTRY_COMPARE(!w.w.isNull(), stillOpen);
        if (!stillOpen) {
            // The main window opens it afresh.
            w.main.findChild<QAction*>(QStringLiteral("mnuReformat"))->trigger();
            // The old pointer has turned null, so the new window is put in its place and the
            // destructor of Opened deletes that one.
            w.w = qobject_cast<ReformatWindow*>(w.main.openWindow(QStringLiteral("Asciiform")));
            QCOMPARE(w->windowTitle(), QStringLiteral("Ascii Conversion Specification"));
            QCOMPARE(w->model()->rowCount(), 1);
        }
    }

    void clearScreenAndPopulate() {
        testing::ScriptedUi ui;
        Opened w;
        const std::string source = dir.write("pop.csv", "1,\"Smith, Anne\",Oslo\r\n");
        w.openSource(ui, source);
        w.click(1, SpecGridModel::Format);
        w.pick(w->formatList(), 2);
        w->model()->setCell(2, SpecGridModel::Text, "x");
        w.action("mnuClear")->trigger();
        // All 22 rows lose their lineup, text and format, while the Source column keeps the sample
        // and the first row becomes current.
        QCOMPARE(w.lineups(), std::vector<std::string>(22));
        QCOMPARE(w.cell(1, SpecGridModel::Format), "");
        QCOMPARE(w.cell(1, SpecGridModel::Source), "Smith, Anne");
        QVERIFY(!w->formatList()->isVisible());
        QCOMPARE(w->grid()->currentIndex(), w->model()->index(0, SpecGridModel::Source));

        w->model()->setCell(0, SpecGridModel::Format, "Upper Case");
        w.click(0, SpecGridModel::Lineup);
        // Populate samples the source again: it fills the lineups from the fields, drops the
        // format set just above and hides the list that the click had opened.
        w.action("mnuPopulate")->trigger();
        QCOMPARE(w->model()->rowCount(), 22); // 23 counting the caption row
        QCOMPARE(w.cell(1, SpecGridModel::Lineup), "2  Smith, Anne");
        QCOMPARE(w.cell(0, SpecGridModel::Format), "");
        QVERIFY(!w->lineupList()->isVisible());
        QVERIFY(w->changed()); // the flag is left as it was

        // A source that became empty leaves one empty row; one that is gone changes nothing.
        dir.write("pop.csv", "");
        w.action("mnuPopulate")->trigger();
        QCOMPARE(w->model()->rowCount(), 1);
        std::filesystem::remove(source);
        w->model()->setCell(0, SpecGridModel::Lineup, "kept");
        w.action("mnuPopulate")->trigger();
        QCOMPARE(w.cell(0, SpecGridModel::Lineup), "kept");
        // Neither case brings a message, unlike the command that opens a source, which says why a
        // file cannot be sampled.
        QVERIFY(ui.asked.empty());
    }

    void executeWritesWhatTheCommandLineWrites() {
        testing::ScriptedUi ui;
        Opened w;
        // The header line is a record like the others, so the file has 12 records, enough for the
        // progress bar to appear and move.
        std::string source = "\"Name\",\"City\",\"Amount\"\r\n";
        for (int i = 0; i < 11; ++i)
            source += "\"anne  lee\",\" Oslo\"," + std::to_string(1000 + i) + "\r\n";
        const std::string src = dir.write("run.csv", source);
        // The order of the lines sets the order of the output: field 2 comes first, then field 1
        // inside a text, then field 3.
        const std::string spec = dir.write("run.asc", "2  City\t\tAll Trim\r\n1  Name\tDear [1]\tProper Case\r\n3  Amount\t\t#,##0.00\r\n");
        w.openSource(ui, src);
        ui.files.push_back(qs(spec));
        w.action("mnuOpen")->trigger();
        std::vector<bool> barShown;
        // Records for each yield whether the bar is showing. The hook refers to local variables,
        // so it is taken off again right after the run.
        ui.on_yield = [&] { barShown.push_back(w->progressBar()->isVisible()); };
        QTest::mouseClick(w->toolStrip()->executeButton(), Qt::LeftButton);
        ui.on_yield = nullptr;
        QCOMPARE(ui.texts(), std::vector<QString>{"The converted file has been saved in " + qs(folder()) +
                                                  "TEMP.TXT.  You can view it from the File menu."});
        // The command line gets the same spec and source but an output of its own, and must write
        // the same bytes as the window.
        const auto cli = testing::run_cli({"reformat", "--spec", spec, "--output", dir.path("cli.txt"), src});
        QCOMPARE(cli.status, 0);
        QCOMPARE(read_file(temp()), read_file(dir.path("cli.txt")));
        // The header takes 29 bytes with its line end, and the last three show the second record.
        // Dear [1] has become Dear Name, Amount passes the number format as text, and All Trim has
        // removed the space before Oslo.
        QCOMPARE(read_file(temp()).substr(0, 32), std::string("\"City\",\"Dear Name\",\"Amount\"\r\n\"Os"));

        // Twelve records: the bar comes with the fifth, moves at the tenth, and goes at the end.
        QCOMPARE(w->progressUpdates(), 2);
        QVERIFY(!barShown.empty() && !barShown.front() && barShown.back());
        QVERIFY(!w->progressBar()->isVisible());
        QVERIFY(!w->toolStrip()->stopButton()->isVisible());
        // The busy state goes on once and off once for the whole run, not for each record.
        QCOMPARE(ui.busy, (std::vector<bool>{true, false}));

        // A non-empty TEMP.TXT is asked about; No leaves it as it was.
        ui.asked.clear();
        ui.answers = {Button::No};
        const std::string before = read_file(temp());
        w->toolStrip()->executeButton()->click();
        QCOMPARE(ui.texts(), std::vector<QString>{qs(folder()) + "TEMP.TXT is not empty.  OK to append?  To delete the "
                                                  "file, choose Delete from the File menu."});
        QCOMPARE(ui.asked[0].title, std::string("TEMP.TXT"));
        QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
        QCOMPARE(read_file(temp()), before);

        // Four records never show the bar.
        std::filesystem::remove(temp());
        dir.write("run.csv", "a,b,1\r\nc,d,2\r\ne,f,3\r\ng,h,4\r\n");
        bool barSeen = false;
        ui.on_yield = [&] { barSeen = barSeen || w->progressBar()->isVisible(); };
        w->toolStrip()->executeButton()->click();
        ui.on_yield = nullptr;
        QVERIFY(!barSeen);
        // Still the two updates from the run of twelve records: neither the refused run nor this
        // one of four has added to the count.
        QCOMPARE(w->progressUpdates(), 2);
    }

    void stopAsksBeforeEachRecordAndExecuteWaitsForTheRun() {
        testing::ScriptedUi ui;
        Opened w;
        std::string source;
        for (int i = 0; i < 50; ++i)
            source += "r" + std::to_string(i) + "\r\n";
        w.openSource(ui, dir.write("stop.csv", source));
        int yields = 0;
        bool stopShown = false, executeEnabled = true;
        ui.on_yield = [&] {
            // The counter passes 6 once, so the clicks happen once. They are made inside a yield,
            // which is where a user's clicks reach a run in progress.
            if (++yields == 6) {
                stopShown = w->toolStrip()->stopButton()->isVisible();
                executeEnabled = w->toolStrip()->executeButton()->isEnabled();
                w->toolStrip()->executeButton()->click(); // nothing: one run at a time
                QTest::mouseClick(w->toolStrip()->stopButton(), Qt::LeftButton);
            }
        };
        // A single press of STOP brings the question twice. No lets the run go on but leaves the
        // stop pending, so the question returns before the next record, and Yes ends the run
        // there.
        ui.answers = {Button::No, Button::Yes};
        w->toolStrip()->executeButton()->click();
        ui.on_yield = nullptr;
        QVERIFY(stopShown);
        QVERIFY(!executeEnabled);
        QCOMPARE(ui.texts(), (std::vector<QString>{"OK to abort the process?", "OK to abort the process?"}));
        QCOMPARE(ui.asked[0].title, std::string("Stop"));
        QCOMPARE(ui.asked[0].buttons, Buttons::YesNoCancel);
        // The question came before the record after the press and once more; then
        // nothing of the stop is left.
        const std::string written = read_file(temp());
        // The records written before the Yes stay in the file, four of the 50.
        QCOMPARE(std::count(written.begin(), written.end(), '\n'), 4);
        QVERIFY(!w->toolStrip()->stopButton()->isVisible());
        QVERIFY(w->toolStrip()->executeButton()->isEnabled());
        QVERIFY(!w->isRunning());
    }

    // The first column names how the test breaks the run; the second is the beginning of the
    // message that must follow.
    void runFailuresAreSaidAndTheWindowStaysUsable_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("source gone") << "gone" << "Cannot open the source file";
        QTest::newRow("TEMP.TXT cannot be opened") << "folder" << "Cannot open the output file";
        QTest::newRow("numeric") << "numeric" << "Non-numeric field in numeric designated field (Anne)";
        QTest::newRow("disk full") << "full" << "Error writing";
    }
    void runFailuresAreSaidAndTheWindowStaysUsable() {
        QFETCH(QString, what);
        testing::ScriptedUi ui;
        Opened w;
        // The first record would pass as numeric and the second would not, so a numeric run fails
        // after it has already written something.
        const std::string src = dir.write("fail.csv", "\"1\",x\r\n\"Anne\",y\r\n");
        w.openSource(ui, src);
        if (what == QLatin1String("gone"))
            std::filesystem::remove(src);
        if (what == QLatin1String("folder")) {
            // A folder in TEMP.TXT's place: the append question is answered Yes.
            std::filesystem::create_directory(temp());
            ui.answers = {Button::Yes};
        }
        // The link leads to a Linux device that reports no space left, so the file opens normally
        // and the failure comes with the writing.
        if (what == QLatin1String("full"))
            std::filesystem::create_symlink("/dev/full", temp()); // every write fails
        // Numeric on the first field accepts 1 and refuses Anne.
        if (what == QLatin1String("numeric")) {
            w.click(0, SpecGridModel::Format);
            w.pick(w->formatList(), 9);
        }
        w->toolStrip()->executeButton()->click();
        QFETCH(QString, message);
        QVERIFY2(ui.texts().back().startsWith(message), qPrintable(ui.texts().back()));
        QCOMPARE(ui.asked.back().icon, Icon::Exclamation);
        QVERIFY(w->toolStrip()->executeButton()->isEnabled());
        QVERIFY(!w->toolStrip()->stopButton()->isVisible());
        QVERIFY(!w->progressBar()->isVisible());
        // The good record stays in the file. Numeric has taken the quotes from 1, while x, quoted
        // nowhere in the source, now has them.
        if (what == QLatin1String("numeric"))
            QCOMPARE(read_file(temp()), std::string("1,\"x\"\r\n"));
        // By now the path may be a file, a folder or a link. remove_all() takes each of them, and
        // of a link it removes the link and not the device behind it.
        std::filesystem::remove_all(temp());
    }

    // Timer1 shows the hint for the place the pointer is over, and Timer2 takes it away again.
    // While a hint is up it follows the pointer at once; after it has gone, Timer1 must tick
    // before the next one shows. The ticks are mostly called directly, so that the steps need no
    // waiting.
    void hintsFollowThePointer() {
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("h.csv", "a\r\n"));
        ToolStrip* strip = w->toolStrip();
        QLabel* hint = strip->hintBox();
        QCOMPARE(strip->timer1()->interval(), 600);
        QCOMPARE(strip->timer2()->interval(), 1200);
        // A button's own x counts from the edge of the strip, while the hint is placed in the
        // window's coordinates, so the button's corner is mapped to the window before the two are
        // compared.
        const auto left = [&](QWidget* c) { return c->mapTo(w.w, QPoint(0, 0)).x(); };

        strip->pointerOverButton(1); // the gap has no hint
        QVERIFY(strip->timer1()->isActive() && strip->timer2()->isActive());
        strip->timer1Tick();
        QVERIFY(hint->isHidden());

        strip->pointerOverButton(3);
        QVERIFY(hint->isHidden()); // Timer1 shows it
        strip->timer1Tick();
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Open Spec File"));
        QCOMPARE(hint->x(), left(strip->button(3)));
        // The hint sits one pixel below the lower edge of the strip.
        QCOMPARE(hint->y(), strip->mapTo(w.w, QPoint(0, strip->height())).y() + 1);

        strip->pointerOverButton(4); // follows at once
        QCOMPARE(hint->text(), QStringLiteral("Save Spec File"));
        QCOMPARE(hint->x(), left(strip->button(4)));
        strip->pointerOverButton(7);
        QCOMPARE(hint->text(), QStringLiteral("View TEMP.EXE file"));

        strip->pointerOverExecute();
        QCOMPARE(hint->text(), QStringLiteral("Convert ASCII file"));
        QCOMPARE(hint->x(), left(strip->executeButton()));

        strip->timer2Tick();
        QVERIFY(hint->isHidden());
        // Timer1 is now stopped and Timer2 still runs, so the hint cannot come back by itself
        // while the pointer rests.
        QVERIFY(!strip->timer1()->isActive() && strip->timer2()->isActive());
        strip->pointerOverExecute(); // hidden: Timer1 shows it
        QVERIFY(hint->isHidden());
        strip->timer1Tick();
        QVERIFY(hint->isVisible());
        strip->pointerOverBackground();
        QVERIFY(hint->isHidden());
        QVERIFY(!strip->timer1()->isActive());

        // With the real pointer and clock: the hint shows, then goes when the pointer rests.
        QTest::mouseMove(strip->button(5), QPoint(10, 10));
        // Timer1 needs 600 ms and Timer2 1200, so 3000 leaves room for a slow machine. The text is
        // checked together with the visibility, so a hint for another button does not count.
        QTRY_VERIFY_WITH_TIMEOUT(hint->isVisible() && hint->text() == QStringLiteral("Insert Item"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(hint->isHidden(), 3000);

        // A click runs the command and puts the hint away.
        strip->pointerOverButton(6);
        strip->timer1Tick();
        w.click(0, SpecGridModel::Source);
        w->model()->setCell(0, SpecGridModel::Lineup, "A");
        // Button 5 inserts at the current row, which is the first, so A moves down to the second
        // row. That shows that the click reached the command as well as hiding the hint.
        QTest::mouseClick(strip->button(5), Qt::LeftButton);
        QCOMPARE(w.cell(1, SpecGridModel::Lineup), "A");
        QVERIFY(hint->isHidden());
        QVERIFY(!strip->timer1()->isActive());
    }

    void previewShowsTheRecordsExecuteWouldWrite() {
        testing::ScriptedUi ui;
        Opened w;
        QAction* toggle = w.action("mnuPreview");
        toggle->trigger();
        QVERIFY(w->preview()->isVisible());
        // The preview fills after the command has returned, so each look at it waits first.
        // Without a source its one entry is a note on what to do.
        QTRY_COMPARE(w->preview()->list()->count(), 1);
        QCOMPARE(w->preview()->list()->item(0)->text(), QStringLiteral("Open an ASCII file to see its first records here."));

        std::string source;
        for (int i = 0; i < 14; ++i)
            source += "\"n" + std::to_string(i) + "\",\"Anne\"\r\n";
        w.openSource(ui, dir.write("p.csv", source));
        QTRY_VERIFY(!w->preview()->busy());
        // The source has 14 records, of which the preview shows the first ten. Their numbers are
        // padded to two places, which gives the space before the 1.
        QTRY_COMPARE(w->preview()->list()->count(), 10);
        QCOMPARE(w->preview()->list()->item(0)->text(), QStringLiteral(" 1  \"n0\",\"Anne\""));

        // A change shows at once what it would do, a run-ending field included.
        w.click(1, SpecGridModel::Format);
        w.pick(w->formatList(), 9); // Numeric
        QTRY_VERIFY(!w->preview()->busy());
        // Anne stands in the second field of each record, so the very first one fails and a single
        // entry replaces the ten.
        QTRY_COMPARE(w->preview()->list()->count(), 1);
        QCOMPARE(w->preview()->list()->item(0)->text(),
                 QStringLiteral("Execute would stop here: Non-numeric field in numeric designated field (Anne)"));
        // The failure is told in the list alone: the preview asks nothing and writes no TEMP.TXT,
        // even when the run would stop.
        QVERIFY(ui.asked.empty());
        QVERIFY(!std::filesystem::exists(temp()));
        toggle->trigger();
        QVERIFY(!w->preview()->isVisible());
    }

    void textIsShownAndStoredInTheSourcesEncoding() {
        testing::ScriptedUi ui;
        Opened w;
        // Reads what the grid displays, decoded from the source's encoding, while w.cell() gives
        // the stored bytes. The checks below compare the two for the same cell.
        auto shown = [&w](int row, int column) { return w->model()->data(w->model()->index(row, column)).toString(); };
        auto* label = w->findChild<QLabel*>(QStringLiteral("Textformat"));
        QVERIFY(label != nullptr && label->text().isEmpty());
        // Before any source, bytes show as Western.
        w->model()->setCell(0, SpecGridModel::Text, "\xE9");
        QCOMPARE(shown(0, SpecGridModel::Text), QStringLiteral("\u00E9"));

        // The literal is split after A9 because the c of cole is a hex digit and would be read as
        // part of the escape.
        w.openSource(ui, dir.write("u.csv", "\"\xC3\xA9" "cole\",b\r\n"));
        QCOMPARE(shown(0, SpecGridModel::Source), QStringLiteral("\u00E9" "cole"));
        QCOMPARE(w->lineupList()->item(1)->text(), QStringLiteral("1  \u00E9" "cole"));
        QCOMPARE(label->text(), QStringLiteral("UTF-8, CR LF line ends"));
        // A character beyond Latin-1 is stored as UTF-8, and Execute reads the source as such.
        ui.inputs = {QStringLiteral("\u2192 [1]")};
        w.click(1, SpecGridModel::Text);
        QVERIFY(ui.asked.empty());
        // E2 86 92 is U+2192 in UTF-8.
        QCOMPARE(w.cell(1, SpecGridModel::Text), "\xE2\x86\x92 [1]");
        QCOMPARE(shown(1, SpecGridModel::Text), QStringLiteral("\u2192 [1]"));
        w.click(0, SpecGridModel::Format);
        w.pick(w->formatList(), 2); // Upper Case
        w->toolStrip()->executeButton()->click();
        // Upper Case acts on the first field's own output only. The [1] inside the second row's
        // text takes the value from the source, so école stays in lower case after the arrow.
        QCOMPARE(read_file(temp()), "\"\xC3\x89" "COLE\",\"\xE2\x86\x92 \xC3\xA9" "cole\"\r\n");

        // A Western file holds the euro sign and the en dash, not an arrow.
        ui.answers = {Button::No};
        w.openSource(ui, dir.write("w.csv", "caf\xE9,b\r\n"));
        QCOMPARE(shown(0, SpecGridModel::Source), QStringLiteral("caf\u00E9"));
        QCOMPARE(label->text(), QStringLiteral("Western (Windows-1252), CR LF line ends"));
        ui.asked.clear();
        ui.inputs = {QStringLiteral("\u20AC\u2013")};
        w.click(1, SpecGridModel::Text);
        QVERIFY(ui.asked.empty());
        // Windows-1252 has the euro sign at 80 and the en dash at 96, so each of them is stored as
        // one byte.
        QCOMPARE(w.cell(1, SpecGridModel::Text), "\x80\x96");
        ui.inputs = {QStringLiteral("a\u2192b")};
        w.click(1, SpecGridModel::Text);
        QCOMPARE(ui.asked.size(), 1u);
        QVERIFY(ui.texts()[0].startsWith(QStringLiteral("The character U+2192 cannot be stored")));
        // The refused text leaves the one stored before it.
        QCOMPARE(w.cell(1, SpecGridModel::Text), "\x80\x96");
    }

    void theKeyboardReachesEveryPick() {
        testing::ScriptedUi ui;
        Opened w;
        w.openSource(ui, dir.write("k.csv", "a,b\r\n"));
        w->activateWindow();
        // The menu shortcuts used further down need an active window, so the test stops here if
        // the platform does not activate this one.
        QVERIFY(QTest::qWaitForWindowActive(w.w));
        QTableView* grid = w->grid();
        grid->setFocus();
        // Moving only moves; Enter picks the cell, as a click does.
        QTest::keyClick(grid, Qt::Key_Right);
        // The window starts in the Source column, so two steps right pass Destination Lineup and
        // end in Text.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), int(SpecGridModel::Text));
        QVERIFY(ui.prompts.empty());
        ui.inputs = {QStringLiteral("typed")};
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w.cell(0, SpecGridModel::Text), "typed");
        QTest::keyClick(grid, Qt::Key_Right);
        // F2 picks the current cell just as Enter does, which for the Format column brings up its
        // list.
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(w->formatList()->isVisible());
        QListWidget* list = w->formatList();
        list->setFocus();
        // Moving through the list writes nothing yet; the Enter after it picks the entry.
        list->setCurrentRow(3);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.cell(0, SpecGridModel::Format), "Lower Case");
        // The menus' keys reach the commands from the grid too.
        grid->setFocus();
        // Ctrl+A is Save As here and would otherwise wait for a path. The dialog is cancelled, and
        // the recorded filter shows that it was the right one.
        ui.files.push_back(std::nullopt);
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ui.filters.back(), QStringLiteral("ASCII Spec Files(*.asc)|*.asc"));
        w->model()->setCell(0, SpecGridModel::Lineup, "A");
        // The current row is still the first, so the insert moves A down to the second.
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(w.cell(1, SpecGridModel::Lineup), "A");
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        // Ctrl+E has run Execute; init() removed TEMP.TXT before the test, so the file must come
        // from this run.
        QVERIFY(std::filesystem::exists(temp()));
        QTest::keyClick(grid, Qt::Key_F1);
        QCOMPARE(ui.helpTopics, std::vector<QString>{"Asciiform"});
    }
};

QTEST_MAIN(ReformatWindowTest)
#include "reformat_window_test.moc"
