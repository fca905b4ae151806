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
#include "app/support_window.h"
#include "core/program.h"
#include "support/scripted_ui.h"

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
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
