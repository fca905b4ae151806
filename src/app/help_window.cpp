#include "app/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "app/text_codec.h"
#include "core/program.h"

namespace tabrino {

namespace {
QPointer<HelpWindow> g_help;
}

HelpWindow::HelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setOpenExternalLinks(false);
    resize(720, 640);
}

HelpWindow* HelpWindow::instance() { return g_help; }

HelpWindow* HelpWindow::showTopic(const QString& topic) {
    if (g_help.isNull())
        g_help = new HelpWindow;
    g_help->open(topic);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

void HelpWindow::open(const QString& topic) {
    const QString book = toQt(program().help_file);
    setWindowTitle(toQt(program().application_name) + QStringLiteral(" Help"));
    QString page = book + QLatin1Char('/') + (topic.isEmpty() ? QStringLiteral("index") : topic) +
                   QStringLiteral(".html");
    if (!QFileInfo::exists(page))
        page = book + QStringLiteral("/index.html");
    if (!QFileInfo::exists(page)) {
        // The viewer, not the program, reports a missing help file.
        setPlainText(QStringLiteral("The help file %1 cannot be found.").arg(QDir::toNativeSeparators(book)));
        return;
    }
    setSearchPaths({book});
    setSource(QUrl::fromLocalFile(page));
}

} // namespace tabrino
