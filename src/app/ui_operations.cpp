#include "app/ui_operations.h"

#include <QAction>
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
UiOperations* g_override = nullptr;
} // namespace

UiOperations& ui() {
    static QtUiOperations qt;
    return g_override != nullptr ? *g_override : qt;
}

void setUi(UiOperations* operations) { g_override = operations; }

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

Button QtUiOperations::message(QWidget* parent, const Message& m) {
    QMessageBox box(parent);
    box.setWindowTitle(m.title.empty() ? toQt(kProgramTitle) : toQt(m.title));
    box.setText(messageToQt(m.text));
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
    if (overridden)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = box.exec();
    if (overridden)
        QApplication::restoreOverrideCursor();
    switch (pressed) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    default: return m.buttons == Buttons::Ok ? Button::Ok : refusing_button(m.buttons);
    }
}

std::optional<QString> QtUiOperations::openFileName(QWidget* parent, const QString& filter,
                                                    const QString& current, bool mustExist) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(qtNameFilter(filter));
    if (!current.isEmpty()) {
        QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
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
    if (!current.isEmpty()) {
        QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QString QtUiOperations::inputBox(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& defaultAnswer) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, title.isEmpty() ? toQt(kProgramTitle) : title,
                                         prompt, QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? text : QString();
}

void QtUiOperations::setWaitPointer(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUiOperations::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void addHelpMenu(QMenuBar* menu, QWidget* window) {
    QMenu* help = menu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* online = help->addAction(QStringLiteral("Online &Help"));
    online->setObjectName(QStringLiteral("mnuOnlineHelp"));
    QObject::connect(online, &QAction::triggered, window,
                     [window] { ui().showHelp(window, window->objectName()); });
}

void closeWindowFrame(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void QtUiOperations::showHelp(QWidget* /*from*/, const QString& topic) { HelpWindow::showTopic(topic); }

bool QtUiOperations::openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void endProgramNow() {
    MethodWindow::forceStopAll();
    QCoreApplication::quit();
}

void QtUiOperations::endProgram() { endProgramNow(); }

} // namespace tabrino
