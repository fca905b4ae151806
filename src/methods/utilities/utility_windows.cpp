/*
 * Builds three method windows on a shared frame: each constructor hands its layout to the base
 * class and then adds its own text boxes as further input rows. Execute reads those boxes, makes a
 * job from their text on the stack and passes it with its policy to runJob. The job's check judges
 * the typed text, and boxFor ties the box a job names to the widget on this window. Only the box
 * pointers are kept here, so each run takes the text as it stands at that moment.
 */
#include "methods/utilities/utility_windows.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "app/text_codec.h"
#include "methods/utilities/split_file.h"
#include "methods/utilities/substitute.h"
#include "methods/utilities/wrap_text.h"

namespace tabrino {

namespace {

MethodWindowLayout utilityLayout(const QString& name, const QString& caption) {
    MethodWindowLayout l{name, caption};
    l.utilityNaming = true;
    l.fileFilter = QStringLiteral("All(*.*)|*.*");
    l.browseCaption = QStringLiteral("&Browse");
    return l;
}

// A captioned box on the next row of the window's inputs.
QLineEdit* addInput(QGridLayout* grid, int row, const QString& labelName, const QString& caption,
                    const QString& boxName, QWidget* parent) {
    // Label and box are children of the parent, which deletes them; the pointer returned owns
    // nothing.
    auto* label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    grid->addWidget(label, row, 0);
    auto* box = new QLineEdit(parent);
    box->setObjectName(boxName);
    grid->addWidget(box, row, 1);
    return box;
}

} // namespace

// ---- Splitform ----

SplitWindow::SplitWindow(QWidget* parent)
    : MethodWindow(utilityLayout(QStringLiteral("Splitform"), QStringLiteral("Split-up File")), parent) {
    length_ = addInput(inputGrid(), nextInputRow(), QStringLiteral("Label3"), QStringLiteral("Record Length:"),
                       QStringLiteral("NrChar"), this);
    length_->setMaximumWidth(120);
    // The filter compares with length_, so the box has to be stored before its events arrive here.
    length_->installEventFilter(this);
}

bool SplitWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only digits and backspace may be typed into the length box; any other
    // typed character is dropped before the box sees it. Pasted text is not
    // filtered, and the run's own check deals with it.
    if (watched == length_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys that type no character (moving, deleting, leaving the box) pass.
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: return false;
        default: break;
        }
        if (typed.isEmpty())
            return false;
        const QChar c = typed.at(0);
        // Backspace is let through both as character 8 and by its key code.
        const bool allowed = typed.size() == 1 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                                                   c == QChar(8) || key->key() == Qt::Key_Backspace);
        // True stops the event before the box gets it: "7" gives false and is typed, "x" gives
        // true and is dropped.
        return !allowed;
    }
    return MethodWindow::eventFilter(watched, event);
}

QWidget* SplitWindow::boxFor(Box b) const { return b == Box::Third ? length_ : MethodWindow::boxFor(b); }

void SplitWindow::execute() {
    // The job lives only for this call, so runJob must be done with it when it returns.
    SplitFileJob job(typedText(length_->text()));
    runJob(split_file_policy(), job);
}

// ---- Substitution ----

SubstitutionWindow::SubstitutionWindow(QWidget* parent)
    : MethodWindow(utilityLayout(QStringLiteral("Substitution"), QStringLiteral("String Substitution")), parent) {
    from_ = addInput(inputGrid(), nextInputRow(), QStringLiteral("Label3"), QStringLiteral("FROM String:"),
                     QStringLiteral("Subst_0"), this);
    // The row is asked for again after FROM was added, which puts TO below it.
    to_ = addInput(inputGrid(), nextInputRow(), QStringLiteral("Label4"), QStringLiteral("TO String:"),
                   QStringLiteral("Subst_1"), this);
}

// Third and Fourth must stay in step with the boxes the substitution job names when it refuses a
// text.
QWidget* SubstitutionWindow::boxFor(Box b) const {
    switch (b) {
    case Box::Third: return from_;
    case Box::Fourth: return to_;
    default: return MethodWindow::boxFor(b);
    }
}

void SubstitutionWindow::execute() {
    SubstituteJob job(typedText(from_->text()), typedText(to_->text()));
    runJob(substitute_policy(), job);
}

// ---- Wrapform ----

WrapWindow::WrapWindow(QWidget* parent)
    : MethodWindow(utilityLayout(QStringLiteral("Wrapform"), QStringLiteral("Text Wrapping")), parent) {
    // No key filter here: the job takes the whole part of the leading number, so 72.9 wraps at 72,
    // and asks again on 0.
    width_ = addInput(inputGrid(), nextInputRow(), QStringLiteral("Label3"), QStringLiteral("Number Characters:"),
                      QStringLiteral("MaxChar"), this);
    width_->setMaximumWidth(120);
}

QWidget* WrapWindow::boxFor(Box b) const { return b == Box::Third ? width_ : MethodWindow::boxFor(b); }

void WrapWindow::execute() {
    WrapTextJob job(typedText(width_->text()));
    runJob(wrap_text_policy(), job);
}

} // namespace tabrino
