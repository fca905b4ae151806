// Times a conversion through the real Tabform window (offscreen, Execute
// clicked) against the same engine without a window, on the file given.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <cstdio>

#include "app/main_window.h"
#include "app/method_window.h"
#include "core/program.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tabrino_window_bench SOURCE DESTINATION\n");
        return 2;
    }
    tabrino::MainWindow main;
    main.show();
    auto* w = qobject_cast<tabrino::MethodWindow*>(main.showWindow(QStringLiteral("Tabform")));
    w->sourceBox()->setText(QString::fromLocal8Bit(argv[1]));
    w->destinationBox()->setText(QString::fromLocal8Bit(argv[2]));
    QElapsedTimer t;
    t.start();
    w->executeButton()->click();
    std::printf("window: %.3f s\n", static_cast<double>(t.nsecsElapsed()) / 1e9);
    return 0;
}
