#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "app/main_window.h"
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
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void programValuesFollowTheProgramFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("help");
        QTest::newRow("folder") << "/opt/tabrino/bin/tabrino" << "/opt/tabrino/bin/" << "/opt/tabrino/bin/tabrino.hlp";
        QTest::newRow("root") << "/tabrino.exe" << "/" << "/tabrino.hlp";
    }
    void programValuesFollowTheProgramFile() {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, help);
        ProgramValues v = program_values_for(file.toStdString());
        QCOMPARE(QString::fromStdString(v.program_folder), folder);
        QCOMPARE(QString::fromStdString(v.help_file), help);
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
        QCOMPARE(ui.asked.size(), 1u);
        QCOMPARE(QString::fromStdString(ui.asked[0].text), QStringLiteral("Application: Tabrino 5.0 (07-Feb-97)"));
        QCOMPARE(QString::fromStdString(ui.asked[0].title), QStringLiteral("TechInfo"));
        QCOMPARE(ui.asked[0].icon, Icon::Information);

        w.findChild<QAction*>(QStringLiteral("mnuSupport"))->trigger();
        auto* support = w.findChild<SupportWindow*>(QStringLiteral("Support"));
        QVERIFY(support);
        QVERIFY(support->findChild<QLabel*>(QStringLiteral("Label1"))->text().contains(QStringLiteral("\n\n")));
        QCOMPARE(support->findChild<QPushButton*>(QStringLiteral("Closebutton"))->text(), QStringLiteral("&Close"));
        QTest::keyClick(support->findChild<QPushButton*>(QStringLiteral("Closebutton")), Qt::Key_Return);
        QTRY_VERIFY(w.findChild<SupportWindow*>(QStringLiteral("Support")) == nullptr);

        w.findChild<QAction*>(QStringLiteral("mnuTabconversion"))->trigger();
        auto* tab = w.findChild<QWidget*>(QStringLiteral("Tabform"));
        tab->findChild<QAction*>(QStringLiteral("mnuOnlineHelp"))->trigger();
        QTest::keyClick(tab->findChild<QLineEdit*>(QStringLiteral("Sourcebox")), Qt::Key_F1);
        QCOMPARE(ui.helpTopics, (std::vector<QString>{"Tabform", "Tabform"}));
    }

    void optionsChooseTheTextOfEveryRunAndAreRemembered() {
        testing::ScriptedUi ui;
        setTextChoice({});
        {
            MainWindow w;
            QStringList menus;
            for (QAction* m : w.menuBar()->actions())
                menus << m->text();
            QCOMPARE(menus, (QStringList{"&Methods", "&Options", "&Help"}));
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
        tab->sourceBox()->setText(QString::fromStdString(dir.write("in.txt", "a\tb\r\nc\n")));
        tab->destinationBox()->setText(QString::fromStdString(dir.path("out.csv")));
        tab->executeButton()->click();
        QCOMPARE(testing::read_file(dir.path("out.csv")), std::string("\"a\",\"b\"\r\n\"c\"\r\n"));
        QCOMPARE(tab->textFormatLabel()->text(), QStringLiteral("Western (Windows-1252), LF line ends"));
        setTextChoice({});
    }

    void screenTextAndFileBytes() {
        // Western through the whole Windows-1252 table; UTF-8 as UTF-8.
        QCOMPARE(toQt("\x80\x96\xE9\x81"), QStringLiteral("\u20AC\u2013\u00E9\u0081"));
        QCOMPARE(toQt("caf\xC3\xA9 \xE9", Encoding::Utf8), QStringLiteral("caf\u00E9 \u00E9"));
        QCOMPARE(encodeText(QStringLiteral("\u2013\u20AC"), Encoding::Western), std::optional<std::string>("\x96\x80"));
        QChar refused;
        QCOMPARE(encodeText(QStringLiteral("a\u2192"), Encoding::Western, &refused), std::optional<std::string>());
        QCOMPARE(refused, QChar(0x2192));
        QCOMPARE(encodeText(QStringLiteral("a\u2192"), Encoding::Utf8), std::optional<std::string>("a\xE2\x86\x92"));
        QCOMPARE(messageToQt("/home/\xC3\xA9/x: caf\xE9"), QStringLiteral("/home/\u00C3\u00A9/x: caf\u00E9"));
        QCOMPARE(messageToQt("/home/\xC3\xA9"), QStringLiteral("/home/\u00E9"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
