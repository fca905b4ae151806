#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

#include "app/main_window.h"
#include "methods/fixed/builder_window.h"
#include "support/scripted_ui.h"
#include "support/temp_files.h"

using namespace tabrino;
using tabrino::testing::read_file;

class BuilderWindowTest : public QObject {
    Q_OBJECT

    testing::TempDir dir;

    static QString q(const std::string& s) { return QString::fromStdString(s); }

    // The viewport point of the boundary before document position pos.
    static QPoint boundary(BuilderWindow& b, int pos) {
        QTextCursor c(b.textBox()->document());
        c.setPosition(pos);
        return b.textBox()->cursorRect(c).center();
    }

    static void drag(BuilderWindow& b, int from, int to) {
        QWidget* vp = b.textBox()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, boundary(b, from));
        QTest::mouseMove(vp, boundary(b, to));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, boundary(b, to));
    }

    static void trigger(BuilderWindow& b, const char* action) {
        b.findChild<QAction*>(QLatin1String(action))->trigger();
    }

private slots:
    void positionsCountLineBreaksAsTwoCharacters() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        w.findChild<QAction*>(QStringLiteral("mnuFixedBuilder"))->trigger();
        auto* b = w.findChild<BuilderWindow*>(QStringLiteral("Fixedtxt"));
        QVERIFY(b != nullptr);
        QCOMPARE(b->windowTitle(), QStringLiteral("Fixed-Width File Builder"));
        QVERIFY(b->positionBox()->text().isEmpty());
        b->setDocumentBytes("0123456789\r\nabcdef\r\nxyz");
        QTRY_VERIFY(b->textBox()->isVisible());
        QPlainTextEdit* t = b->textBox();
        t->setFocus();

        // Keys: the first character of the second line is at 13.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("13"));
        QTest::keyClick(t, Qt::Key_End);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("19"));
        // A keyboard selection shows its first character only.
        QTest::keyClick(t, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(t, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("17"));
        // Typing Enter makes a break that counts as CR LF.
        QTest::keyClick(t, Qt::Key_End);
        QTest::keyClick(t, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("21"));
        QCOMPARE(b->documentBytes(), QByteArray("0123456789\r\nabcdef\r\n\r\nxyz"));

        // Mouse: a click shows one number, a drag its first, last and length.
        drag(*b, 4, 4);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("5"));
        drag(*b, 2, 7);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("3 - 7 (5)"));
        // Over a line break: '9', CR, LF and 'a'.
        drag(*b, 9, 12);
        QCOMPARE(b->positionBox()->text(), QStringLiteral("10 - 13 (4)"));

        // New keeps the display until the next release.
        trigger(*b, "mnuNew");
        QCOMPARE(b->positionBox()->text(), QStringLiteral("10 - 13 (4)"));
        QVERIFY(t->toPlainText().isEmpty());
    }

    // The builder starts in its text, grows with its window, and shows large
    // positions whole.
    void startsInTheTextGrowsAndNeverCutsDigits() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.resize(1280, 1024);
        w.show();
        w.findChild<QAction*>(QStringLiteral("mnuFixedBuilder"))->trigger();
        auto* b = w.findChild<BuilderWindow*>(QStringLiteral("Fixedtxt"));
        QTRY_VERIFY(b->textBox()->hasFocus());
        auto* sub = qobject_cast<QMdiSubWindow*>(b->parentWidget());
        QVERIFY(sub->maximumWidth() > sub->width());
        sub->resize(sub->width() + 200, sub->height() + 100);
        QTRY_VERIFY(b->textBox()->width() > 700);

        // 13,600 lines of 98 characters and CR LF: 1,360,000 characters.
        QByteArray text;
        for (int i = 0; i < 13600; ++i)
            text += QByteArray(98, static_cast<char>('a' + i % 26)) + "\r\n";
        b->setDocumentBytes(text);
        QPlainTextEdit* t = b->textBox();
        t->moveCursor(QTextCursor::End);
        const int end = t->textCursor().position();
        QTest::qWait(0);
        drag(*b, end - 131, end);
        const QString shown = b->positionBox()->text();
        QCOMPARE(shown, QStringLiteral("1359868 - 1360000 (133)"));
        QLabel* box = b->positionBox();
        QVERIFY(QFontMetrics(box->font()).horizontalAdvance(shown) <= box->contentsRect().width());
    }

    void openAndSaveKeepTheBytes() {
        testing::ScriptedUi ui;
        BuilderWindow b;
        b.show();
        const QString filter = QStringLiteral("Text Files(*.txt)|*.txt");

        // Lone CR and LF are data, one character each, and come back as they were.
        const std::string crlf = "ab\r\ncd\r\n";
        const std::string odd = std::string("a\nb\rc\r\n\xe9\xa0 \r\n", 12);
        for (const std::string& bytes : {crlf, odd}) {
            const std::string path = dir.write("in.txt", bytes);
            ui.files = {q(path)};
            trigger(b, "mnuOpen");
            QCOMPARE(ui.filters.back(), filter);
            QCOMPARE(b.currentFileName(), q(path));
            trigger(b, "mnuSave");
            QCOMPARE(read_file(path), bytes);
        }
        // "b" stands after a, LF: position 3.
        QTextCursor c(b.textBox()->document());
        c.setPosition(2);
        b.textBox()->setTextCursor(c);
        QTest::keyClick(b.textBox(), Qt::Key_Shift);
        QCOMPARE(b.positionBox()->text(), QStringLiteral("3"));

        // Without a line end at the end, one CR LF is added, once.
        const std::string plain = dir.write("plain.txt", "xyz");
        ui.files = {q(plain)};
        trigger(b, "mnuOpen");
        trigger(b, "mnuSave");
        trigger(b, "mnuSave");
        QCOMPARE(read_file(plain), std::string("xyz\r\n"));

        // A failed open is silent and changes nothing.
        ui.files = {q(dir.path("missing.txt"))};
        trigger(b, "mnuOpen");
        QCOMPARE(b.currentFileName(), q(plain));
        QVERIFY(ui.asked.empty());

        // Save right after New asks for a name.
        trigger(b, "mnuNew");
        QVERIFY(b.currentFileName().isEmpty());
        QTest::keyClicks(b.textBox(), QStringLiteral("new"));
        const std::string fresh = dir.path("fresh.txt");
        ui.files = {q(fresh)};
        trigger(b, "mnuSave");
        QCOMPARE(read_file(fresh), std::string("new\r\n"));
        QCOMPARE(b.currentFileName(), q(fresh));
        QVERIFY(ui.asked.empty());
    }

    void saveAsAsksBeforeOverwritingAndReportsFailures() {
        testing::ScriptedUi ui;
        BuilderWindow b;
        b.setDocumentBytes("text");
        const std::string existing = dir.write("existing.txt", "keep");

        ui.files = {q(existing)};
        trigger(b, "mnuSaveAs");
        QCOMPARE(ui.asked.size(), std::size_t{1});
        QCOMPARE(ui.texts()[0], QStringLiteral("File already exists.  OK to over-write existing file?"));
        QCOMPARE(ui.asked[0].title, std::string("Please Note"));
        QCOMPARE(ui.asked[0].buttons, Buttons::OkCancel);
        QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
        // Cancel forgets the name and writes nothing.
        QVERIFY(b.currentFileName().isEmpty());
        QCOMPARE(read_file(existing), std::string("keep"));

        ui.files = {q(existing)};
        ui.answers = {Button::Ok};
        trigger(b, "mnuSaveAs");
        QCOMPARE(read_file(existing), std::string("text\r\n"));
        QCOMPARE(b.currentFileName(), q(existing));

        // A cancelled dialog is not reported; a failed write is.
        ui.asked.clear();
        ui.files = {std::nullopt};
        trigger(b, "mnuSaveAs");
        QVERIFY(ui.asked.empty());
        QCOMPARE(b.currentFileName(), q(existing));
        ui.files = {q(dir.path("no/such/folder.txt"))};
        trigger(b, "mnuSaveAs");
        QCOMPARE(ui.asked.size(), std::size_t{1});
        QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
        QVERIFY(ui.texts()[0].startsWith(QStringLiteral("Cannot save the file")));
    }

    // The position shown for the boundary before document position pos.
    static QString positionAt(BuilderWindow& b, int pos) {
        QTextCursor c(b.textBox()->document());
        c.setPosition(pos);
        b.textBox()->setTextCursor(c);
        QTest::keyClick(b.textBox(), Qt::Key_Shift);
        return b.positionBox()->text();
    }

    void textFilesOpenAsTheirTextAndSaveAsTheyWere() {
        testing::ScriptedUi ui;
        BuilderWindow b;
        b.show();
        struct Case {
            std::string bytes;
            QString shown;
            int pos;          // a document position
            QString position; // shown for it
            std::string saved;
        };
        const std::vector<Case> cases = {
            // UTF-8: é is one character, so is 😀 (two positions of the document).
            {"n\xc3\xa9\r\n\xf0\x9f\x98\x80x\r\n", QStringLiteral("né\n😀x\n"), 5, QStringLiteral("6"), ""},
            // LF line ends stay LF, and a line break counts one.
            {"ab\ncd\n\xc3\xa9", QStringLiteral("ab\ncd\né"), 6, QStringLiteral("7"), "ab\ncd\n\xc3\xa9\n"},
            // A mark and a byte that is not UTF-8 come back as they were.
            {"\xef\xbb\xbf" "a\xe9z\r\n", QString(), 3, QStringLiteral("4"), ""},
            // UTF-16 is shown as its text and saved as UTF-8 with a mark.
            {std::string("\xff\xfe\xe9\x00\r\x00\n\x00x\x00", 10), QStringLiteral("é\nx"), 2,
             QStringLiteral("4"), "\xef\xbb\xbf\xc3\xa9\r\nx\r\n"},
            // A Western file: every byte one character, 0x80 the euro sign.
            {"\x80 caf\xe9\r\nx", QStringLiteral("€ café\nx"), 7, QStringLiteral("9"), "\x80 caf\xe9\r\nx\r\n"},
        };
        for (const auto& c : cases) {
            const std::string path = dir.write("text.txt", c.bytes);
            ui.files = {q(path)};
            trigger(b, "mnuOpen");
            if (!c.shown.isNull())
                QCOMPARE(b.textBox()->toPlainText(), c.shown);
            QCOMPARE(positionAt(b, c.pos), c.position);
            trigger(b, "mnuSave");
            QCOMPARE(read_file(path), c.saved.empty() ? c.bytes : c.saved);
        }
        QVERIFY(ui.asked.empty());

        // Return in an LF file makes an LF.
        ui.files = {q(dir.write("lf.txt", "ab\ncd\n"))};
        trigger(b, "mnuOpen");
        QTextCursor c(b.textBox()->document());
        c.setPosition(1);
        b.textBox()->setTextCursor(c);
        QTest::keyClick(b.textBox(), Qt::Key_Return);
        QCOMPARE(b.positionBox()->text(), QStringLiteral("3"));
        QCOMPARE(b.documentBytes(), QByteArray("a\nb\ncd\n"));
    }

    void westernFilesRefuseWhatTheyCannotHold() {
        testing::ScriptedUi ui;
        BuilderWindow b;
        b.show();
        const std::string path = dir.write("western.txt", "caf\xe9\r\n");
        ui.files = {q(path)};
        trigger(b, "mnuOpen");
        QPlainTextEdit* t = b.textBox();
        t->moveCursor(QTextCursor::End);
        t->insertPlainText(QStringLiteral("€ → x"));
        trigger(b, "mnuSave");
        QCOMPARE(ui.asked.size(), std::size_t{1});
        QCOMPARE(ui.asked[0].icon, Icon::Exclamation);
        QVERIFY(ui.texts()[0].startsWith(QStringLiteral("The character U+2192 (\"→\") cannot be saved")));
        // Nothing was written, and the character is selected.
        QCOMPARE(read_file(path), std::string("caf\xe9\r\n"));
        QCOMPARE(t->textCursor().selectedText(), QStringLiteral("→"));
        // Save As refuses before its dialog.
        const std::size_t dialogs = ui.filters.size();
        trigger(b, "mnuSaveAs");
        QCOMPARE(ui.asked.size(), std::size_t{2});
        QCOMPARE(ui.filters.size(), dialogs);

        t->textCursor().removeSelectedText();
        trigger(b, "mnuSave");
        QCOMPARE(read_file(path), std::string("caf\xe9\r\n\x80  x\r\n"));

        // A new document is Western while it can be, else UTF-8.
        trigger(b, "mnuNew");
        t->insertPlainText(QStringLiteral("é"));
        const std::string fresh = dir.path("new-document.txt");
        ui.files = {q(fresh)};
        trigger(b, "mnuSave");
        QCOMPARE(read_file(fresh), std::string("\xe9\r\n"));
        t->insertPlainText(QStringLiteral("→"));
        trigger(b, "mnuSave");
        QCOMPARE(read_file(fresh), std::string("\xc3\xa9\xe2\x86\x92\r\n"));
        QCOMPARE(ui.asked.size(), std::size_t{2});
    }

    void closeEntryClosesTheWindow() {
        testing::ScriptedUi ui;
        MainWindow w;
        w.show();
        w.findChild<QAction*>(QStringLiteral("mnuFixedBuilder"))->trigger();
        QPointer<BuilderWindow> b = w.findChild<BuilderWindow*>(QStringLiteral("Fixedtxt"));
        trigger(*b, "mnuClose");
        QTRY_VERIFY(b.isNull());
    }
};

QTEST_MAIN(BuilderWindowTest)
#include "builder_window_test.moc"
