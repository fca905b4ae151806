/*
 * Takes a delimiter from an editable box and passes its text to the job that writes the
 * comma-delimited lines.
 */
#include "methods/delimited/misc_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "app/text_codec.h"
#include "methods/delimited/misc_to_comma.h"

namespace tabrino {

MiscWindow::MiscWindow(QWidget* parent)
    : MethodWindow({QStringLiteral("Misccon"), QStringLiteral("Misc to Comma-Delimited")}, parent) {
    const int row = nextInputRow();
    auto* caption = new QLabel(QStringLiteral("Delimiter"), this);
    caption->setObjectName(QStringLiteral("Label4"));
    inputGrid()->addWidget(caption, row, 0);
    delimiters_ = new QComboBox(this);
    delimiters_->setObjectName(QStringLiteral("Delimiterlist"));
    delimiters_->setEditable(true);
    // Typed text is used as it is; it never joins the list.
    delimiters_->setInsertPolicy(QComboBox::NoInsert);
    // The job turns exactly "Tab" into the tab character; "tab" would be searched for as three
    // letters. The second entry is a single backslash.
    delimiters_->addItems({QStringLiteral("Tab"), QStringLiteral("\\"), QStringLiteral("|")});
    delimiters_->setCurrentIndex(0);
    // Room for a typed delimiter of several characters.
    delimiters_->setMinimumContentsLength(10);
    inputGrid()->addWidget(delimiters_, row, 1, Qt::AlignLeft);
}

void MiscWindow::execute() {
    // The text is read once, here, so a change to the box during the run does not reach this job.
    MiscToCommaJob job(typedText(delimiters_->currentText()));
    runJob(misc_to_comma_policy(), job);
}

} // namespace tabrino
