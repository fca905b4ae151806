/*
 * Builds a fixed page of text above a single Close button. The constructor does all the wiring: a
 * mouse click and both Enter keys end in the button's clicked signal, which closes the window
 * through closeWindowFrame(). No control is kept in a member, because Qt's parent ownership frees
 * them with the window.
 */
#include "app/support_window.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/ui_operations.h"

namespace tabrino {

QString SupportWindow::supportText() {
    return QStringLiteral(
        "Technical support for Tabrino is available to every registered user.\n\n"
        "Before you call, please note the version shown by Help, TechInfo, the method "
        "you were using, and the exact text of any message the program showed.\n\n"
        "Describe the problem in a message to your Tabrino support contact and, where "
        "you can, attach a small sample of the source file (a few lines are enough) "
        "together with the spec file you used.\n\n"
        "The help pages (F1 in any window) answer most questions about the methods, "
        "their options and the layouts of spec files.");
}

SupportWindow::SupportWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Support"));
    setWindowTitle(QStringLiteral("Technical Support"));
    // A completed close also deletes the object, so create it with new and don't use a raw pointer
    // to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(supportText(), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    layout->addWidget(text, 1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("Closebutton"));
    close->setDefault(true);
    close->setAutoDefault(true);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    close->setFocus();
    // A plain widget has no default button of its own: Enter presses Close.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        // Limits the key to this window and its children, so Enter pressed in a neighbouring
        // sub-window is not taken.
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        // Going through click() lets keys and mouse share the one clicked connection below.
        connect(enter, &QShortcut::activated, close, &QPushButton::click);
    }
    // Closing never reports a failure.
    connect(close, &QPushButton::clicked, this, [this] { closeWindowFrame(this); });
}

} // namespace tabrino
