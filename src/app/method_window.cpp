/*
 * Builds the common form of a method window, with its file boxes and its Execute, Stop and Close
 * buttons, and runs a job from it. runJob calls run_job directly and returns when the job is over;
 * the job reports through a WindowJobHost, whose yield lets events through from time to time so
 * that the window stays responsive. A close asked for during a run only sets flags: the job learns
 * of it through stop_state, and runJob closes the window at its end.
 */
#include "app/method_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/text_codec.h"
#include "app/text_options.h"
#include "app/ui_operations.h"

namespace tabrino {

bool MethodWindow::quitting_ = false;

// A twip is 1/1440 inch, so 360 twips make 24 pixels at 96 dots per inch; the division drops any
// fraction. Without a widget 96 is assumed.
int twipsToPixels(const QWidget* w, int twips) {
    const int dpi = w != nullptr ? w->logicalDpiY() : 96;
    return twips * dpi / 1440;
}

// ---- host ----

Button WindowJobHost::ask(const Message& m) {
    // Without this the counter would stay at the value of the last yield for as long as the
    // message is open.
    flush();
    return ui().message(&window_, m);
}

void WindowJobHost::focus(Box b) {
    // A box this form does not have gives nullptr, and the focus stays where it is.
    if (QWidget* w = window_.boxFor(b))
        w->setFocus(Qt::OtherFocusReason);
}

// Only remembered here and drawn by flush, so a job can report every record cheaply; a newer count
// replaces one not yet drawn.
void WindowJobHost::show_count(std::uint64_t n) { pending_ = n; }

void WindowJobHost::clear_count() {
    // Acts at once, unlike show_count, and drops a waiting count that the next flush would
    // otherwise bring back.
    pending_.reset();
    if (window_.counter_ != nullptr)
        window_.counter_->clear();
}

void WindowJobHost::progress(std::uint64_t read, std::uint64_t total) {
    // Kept as it comes; worked out only when it is shown.
    read_ = read;
    total_ = total;
}

void WindowJobHost::flush() {
    // The counter is absent when the layout has none; the count is then dropped without being
    // shown.
    if (pending_ && window_.counter_ != nullptr)
        window_.counter_->setText(QString::number(*pending_));
    pending_.reset();
    // The bar moves at the moments the counter does.
    if (total_ > 0) {
        // The bar's range is 0 to 1000, so 3000 read of 12000 sets it to 250. Capping read at the
        // total keeps it within the range, and the test above keeps a total of zero out of the
        // division.
        window_.progress_->setValue(static_cast<int>(std::min(read_, total_) * 1000 / total_));
        window_.progress_->show();
    }
}

void WindowJobHost::yield() {
    // Processing events costs far more than converting a record: do it only
    // when a frame's worth of time has passed. Even the clock costs more than a
    // short record, so it is read every 64th time.
    const int interval = window_.yieldIntervalMs_;
    // The low six bits are zero at multiples of 64, and the other calls return here. An interval
    // of 0 skips this test and passes the next one too, so every call then yields.
    if (interval > 0 && (++calls_ & 63u) != 0)
        return;
    if (sinceYield_.isValid() && sinceYield_.elapsed() < interval)
        return;
    flush();
    ui().yield();
    // Restarted after the events are handled, so the time they took does not count and the job
    // gets a full interval of work before the next yield.
    sinceYield_.restart();
}

StopState WindowJobHost::stop_state() const {
    // Tested first, so that closing the window or quitting the program outranks a mere Stop
    // request.
    if (window_.forceStop_ || MethodWindow::quitting())
        return StopState::Forced;
    return window_.stopRequest_ != 0 ? StopState::Requested : StopState::None;
}

void WindowJobHost::reset_stop() {
    // forceStop_ is left alone, so a close asked for during the run still holds after a reset;
    // runJob clears that flag when it starts.
    window_.stopRequest_ = 0;
    sinceYield_.start();
}

void WindowJobHost::set_busy(bool on) {
    // Passing on changes alone means setWaitPointer gets alternating values however often a job
    // repeats itself, so wait pointers cannot pile up.
    if (on == busy_)
        return;
    busy_ = on;
    ui().setWaitPointer(on);
}

// ---- window ----

MethodWindow::MethodWindow(const MethodWindowLayout& layout, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    setObjectName(layout_.objectName);
    setWindowTitle(layout_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    build(layout_.utilityNaming);
}

MethodWindow::~MethodWindow() = default;

namespace {

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* box(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(360);
    return e;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* makeCounter(const QString& name, QWidget* parent) {
    auto* c = new QLabel(parent);
    c->setObjectName(name);
    c->setAlignment(Qt::AlignCenter);
    QFont f = c->font();
    f.setBold(true);
    c->setFont(f);
    c->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    c->setMinimumWidth(120);
    c->setMinimumHeight(c->fontMetrics().height() + 8);
    return c;
}

} // namespace

namespace {

// The control names and captions of one family of method windows.
struct Naming {
    QString sourceLabel, sourceBox, sourceBrowse;
    QString destinationLabel, destinationBox, destinationBrowse;
    QString browseCaption;
    QString execute, stop, stopCaption, close;
    QString counterLabel, counterCaption, counter;
};

} // namespace

void MethodWindow::build(bool utility) {
    // Both lists fill Naming by position and must follow the order of its fields. One name can
    // stand for different buttons: Command2 is Execute in the utility family but the destination's
    // browse button in the other.
    const Naming n = utility
        ? Naming{QStringLiteral("Source File (full path):"), QStringLiteral("Text1_0"), QStringLiteral("Command1_0"),
                 QStringLiteral("Destination File (full path):"), QStringLiteral("Text1_1"),
                 QStringLiteral("Command1_1"), QStringLiteral("&Browse"), QStringLiteral("Command2"),
                 QStringLiteral("Command3"), QStringLiteral("STOP"), QStringLiteral("Command4"),
                 QStringLiteral("Label5"), QStringLiteral("Counter:"), QStringLiteral("Counter")}
        : Naming{layout_.sourceCaption, QStringLiteral("Sourcebox"), QStringLiteral("Command1"),
                 layout_.destinationCaption, QStringLiteral("Destbox"), QStringLiteral("Command2"),
                 layout_.browseCaption, QStringLiteral("OKButton0"), QStringLiteral("Stopbutton"),
                 QStringLiteral("Stop"), QStringLiteral("OKButton1"), layout_.counterCaptionName,
                 QStringLiteral("Counter"), QStringLiteral("Statusbox")};

    auto* outer = new QVBoxLayout(this);
    if (!utility) {
        // The file utilities have no menu.
        auto* menu = new QMenuBar(this);
        addHelpMenu(menu, this);
        outer->setMenuBar(menu);
    }

    grid_ = new QGridLayout;
    outer->addLayout(grid_);
    grid_->addWidget(label(QStringLiteral("Label1"), n.sourceLabel, this), 0, 0);
    source_ = box(n.sourceBox, this);
    grid_->addWidget(source_, 0, 1);
    auto* browse1 = button(n.sourceBrowse, n.browseCaption, this);
    grid_->addWidget(browse1, 0, 2);
    grid_->addWidget(label(QStringLiteral("Label2"), n.destinationLabel, this), 1, 0);
    destination_ = box(n.destinationBox, this);
    grid_->addWidget(destination_, 1, 1);
    auto* browse2 = button(n.destinationBrowse, n.browseCaption, this);
    grid_->addWidget(browse2, 1, 2);
    // Rows 0 and 1 hold the two file boxes, so 2 is the first free one.
    nextRow_ = 2;
    // Some windows have one dialog for both buttons: it starts from the last name chosen.
    QString* destinationDialog = layout_.sharedBrowseDialog ? &sourceDialogName_ : &destinationDialogName_;
    connect(browse1, &QPushButton::clicked, this, [this] { browseInto(source_, sourceDialogName_, true); });
    connect(browse2, &QPushButton::clicked, this,
            [this, destinationDialog] { browseInto(destination_, *destinationDialog, false); });

    auto* row = new QHBoxLayout;
    execute_ = button(n.execute, QStringLiteral("&Execute"), this);
    stop_ = button(n.stop, n.stopCaption, this);
    close_ = button(n.close, QStringLiteral("&Close"), this);
    row->addWidget(execute_);
    row->addWidget(stop_);
    row->addWidget(close_);
    row->addStretch();
    // Beside the counter: the share of the source read while a job runs, and in
    // small print the text the last run read its source by. Their room is kept
    // from the start, so that the window's fixed size holds them.
    auto* status = new QVBoxLayout;
    status->addStretch();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progressbar"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(10);
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->hide();
    status->addWidget(progress_);
    textLabel_ = newTextFormatLabel(this);
    textLabel_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // The label's width is measured on this format's description, so a description that can grow
    // longer has to be measured here instead.
    const TextFormat widest{Encoding::Utf16LE, LineEnds::CR, true};
    textLabel_->setMinimumWidth(QFontMetrics(textLabel_->font()).horizontalAdvance(QString::fromStdString(widest.describe())) + 4);
    status->addWidget(textLabel_);
    row->addLayout(status);
    if (layout_.hasCounter) {
        auto* counterBox = new QVBoxLayout;
        auto* caption = label(n.counterLabel, n.counterCaption, this);
        caption->setAlignment(Qt::AlignCenter);
        counterBox->addWidget(caption);
        counter_ = makeCounter(n.counter, this);
        counterBox->addWidget(counter_);
        row->addLayout(counterBox);
    }
    outer->addLayout(row);
    connect(execute_, &QPushButton::clicked, this, &MethodWindow::onExecute);
    connect(stop_, &QPushButton::clicked, this, &MethodWindow::requestStop);
    connect(close_, &QPushButton::clicked, this, &MethodWindow::closeWindow);
}

QWidget* MethodWindow::boxFor(Box b) const {
    switch (b) {
    case Box::Source: return source_;
    case Box::Destination: return destination_;
    default: return nullptr;
    }
}

void MethodWindow::browseInto(QLineEdit* target, QString& remembered, bool mustExist) {
    // A dialog that returns nothing leaves both the box and the remembered name as they were.
    if (auto chosen = ui().openFileName(this, layout_.fileFilter, remembered, mustExist)) {
        remembered = *chosen;
        target->setText(*chosen);
    }
}

JobFiles MethodWindow::files() const {
    // Read once, when runJob calls this, so edits to the boxes during a run do not reach the job.
    return JobFiles{pathFromQt(source_->text()), pathFromQt(destination_->text()), false, textChoice()};
}

void MethodWindow::onExecute() {
    // One job per window: Execute does nothing while this window's job runs.
    if (running_)
        return;
    execute();
}

JobResult MethodWindow::runJob(const JobPolicy& policy, JobMethod& method) {
    running_ = true;
    // A forced stop left over from an earlier run would otherwise end this one at once.
    forceStop_ = false;
    execute_->setEnabled(false);
    WindowJobHost host(*this);
    // Events are handled inside this call, so closeEvent and the button slots can run before it
    // returns; running_ tells them that a job is under way.
    JobResult result = run_job(host, files(), policy, method);
    // Draws the final count, which yield may have held back because its interval had not passed.
    host.flush();
    progress_->hide();
    // After a refusal the label keeps the text format of the run before.
    if (result.outcome != JobResult::Outcome::Refused)
        textLabel_->setText(QString::fromStdString(result.text.describe()));
    // Must come before closeWindow below, or closeEvent would take the job as still running and
    // hold the close back again.
    running_ = false;
    execute_->setEnabled(true);
    emit jobFinished();
    if (closePending_) {
        closePending_ = false;
        closeWindow();
    }
    return result;
}

void MethodWindow::closeWindow() { closeWindowFrame(this); }

void MethodWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again when a hidden window returns, so the flag limits the set-up below to
    // the first. It cannot move to the constructor, which ends before a derived class has added
    // its own inputs.
    if (shownOnce_)
        return;
    // Every input is in place now, the method's own included.
    shownOnce_ = true;
    orderTabsAsRead(this);
    acceptFileDrops(this);
}

void MethodWindow::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Stop the job after the record in hand; the window closes when it has
        // flushed and closed its files.
        forceStop_ = true;
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace tabrino
