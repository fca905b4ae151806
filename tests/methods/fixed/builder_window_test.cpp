#include <QAction>
#include <QLabel>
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
