/*
 * Keeps the number picked or typed in an editable box in a member as the text changes, and gives
 * the job a callback that reads this member while it runs.
 */
#include "methods/delimited/combine_records_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "app/text_codec.h"
#include "methods/delimited/combine_records.h"

namespace tabrino {

namespace {

MethodWindowLayout combineLayout() {
    MethodWindowLayout l{QStringLiteral("Combrecords"), QStringLiteral("Combine Records")};
    l.browseCaption = QStringLiteral("&Browse");
    l.counterCaptionName = QStringLiteral("Combrecords");
    l.sharedBrowseDialog = true;
    return l;
}

} // namespace

CombineRecordsWindow::CombineRecordsWindow(QWidget* parent) : MethodWindow(combineLayout(), parent) {
    const int row = nextInputRow();
    auto* caption = new QLabel(QStringLiteral("Number of Records"), this);
    caption->setObjectName(QStringLiteral("Label4"));
    inputGrid()->addWidget(caption, row, 0);
    sizes_ = new QComboBox(this);
    sizes_->setObjectName(QStringLiteral("Specbox"));
    // Typed text need not be a number: "abc" gives 0, which the job refuses before it opens a
    // file.
    sizes_->setEditable(true);
    sizes_->setInsertPolicy(QComboBox::NoInsert);
    // Connected before the list is filled: the first item added becomes current and sets
    // groupSize_ to 1. Connected afterwards, it would stay 0, since setCurrentIndex(0) changes
    // nothing by then.
    connect(sizes_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { groupSize_ = group_size_of(typedText(text)); });
    for (int n = 1; n <= 25; ++n)
        sizes_->addItem(QString::number(n));
    sizes_->setCurrentIndex(0);
    inputGrid()->addWidget(sizes_, row, 1, Qt::AlignLeft);
}

void CombineRecordsWindow::execute() {
    CombineRecordsJob job([this] { return groupSize_; });
    runJob(combine_records_policy(), job);
}

} // namespace tabrino
