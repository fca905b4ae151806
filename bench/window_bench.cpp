// Times conversions through the real windows (offscreen, Execute clicked) so that
// they can be set beside the command line doing the same job:
//   tabrino_window_bench SOURCE DESTINATION            Tabform
//   tabrino_window_bench reformat SOURCE SPEC FOLDER   Asciiform, TEMP.TXT in FOLDER
//   tabrino_window_bench preview SOURCE                Asciiform's preview of 10 records
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <deque>

#include "app/main_window.h"
#include "app/method_window.h"
#include "app/ui_operations.h"
#include "core/program.h"
#include "methods/reformat/preview_pane.h"
#include "methods/reformat/reformat_window.h"
#include "methods/reformat/tool_strip.h"

namespace {

using namespace tabrino;

// Elapsed nanoseconds as seconds: 1,500,000,000 gives 1.5.
double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The real yield and wait pointer; dialogs answer with the names given, questions
// with their accepting button.
class BenchUi final : public UiOperations {
public:
    // The object installs itself for the whole program and withdraws when destroyed, so it must
    // outlive any window action that may ask it something.
    BenchUi() { setUi(this); }
    ~BenchUi() override { setUi(nullptr); }
    Button message(QWidget*, const Message& m) override {
        // Notices go to standard error, which leaves standard output to the timing line. Other
        // kinds are answered without a trace.
        if (m.kind == MessageKind::Notice)
            std::fprintf(stderr, "%s\n", m.text.c_str());
        return accepting_button(m.buttons);
    }
    // Open and save dialogs draw on one queue, so names must be queued in the order in which the
    // dialogs will ask.
    std::optional<QString> openFileName(QWidget*, const QString&, const QString&, bool) override { return next(); }
    std::optional<QString> saveFileName(QWidget*, const QString&, const QString&) override { return next(); }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void setWaitPointer(bool on) override { qt_.setWaitPointer(on); }
    void yield() override { qt_.yield(); }
    void showHelp(QWidget*, const QString&) override {}
    bool openWithDesktop(const QString&) override { return false; }
    void endProgram() override {}

    std::deque<QString> files;

private:
    // Each name is used once; with the queue empty, the dialog returns no name.
    std::optional<QString> next() {
        if (files.empty())
            return std::nullopt;
        QString f = files.front();
        files.pop_front();
        return f;
    }
    QtUiOperations qt_;
};

ReformatWindow* openReformat(MainWindow& main, BenchUi& ui, const QString& source) {
    auto* w = qobject_cast<ReformatWindow*>(main.showWindow(QStringLiteral("Asciiform")));
    // The name is queued before the action is triggered, because the file dialog asks for it while
    // the action runs.
    ui.files.push_back(source);
    w->findChild<QAction*>(QStringLiteral("mnuAscii"))->trigger();
    return w;
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    tabrino::MainWindow main;
    main.show();
    QElapsedTimer t;

    if (mode == QLatin1String("reformat") && argc == 5) {
        // The current values are copied and only the folder is changed, before the window opens,
        // so the rest of the program's settings stay as they were.
        ProgramValues values = program();
        values.program_folder = with_trailing_separator(argv[4]);
        set_program(values);
        BenchUi ui;
        ReformatWindow* w = openReformat(main, ui, QString::fromLocal8Bit(argv[2]));
        ui.files.push_back(QString::fromLocal8Bit(argv[3]));
        w->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
        // The clock starts once source and spec are loaded, so only Execute is timed. click()
        // calls its directly connected handlers before it returns.
        t.start();
        w->toolStrip()->executeButton()->click();
        std::printf("Asciiform Execute: %.3f s\n", seconds(t));
        // The window goes while the BenchUi is still installed, since ui is destroyed only on
        // leaving this block.
        delete w;
        return 0;
    }
    if (mode == QLatin1String("preview") && argc == 3) {
        BenchUi ui;
        ReformatWindow* w = openReformat(main, ui, QString::fromLocal8Bit(argv[2]));
        QEventLoop loop;
        // The preview announces its completion by a signal, so the clock is read only after the
        // loop has been ended by it. The connection must exist before the preview is shown.
        QObject::connect(w->preview(), &PreviewPane::refreshed, &loop, &QEventLoop::quit);
        t.start();
        w->setPreviewShown(true);
        loop.exec();
        std::printf("Asciiform preview of %d records: %.1f ms\n", PreviewPane::kRecords, seconds(t) * 1e3);
        delete w;
        return 0;
    }
    // What remains is the form with two names; any other count prints the usage and exits with 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabrino_window_bench SOURCE DESTINATION\n"
                             "       tabrino_window_bench reformat SOURCE SPEC FOLDER\n"
                             "       tabrino_window_bench preview SOURCE\n");
        return 2;
    }
    auto* w = qobject_cast<tabrino::MethodWindow*>(main.showWindow(QStringLiteral("Tabform")));
    // The names go straight into the boxes, so this mode queues none for file dialogs.
    w->sourceBox()->setText(QString::fromLocal8Bit(argv[1]));
    w->destinationBox()->setText(QString::fromLocal8Bit(argv[2]));
    t.start();
    w->executeButton()->click();
    std::printf("window: %.3f s\n", seconds(t));
    return 0;
}
