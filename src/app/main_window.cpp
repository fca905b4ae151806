/*
 * Runs the main frame: it builds the menus, opens method windows from the method table, places
 * them, and routes access keys, dropped files, help requests and closing. The map open_ links a
 * window's name to a guarded pointer, so a destroyed window reads as null and the next request
 * creates it anew. The Methods menu, openFiles and showSupport all end in showWindow(const
 * WindowDescriptor&), which reuses an open window before it creates one. Closing works in rounds:
 * the work area's windows are asked first, and the frame tries again on a timer while one of them
 * stays open.
 */
#include "app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>

#include "app/help_window.h"
#include "app/method_table.h"
#include "app/method_window.h"
#include "app/text_codec.h"
#include "app/text_options.h"
#include "app/ui_operations.h"
#include "core/program.h"

namespace tabrino {

namespace {

// Set by the constructor and cleared by the destructor, so it is null before the first main window
// exists and after the last one is gone.
MainWindow* g_current = nullptr;

} // namespace

MainWindow* MainWindow::current() { return g_current; }

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tabrino-%1.png").arg(size), QSize(size, size));
    return icon;
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // Cleared only if it still points to this window, so destroying an older main window leaves a
    // newer one current.
    if (g_current == this)
        g_current = nullptr;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    g_current = this;
    // The program's own icon, for every window and the task bar.
    QApplication::setWindowIcon(programIcon());
    setAcceptDrops(true);
    // A menu key pressed in a method window opens that window's own menu.
    qApp->installEventFilter(this);
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(toQt(program().application_name));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(area_);
    buildMenus();
    // One F1 for the whole program (two shortcuts on one key would cancel each
    // other out): it opens the page of the window that holds the focus.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // With the application-wide context the key also works while a window outside the work area,
    // such as one with Placement::OwnWindow, has the focus.
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] { ui().showHelp(this, helpTopic()); });
}

void MainWindow::buildMenus() {
    QMenu* methods = menuBar()->addMenu(QStringLiteral("&Methods"));
    methods->setObjectName(QStringLiteral("mnuMethods"));
    for (const MethodDescriptor& m : methodTable()) {
        QAction* a = methods->addAction(QString::fromLatin1(m.caption));
        a->setObjectName(QString::fromLatin1(m.entryName));
        // The descriptor lives in a constant table with static storage, so the pointer the lambda
        // keeps stays valid for the whole run.
        const WindowDescriptor* window = &m.window;
        connect(a, &QAction::triggered, this, [this, window] {
            if (!window->has(WindowTrait::FailsSilently)) {
                showWindow(*window);
                return;
            }
            // Whatever creating or showing the window throws ends here, and the user sees no
            // message. If the throw comes from create, open_ has not been touched yet, so the next
            // pick of the entry tries again.
            try {
                showWindow(*window);
            } catch (...) {
            }
        });
    }
    methods->addSeparator();
    QAction* exit = methods->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &MainWindow::exitProgram);

    buildOptionsMenu();
    buildWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* online = help->addAction(QStringLiteral("Online &Help"));
    online->setObjectName(QStringLiteral("mnuOnlineHelp"));
    connect(online, &QAction::triggered, this, [this] { ui().showHelp(this, helpTopic()); });
    QAction* tech = help->addAction(QStringLiteral("&TechInfo"));
    tech->setObjectName(QStringLiteral("mnuTechInfo"));
    connect(tech, &QAction::triggered, this, &MainWindow::showTechInfo);
    QAction* support = help->addAction(QStringLiteral("Technical &Support"));
    support->setObjectName(QStringLiteral("mnuSupport"));
    connect(support, &QAction::triggered, this, &MainWindow::showSupport);
}

void MainWindow::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // A relative name is resolved against the current directory before a window gets it.
        const QString file = QFileInfo(path).absoluteFilePath();
        if (file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
            // The window's own method: Open ASCII file without its dialog.
            QWidget* w = showWindow(QStringLiteral("Asciiform"));
            // Called by name through the meta-object system, so openSource must stay a slot or
            // invokable method that takes one QString. A changed name or parameter shows up at run
            // time, not when compiling.
            QMetaObject::invokeMethod(w, "openSource", Q_ARG(QString, file));
            continue;
        }
        // showWindow returns the Tabform that is already open, so each further file replaces the
        // one before it: given a.txt and b.txt, the Source box ends up with b.txt.
        if (auto* tab = qobject_cast<MethodWindow*>(showWindow(QStringLiteral("Tabform"))))
            tab->sourceBox()->setText(QDir::toNativeSeparators(file));
    }
}

void MainWindow::buildOptionsMenu() {
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    // Read once, to set the first check marks. After that the exclusive groups move the marks by
    // themselves, so a choice stored from elsewhere would not show in this menu.
    const TextChoice chosen = textChoice();
    // One exclusive group of entries per setting; a pick is remembered at once.
    auto addGroup = [this, options](const char* caption, const char* name,
                                    std::initializer_list<std::pair<const char*, const char*>> entries,
                                    int current, auto apply) {
        QMenu* menu = options->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        auto* group = new QActionGroup(menu);
        // An entry's value is its position in the list. It is compared with the current enum value
        // and cast back to the enum on a pick, so the entries must stand in the order of the
        // enumerators: picking the third encoding entry stores the value 2.
        int value = 0;
        for (const auto& [text, entryName] : entries) {
            QAction* a = menu->addAction(QString::fromLatin1(text));
            a->setObjectName(QString::fromLatin1(entryName));
            a->setCheckable(true);
            a->setChecked(value == current);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [apply, value] {
                // The stored choice is read afresh and one field of it changed, so a pick in one
                // group keeps what was picked in the other since the menu was built.
                TextChoice c = textChoice();
                apply(c, value);
                setTextChoice(c);
            });
            ++value;
        }
    };
    addGroup("Text &Encoding", "mnuEncoding",
             {{"&Automatic", "mnuEncodingAuto"}, {"&UTF-8", "mnuEncodingUtf8"},
              {"&Western (Windows-1252)", "mnuEncodingWestern"}},
             static_cast<int>(chosen.encoding),
             [](TextChoice& c, int v) { c.encoding = static_cast<EncodingChoice>(v); });
    addGroup("&Line Ends", "mnuLineEnds",
             {{"&Automatic", "mnuLineEndsAuto"}, {"&CR or CR LF", "mnuLineEndsCr"}, {"&LF", "mnuLineEndsLf"}},
             static_cast<int>(chosen.line_ends),
             [](TextChoice& c, int v) { c.line_ends = static_cast<LineEndsChoice>(v); });
}

void MainWindow::buildWindowMenu() {
    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mnuWindow"));
    // Rebuilt each time it opens, so that it lists the windows open now.
    connect(window, &QMenu::aboutToShow, this, [this, window] { fillWindowMenu(window); });
    // Filled once right away as well, because the shortcuts belong to the actions: without this
    // Ctrl+F6 and Ctrl+Shift+F6 would do nothing until the menu had been opened once.
    fillWindowMenu(window);
}

void MainWindow::fillWindowMenu(QMenu* menu) {
    // Clearing deletes the actions the menu owns, with their shortcuts and connections. Without it
    // each opening would add a second set, and two actions on one shortcut make it ambiguous.
    menu->clear();
    auto add = [this, menu](const char* caption, const char* name, auto slot, QKeySequence keys = {}) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, area_, slot);
        return a;
    };
    add("&Cascade", "mnuCascade", &QMdiArea::cascadeSubWindows);
    add("&Tile", "mnuTile", &QMdiArea::tileSubWindows);
    add("&Next", "mnuNext", &QMdiArea::activateNextSubWindow, QKeySequence(Qt::CTRL | Qt::Key_F6));
    add("&Previous", "mnuPrevious", &QMdiArea::activatePreviousSubWindow,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    const QList<QMdiSubWindow*> windows = area_->subWindowList();
    if (!windows.isEmpty())
        menu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        QString caption = sub->widget()->windowTitle();
        // A single ampersand would be taken as the mark of an access key, so "A & B" is passed on
        // as "A && B" and shows as it reads in the title.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine windows get their number as access key, so the ninth reads "&9" and its
        // title; from the tenth on the title stands alone, since one key press cannot give two
        // digits.
        QAction* a = menu->addAction(++n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(caption) : caption);
        a->setCheckable(true);
        a->setChecked(sub == area_->activeSubWindow());
        // The guarded pointer turns null if the window is destroyed between the filling of the
        // menu and the pick, and the pick then does nothing.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                area_->setActiveSubWindow(sub);
        });
    }
}

// Installed on the application, so events bound for other objects come through here first. The
// early tests let everything pass but Alt with a key in the code range from 0 to Z, and returning
// true keeps the event from its receiver.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    // Both event types that get this far are delivered as QKeyEvent, which is what makes this cast
    // valid.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_0 || key->key() > Qt::Key_Z)
        return QMainWindow::eventFilter(watched, event);
    // A method window's own menu bar wins over the main window's for the access
    // keys they share (both have "&Help").
    QWidget* focus = QApplication::focusWidget();
    QMdiSubWindow* sub = area_->activeSubWindow();
    if (focus == nullptr || sub == nullptr || !sub->isAncestorOf(focus))
        return QMainWindow::eventFilter(watched, event);
    // The search stops at direct children, so a menu bar nested deeper is not taken for the
    // window's own. Windows without one, such as the file utilities, leave the key to the main
    // window's menus.
    auto* bar = sub->widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar == nullptr)
        return QMainWindow::eventFilter(watched, event);
    // Built in the form QKeySequence::mnemonic returns, so the two can be compared: a title
    // "&Help" gives Alt+H.
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key->key())));
    for (QAction* a : bar->actions()) {
        if (a->menu() == nullptr || QKeySequence::mnemonic(a->text()) != pressed)
            continue;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key comes as a key press, not as the main window's shortcut
            return true;
        }
        a->menu()->popup(bar->mapToGlobal(bar->actionGeometry(a).bottomLeft()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only the first URL counts, here and in dropEvent, so a drag that starts with a web address
    // is not accepted even if local files follow.
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // A file dropped on the main window goes to the source box of the window
    // whose source box has the focus.
    const QList<QUrl> urls = event->mimeData()->urls();
    QWidget* focus = QApplication::focusWidget();
    if (urls.isEmpty() || !urls.front().isLocalFile() || focus == nullptr)
        return;
    // These are the names MethodWindow::build gives the source box in its two naming families; a
    // box renamed there must be renamed here too, or drops on the frame stop reaching it.
    const QString name = focus->objectName();
    if (name != QLatin1String("Sourcebox") && name != QLatin1String("Text1_0"))
        return;
    if (auto* box = qobject_cast<QLineEdit*>(focus)) {
        box->setText(QDir::toNativeSeparators(urls.front().toLocalFile()));
        event->acceptProposedAction();
    }
}

// Climbs from the focused widget through its parents until it meets a window recorded in open_,
// whose descriptor names the page. Without any focus the climb starts at the active window of the
// work area. If nothing matches, for example with the focus on the frame itself, the frame's own
// object name is the topic.
QString MainWindow::helpTopic() const {
    QWidget* w = QApplication::focusWidget();
    if (w == nullptr && area_->activeSubWindow() != nullptr)
        w = area_->activeSubWindow()->widget();
    for (; w != nullptr; w = w->parentWidget()) {
        for (auto it = open_.cbegin(); it != open_.cend(); ++it)
            if (it.value() == w)
                return QString::fromLatin1(findWindow(it.key())->helpTopic);
    }
    return objectName();
}

// A name that was never opened and one whose window has since been destroyed both give nullptr; in
// the second case the map keeps its entry.
QWidget* MainWindow::openWindow(const QString& name) const { return open_.value(name).data(); }

QWidget* MainWindow::showWindow(const QString& name) {
    const WindowDescriptor* window = findWindow(name);
    return window != nullptr ? showWindow(*window) : nullptr;
}

QWidget* MainWindow::showWindow(const WindowDescriptor& window) {
    const QString name = QString::fromLatin1(window.name);
    if (QWidget* w = openWindow(name)) {
        // A window in the work area has its QMdiSubWindow as parent and one of its own has not, so
        // the parent's type tells which of the two must be shown. showNormal also brings back a
        // minimized window.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->showNormal();
            area_->setActiveSubWindow(sub);
        } else {
            w->show();
        }
        w->raise();
        w->activateWindow();
        return w;
    }
    QWidget* w = window.create();
    // Recorded before the window is shown, so that code run while it is being shown can find it.
    // helpTopic and closeEvent look this key up with findWindow and use the result directly, so
    // only descriptors findWindow can return may be passed in.
    open_[name] = w;
    if (window.placement == Placement::OwnWindow) {
        w->show();
        return w;
    }
    QMdiSubWindow* sub = area_->addSubWindow(w);
    // Deleting the frame on close takes the method window inside with it. That turns its pointer
    // in open_ null, so the next request creates a new window instead of showing a closed one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The contents are sized before the frame around them, and both before place, which centres by
    // the frame's final width and height.
    w->adjustSize();
    sub->adjustSize();
    // Windows are laid out for their boxes; a window that holds a text to edit
    // grows with it instead.
    if (window.has(WindowTrait::Resizable)) {
        sub->setMinimumSize(sub->minimumSizeHint());
    } else {
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        sub->setFixedSize(sub->size());
    }
    place(sub, window.placement);
    sub->show();
    area_->setActiveSubWindow(sub);
    return w;
}

void MainWindow::place(QMdiSubWindow* sub, Placement where) {
    const QScreen* screen = this->screen();
    const QRect screenRect = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Positions are given relative to the work area; screen-centred windows
    // take the work area's place on the screen into account.
    const QPoint origin = area_->viewport()->mapToGlobal(QPoint(0, 0));
    // Worked out in screen coordinates, then shifted into those of the work area: on a screen 1920
    // wide starting at 0, a frame 600 wide and a work area that starts at x = 10 give 660 + 0 - 10
    // = 650.
    const int screenCentredX = (screenRect.width() - sub->width()) / 2 + screenRect.left() - origin.x();
    switch (where) {
    case Placement::QuarterInchCentredOnScreen:
        // At 96 dots per inch 360 twips come to 24 pixels, and the 1440 used below to 96.
        sub->move(screenCentredX, twipsToPixels(this, 360));
        break;
    case Placement::InchCentredOnScreen:
        sub->move(screenCentredX, twipsToPixels(this, 1440));
        break;
    case Placement::InchCentredOnMain:
        sub->move((width() - sub->width()) / 2, twipsToPixels(this, 1440));
        break;
    case Placement::CentredOnScreen:
        sub->move(screenCentredX,
                  (screenRect.height() - sub->height()) / 2 + screenRect.top() - origin.y());
        break;
    case Placement::Designed:
        // The top left corner of the work area, where it was laid out.
        sub->move(0, 0);
        break;
    case Placement::OwnWindow:
        // Never in the work area.
        break;
    }
    // Never out of reach, whatever the screen.
    sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
    // A window never hides another completely: one whose title bar would cover an
    // open one's moves down and right by a title bar.
    const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    // True when the tops of the two windows are less than a title bar apart and their widths
    // overlap. With a step of 30 and both at (0, 0) it holds; after one move to (30, 30) the tops
    // are exactly 30 apart and it no longer does.
    auto coversTitle = [&](const QMdiSubWindow* other) {
        return other != sub && std::abs(other->y() - sub->y()) < step &&
               other->x() < sub->x() + sub->width() && sub->x() < other->x() + other->width();
    };
    const QList<QMdiSubWindow*> others = area_->subWindowList();
    // A move can bring the window onto the title bar of yet another one, so after each step all of
    // them are tested again. The limit of 50 ends the search in a crowded work area, wherever the
    // window stands by then.
    for (int moves = 0; moves < 50 && std::any_of(others.cbegin(), others.cend(), coversTitle); ++moves)
        sub->move(sub->pos() + QPoint(step, step));
}

void MainWindow::showTechInfo() {
    const std::string text =
        "Application: " + program().application_name + " " + program().release_date;
    ui().message(this, Message{text, Buttons::Ok, Icon::Information, "TechInfo", MessageKind::Notice});
}

void MainWindow::showSupport() { showWindow(supportWindow()); }

void MainWindow::exitProgram() { endProgramNow(); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // Help goes with the program; a window of its own (the reformatting window)
    // keeps the program running, and help with it.
    bool ownWindowOpen = false;
    // Entries whose window has been destroyed read as null and do not count.
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        ownWindowOpen |= it.value() != nullptr && findWindow(it.key())->placement == Placement::OwnWindow;
    if (!ownWindowOpen)
        if (QWidget* help = HelpWindow::instance())
            help->close();
    // Each window may refuse: a MethodWindow with a running job ignores the request, notes that it
    // should close and does so at the end of runJob. Its frame is therefore still in the list
    // tested next.
    area_->closeAllSubWindows();
    if (!area_->subWindowList().isEmpty()) {
        // A window is finishing its job (it stops after the record in hand);
        // close again once it has closed its files.
        event->ignore();
        // The job cannot go on until this handler returns, because the job itself lets events
        // through between records. Waiting here in a loop would hold it up for good, so control
        // goes back and the close is asked for again 20 milliseconds later, as often as needed.
        QTimer::singleShot(20, this, &QWidget::close);
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace tabrino
