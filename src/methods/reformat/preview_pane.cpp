/*
 * Shows the first records a conversion would write, building them on a worker thread. An edit goes
 * through schedule(), which keeps the latest request and restarts a short timer; when that runs
 * out, start() cancels the previous job and hands the worker its own copies of the request and
 * settings. The watcher's finished signal then brings the records back to the GUI thread, where
 * display() refills the list. A request that arrives while the pane is hidden is only marked
 * pending, and showEvent() starts it.
 */
#include "methods/reformat/preview_pane.h"

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/text_codec.h"

namespace tabrino {

namespace {

// A record of a megabyte in one list line would cost more to lay out than to
// build; the start of it tells the user what they need.
constexpr std::size_t kShownCharacters = 500;

QString shownRecord(const std::string& bytes, Encoding encoding) {
    // UTF-8 counts characters, so a sequence is never cut.
    const bool western = encoding == Encoding::Western;
    // The cut is in bytes but the limit in characters: 600 two-byte letters are cut at byte 1000
    // of 1200, and the note then gives 600.
    const std::size_t cut =
        western ? std::min(bytes.size(), kShownCharacters) : utf8_prefix(bytes, kShownCharacters);
    QString s = toQt(std::string_view(bytes).substr(0, cut), encoding);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
    if (bytes.size() > cut)
        s += QStringLiteral(" \u2026 (%1 characters in all)").arg(western ? bytes.size() : utf8_length(bytes));
    return s;
}

} // namespace

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Previewpane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(QStringLiteral("Pre&view: the first %1 records Execute would write").arg(kRecords), this);
    layout->addWidget(caption_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Previewlist"));
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setUniformItemSizes(true);
    // Read after setFont(), since the height follows the fixed font: at 16 pixels a line, 11 * 16
    // + 8 = 184.
    list_->setFixedHeight(list_->fontMetrics().lineSpacing() * (kRecords + 1) + 8);
    caption_->setBuddy(list_);
    layout->addWidget(list_);

    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(200);
    connect(debounce_, &QTimer::timeout, this, &PreviewPane::start);

    watcher_ = new QFutureWatcher<std::vector<PreviewRecord>>(this);
    connect(watcher_, &QFutureWatcher<std::vector<PreviewRecord>>::finished, this, [this] {
        // result() needs a stored result, so a job that ended without one leaves the list as it
        // is.
        if (watcher_->future().isValid() && watcher_->future().resultCount() > 0)
            display(watcher_->result());
    });
}

PreviewPane::~PreviewPane() {
    // Raised before the wait, so that closing need not sit through a whole preview. It is null
    // until the first job starts.
    if (cancelled_)
        cancelled_->store(true);
    watcher_->waitForFinished();
}

bool PreviewPane::busy() const { return debounce_->isActive() || pending_ || watcher_->isRunning(); }

void PreviewPane::schedule(ReformatRequest request, std::size_t previousLastRow) {
    request_ = std::move(request);
    previousLastRow_ = previousLastRow;
    if (isHidden()) {
        pending_ = true;
        return;
    }
    debounce_->start();
}

void PreviewPane::refreshNow() {
    debounce_->stop();
    start();
}

void PreviewPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (pending_)
        refreshNow();
}

void PreviewPane::start() {
    pending_ = false;
    if (request_.source.empty()) {
        list_->clear();
        list_->addItem(QStringLiteral("Open an ASCII file to see its first records here."));
        emit refreshed();
        return;
    }
    // The preview in progress gives way; its result is never shown.
    if (cancelled_)
        cancelled_->store(true);
    // A fresh flag for each job: clearing the old one would revive the job just cancelled. The
    // lambda shares ownership, so its flag outlives the replacement here.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    watcher_->setFuture(QtConcurrent::run(
        [request = request_, last = previousLastRow_, cancelled = cancelled_] {
            return preview_records(request, last, kRecords, cancelled.get());
        }));
}

void PreviewPane::display(const std::vector<PreviewRecord>& records) {
    list_->clear();
    int number = 0;
    for (const PreviewRecord& r : records) {
        if (r.failure.empty()) {
            // Only records without a failure take a number, padded to two places so that 9 and 10
            // line up.
            list_->addItem(QStringLiteral("%1  %2").arg(++number, 2).arg(shownRecord(r.text, encoding_)));
        }
        for (const std::string& n : r.notices) {
            auto* item = new QListWidgetItem(QStringLiteral("    message during Execute: ") + messageToQt(n), list_);
            item->setForeground(palette().placeholderText());
        }
        if (!r.failure.empty()) {
            auto* item = new QListWidgetItem(QStringLiteral("Execute would stop here: ") + messageToQt(r.failure), list_);
            item->setForeground(Qt::red);
            item->setToolTip(messageToQt(r.failure));
        }
    }
    if (records.empty())
        list_->addItem(QStringLiteral("The source holds no record to convert."));
    emit refreshed();
}

} // namespace tabrino
