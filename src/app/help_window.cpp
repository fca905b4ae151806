/*
 * Shows HTML help pages in a single reusable window with Back and Forward buttons. showTopic
 * creates the window on first use, lets open choose the page and then brings the window to the
 * front, so a later request reuses it and keeps its browsing history. The window is deleted when
 * closed, and the guarded pointer g_help then reads null, which is how the next request knows to
 * build a fresh one.
 */
#include "app/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/text_codec.h"
#include "core/program.h"

namespace tabrino {

namespace {
QPointer<HelpWindow> g_help;
}

HelpWindow::HelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("Back"));
    back_->setText(QStringLiteral("Back"));
    back_->setArrowType(Qt::LeftArrow);
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setShortcut(QKeySequence::Back);
    forward_ = new QToolButton(this);
    forward_->setObjectName(QStringLiteral("Forward"));
    forward_->setText(QStringLiteral("Forward"));
    forward_->setArrowType(Qt::RightArrow);
    forward_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    forward_->setShortcut(QKeySequence::Forward);
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch();
    layout->addLayout(bar);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    layout->addWidget(browser_);
    // A new browser has no history, so both buttons start disabled; from then on the browser's own
    // signals switch them.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    place();
}

void HelpWindow::place() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // An available area of 1920 by 1040 at the origin gives w = min(720, 960) = 720 and h =
    // min(832, 800) = 800, and the window goes to x = 1919 - 720 - 8 = 1191, y = 104.
    const int w = std::min(720, area.width() / 2);
    const int h = std::min(area.height() * 4 / 5, 800);
    resize(w, h);
    // At the right edge, clear of the main window's menu bar.
    move(area.right() - w - 8, area.top() + area.height() / 10);
}

// Null before the first showTopic and again once a closed window has been deleted, so callers must
// check.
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
    const QString book = QString::fromLocal8Bit(program().help_folder);
    setWindowTitle(toQt(program().application_name) + QStringLiteral(" Help"));
    QString page = book + QLatin1Char('/') + (topic.isEmpty() ? QStringLiteral("index") : topic) +
                   QStringLiteral(".html");
    // A topic without a page of its own falls back to the index; the message below appears when
    // the index is absent too.
    if (!QFileInfo::exists(page))
        page = book + QStringLiteral("/index.html");
    if (!QFileInfo::exists(page)) {
        // The viewer, not the program, reports a missing help file.
        browser_->setPlainText(QStringLiteral("The help file %1 cannot be found.").arg(QDir::toNativeSeparators(book)));
        return;
    }
    browser_->setSearchPaths({book});
    browser_->setSource(QUrl::fromLocalFile(page));
}

} // namespace tabrino
