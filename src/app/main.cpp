#include <QApplication>
#include <QScreen>

#include "app/main_window.h"
#include "app/text_codec.h"
#include "core/program.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tabrino::set_program(
        tabrino::program_values_for(tabrino::pathFromQt(QCoreApplication::applicationFilePath())));
    // The name behind the user's data and settings folders. No display name: the
    // platform would add it to every window's caption, which the windows word themselves.
    QApplication::setApplicationName(QStringLiteral("tabrino"));
    tabrino::MainWindow window;
    // Without a window manager a maximize request is ignored: fill the screen first.
    if (QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    // Files opened with the program from the file manager.
    QStringList files = QApplication::arguments();
    files.removeFirst();
    window.openFiles(files);
    return QApplication::exec();
}
