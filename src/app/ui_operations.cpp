/*
 * Carries out what windows ask of the user or the desktop: message boxes, file dialogs, help,
 * waiting events and program end. Callers reach these through ui(), which hands out either the Qt
 * implementation or one installed with setUi(). The free functions work on a finished window
 * instead, setting its tab order, file drops, Help menu and closing. The two file dialogs share
 * one remembered folder in QSettings, read before a dialog opens and written only after a choice
 * is accepted.
 */
#include "app/ui_operations.h"

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <algorithm>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/help_window.h"
#include "app/method_window.h"
#include "app/text_codec.h"

namespace tabrino {

namespace {
// Not owned: an installed object must outlive its use, until setUi() replaces it or clears it with
// nullptr.
UiOperations* g_override = nullptr;
} // namespace

UiOperations& ui() {
    // Built on the first call and kept until exit. The override is checked on every call, so a
    // change takes effect at the next ui(), but a reference held from earlier still points to the
    // old one.
    static QtUiOperations qt;
    return g_override != nullptr ? *g_override : qt;
}

void setUi(UiOperations* operations) { g_override = operations; }

// "Text(*.txt)|*.txt" splits at the bar into "Text(*.txt)" and "*.txt"; the description is cut to
// "Text" and the result is "Text (*.txt)". A filter without a bar is returned unchanged.
QString qtNameFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QString description = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    // Qt reads the patterns from the parentheses at the end of the description.
    const qsizetype paren = description.indexOf(QLatin1Char('('));
    if (paren >= 0)
        description = description.left(paren).trimmed();
    return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

namespace {

// A dialog starts at the name its control remembers, else in the last folder used.
void startIn(QFileDialog& dialog, const QString& current) {
    if (!current.isEmpty()) {
        // A relative name is resolved against the program's current directory, not the last dialog
        // folder.
        QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else if (const QString folder = lastDialogFolder(); !folder.isEmpty() && QFileInfo(folder).isDir()) {
        // Reached only if the remembered folder still exists; otherwise the dialog keeps Qt's own
        // starting place.
        dialog.setDirectory(folder);
    }
}

} // namespace

Button QtUiOperations::message(QWidget* parent, const Message& m) {
    QMessageBox box(parent);
    box.setWindowTitle(m.title.empty() ? toQt(kProgramTitle) : toQt(m.title));
    box.setText(messageToQt(m.text));
    // Keeps Qt from reading markup into file values or paths that contain characters such as <.
    box.setTextFormat(Qt::PlainText);
    switch (m.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (m.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // A wait pointer from a running job must not hide the box's buttons.
    const bool overridden = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack, so the arrow is pushed over the wait pointer and popped after
    // the box. The flag is taken before exec() to keep push and pop paired.
    if (overridden)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = box.exec();
    if (overridden)
        QApplication::restoreOverrideCursor();
    switch (pressed) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    // Cancel has no case of its own and lands here, as does a box shut without a button. A box
    // with only OK counts as OK; the others give the refusing button for their set.
    default: return m.buttons == Buttons::Ok ? Button::Ok : refusing_button(m.buttons);
    }
}

std::optional<QString> QtUiOperations::openFileName(QWidget* parent, const QString& filter,
                                                    const QString& current, bool mustExist) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a typed name that does not exist yet, for boxes where the file may be
    // created later.
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(qtNameFilter(filter));
    startIn(dialog, current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    rememberDialogFolder(dialog.selectedFiles().constFirst());
    // Qt returns forward slashes; on Windows C:/data/a.txt becomes C:\data\a.txt, as a user would
    // type it.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

std::optional<QString> QtUiOperations::saveFileName(QWidget* parent, const QString& filter,
                                                    const QString& current) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtNameFilter(filter));
    // The window asks its own overwrite question where it has one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    startIn(dialog, current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    rememberDialogFolder(dialog.selectedFiles().constFirst());
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QString QtUiOperations::inputBox(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& defaultAnswer) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, title.isEmpty() ? toQt(kProgramTitle) : title,
                                         prompt, QLineEdit::Normal, defaultAnswer, &ok);
    // A caller that tests for empty text cannot tell Cancel from OK on an empty box.
    return ok ? text : QString();
}

// Each call with true pushes a pointer and each with false pops one, so calls must be paired.
void QtUiOperations::setWaitPointer(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Slots run inside this call, so a click can change or close windows before it returns. Callers
// must recheck their state afterwards.
void QtUiOperations::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void addHelpMenu(QMenuBar* menu, QWidget* window) {
    QMenu* help = menu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* online = help->addAction(QStringLiteral("Online &Help"));
    online->setObjectName(QStringLiteral("mnuOnlineHelp"));
    // The object name is read at the click, so it may be set after this call. Passing the window
    // as context drops the connection when it is destroyed.
    QObject::connect(online, &QAction::triggered, window,
                     [window] { ui().showHelp(window, window->objectName()); });
}

void closeWindowFrame(QWidget* window) {
    // Inside a work area the parent is the sub-window frame; with no parent, or another kind, the
    // cast gives null and the window itself is closed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void QtUiOperations::showHelp(QWidget* /*from*/, const QString& topic) { HelpWindow::showTopic(topic); }

bool QtUiOperations::openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Works from actual positions, so call it once the layout has placed the controls. Controls are
// sorted by vertical middle, grouped into rows, then sorted by left edge within each row.
void orderTabsAsRead(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo() ignores whether the window itself is shown yet, but leaves out controls
        // hidden within it. Widgets with a focus proxy are skipped because focus goes to the
        // proxy.
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window) && w->focusProxy() == nullptr &&
            !qobject_cast<QMenuBar*>(w) && w->window() == window->window())
            controls << w;
    }
    // Inner widgets of a control (a combo box's line edit) follow their control.
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [&](QWidget* w) {
                                      for (QWidget* p = w->parentWidget(); p != nullptr && p != window;
                                           p = p->parentWidget())
                                          if (controls.contains(p))
                                              return true;
                                      return false;
                                  }),
                   controls.end());
    auto rect = [window](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    std::sort(controls.begin(), controls.end(),
              [&](QWidget* a, QWidget* b) { return rect(a).center().y() < rect(b).center().y(); });
    // Rows: a control whose middle lies within the row's first control belongs to it.
    QList<QList<QWidget*>> rows;
    for (QWidget* w : controls) {
        // With a first control at y 10 and height 24, bottom() is 33: a middle at 30 joins the
        // row, one at 40 starts the next. Comparing with the row's first control keeps a row from
        // creeping downwards.
        if (rows.isEmpty() || rect(w).center().y() > rect(rows.back().front()).bottom())
            rows.append(QList<QWidget*>());
        rows.back() << w;
    }
    QWidget* previous = nullptr;
    // previous is carried across rows, which links the last control of one row to the first of the
    // next.
    for (QList<QWidget*>& row : rows) {
        std::sort(row.begin(), row.end(), [&](QWidget* a, QWidget* b) { return rect(a).x() < rect(b).x(); });
        for (QWidget* w : row) {
            if (previous != nullptr)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

namespace {

// Takes file drops for a text box: the dropped file's path replaces its text.
class FileDrop final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true keeps the event from the line edit. Anything that isn't a local file returns
    // false, so ordinary text dragging still works.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box == nullptr)
            return false;
        // Both events must be accepted, or Qt delivers no drop. Their classes derive from
        // QDropEvent, which makes the cast valid.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!droppedFile(drag).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop);
            if (!path.isEmpty()) {
                // setText() emits textChanged but not textEdited, so code listening only for
                // typing won't notice a drop.
                box->setText(path);
                box->setFocus(Qt::OtherFocusReason);
                drop->acceptProposedAction();
                return true;
            }
        }
        return false;
    }

private:
    static QString droppedFile(const QDropEvent* e) {
        const QMimeData* data = e->mimeData();
        // Only the first item counts: several dropped files give the first path, and a web link in
        // front gives an empty one.
        if (data == nullptr || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
            return {};
        return QDir::toNativeSeparators(data->urls().front().toLocalFile());
    }
};

} // namespace

void acceptFileDrops(QWidget* window) {
    // One filter serves all the boxes and is owned by the window. Line edits created after this
    // call are not covered.
    auto* drop = new FileDrop(window);
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        box->setAcceptDrops(true);
        box->installEventFilter(drop);
    }
}

QString lastDialogFolder() {
    return QSettings(QStringLiteral("tabrino"), QStringLiteral("tabrino")).value(QStringLiteral("Dialogs/Folder")).toString();
}

void rememberDialogFolder(const QString& chosenFile) {
    // Stores the containing folder, not the file: /data/in/a.txt is remembered as /data/in.
    QSettings(QStringLiteral("tabrino"), QStringLiteral("tabrino"))
        .setValue(QStringLiteral("Dialogs/Folder"), QFileInfo(chosenFile).absolutePath());
}

void endProgramNow() {
    // The flag is static and so reaches every method window. It is set first because quit() only
    // asks the event loop to end, and a job already running must return before that can happen.
    MethodWindow::forceStopAll();
    QCoreApplication::quit();
}

void QtUiOperations::endProgram() { endProgramNow(); }

} // namespace tabrino
