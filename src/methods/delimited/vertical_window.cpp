/*
 * Puts the vertical listing behind a window: the constructor adds a compress choice to the
 * inherited form, and execute() passes it to a new job for each run.
 */
#include "methods/delimited/vertical_window.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "methods/delimited/vertical_listing.h"

namespace tabrino {

namespace {

MethodWindowLayout verticalLayout() {
    MethodWindowLayout l{QStringLiteral("Verticalform"), QStringLiteral("Vertical List")};
    l.hasCounter = false;
    l.sourceCaption = QStringLiteral("Source File");
    l.destinationCaption = QStringLiteral("Destination File");
    return l;
}

} // namespace

VerticalWindow::VerticalWindow(QWidget* parent) : MethodWindow(verticalLayout(), parent) {
    auto* instructions = new QLabel(
        QStringLiteral("Click on the Source File box and the Destination File box and specify the field names."),
        this);
    instructions->setObjectName(QStringLiteral("Instructions"));
    instructions->setWordWrap(true);
    // With no box layout the cast gives null, and the label stays a child that no layout places.
    if (auto* outer = qobject_cast<QBoxLayout*>(layout()))
        outer->insertWidget(0, instructions);

    compress_ = new QCheckBox(QStringLiteral("&Compress"), this);
    compress_->setObjectName(QStringLiteral("Compressbox"));
    compress_->setChecked(true);
    inputGrid()->addWidget(compress_, nextInputRow(), 1);
}

void VerticalWindow::execute() {
    // The box is read once here, so ticking it during a run does not change that run.
    VerticalListingJob job(compress_->isChecked());
    // Any other outcome leaves the window open.
    if (runJob(vertical_listing_policy(), job).outcome == JobResult::Outcome::Completed)
        closeWindow();
}

} // namespace tabrino
