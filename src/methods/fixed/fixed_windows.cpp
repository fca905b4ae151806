/*
 * Gives the three fixed-width converters their windows and starts their jobs. The shared base
 * class adds one row to the standard window: a label, a box for the spec file's path and a Browse
 * button that fills it. Each subclass supplies its name and caption, and its run builds the
 * matching job from the path in the box and hands it to runJob with the policy of the same
 * conversion.
 */
#include "methods/fixed/fixed_windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/text_codec.h"
#include "methods/fixed/fixed_jobs.h"

namespace tabrino {

SpecMethodWindow::SpecMethodWindow(const QString& name, const QString& caption, QWidget* parent)
    : MethodWindow({name, caption}, parent) {
    const int row = nextInputRow();
    auto* caption4 = new QLabel(QStringLiteral("Specification File"), this);
    caption4->setObjectName(QStringLiteral("Label4"));
    spec_ = new QLineEdit(this);
    spec_->setObjectName(QStringLiteral("Specbox"));
    spec_->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(QStringLiteral("Command3"));
    browse->setAutoDefault(false);
    inputGrid()->addWidget(caption4, row, 0);
    inputGrid()->addWidget(spec_, row, 1);
    inputGrid()->addWidget(browse, row, 2);
    // The window is the connection's context object, so Qt drops the connection with it and the
    // captured this is not used afterwards.
    connect(browse, &QPushButton::clicked, this, [this] { browseInto(spec_, specDialogName_, true); });
}

QWidget* SpecMethodWindow::boxFor(Box b) const {
    return b == Box::Third ? spec_ : MethodWindow::boxFor(b);
}

std::string SpecMethodWindow::specPath() const { return pathFromQt(spec_->text()); }

FixedToCommaWindow::FixedToCommaWindow(QWidget* parent)
    : SpecMethodWindow(QStringLiteral("Fixedwform"), QStringLiteral("Fixed-Width to Comma-Delimited"),
                       parent) {}

void FixedToCommaWindow::execute() {
    // The path is taken from the box at each run, so an edit between two runs counts.
    FixedToCommaJob job(specPath());
    runJob(fixed_to_comma_policy(), job);
}

CommaToFixedWindow::CommaToFixedWindow(QWidget* parent)
    : SpecMethodWindow(QStringLiteral("Conv2fix"), QStringLiteral("Comma-Delimited to Fixed-Width"),
                       parent) {}

void CommaToFixedWindow::execute() {
    CommaToFixedJob job(specPath());
    runJob(comma_to_fixed_policy(), job);
}

RestructureWindow::RestructureWindow(QWidget* parent)
    : SpecMethodWindow(QStringLiteral("FW_restr"), QStringLiteral("Fixed-Width Restructuring"), parent) {}

void RestructureWindow::execute() {
    RestructureJob job(specPath());
    runJob(restructure_policy(), job);
}

} // namespace tabrino
