/*
 * Runs the window in which a user samples a delimited source, edits a grid of destination fields
 * and converts the source into TEMP.TXT. Opening a source reads its first record, which fills the
 * grid and the lineup list; picks and typed text then change the grid model, whose signals refresh
 * the preview if it is shown. The preview and the run take the same request, built from the grid,
 * the source and the text choice. A run holds execute() until it ends and reports back through a
 * host object, while STOP and a close only set flags that the host hands to it. Cells and list
 * entries are kept as bytes in the source's encoding and decoded for display, so a change of
 * encoding redraws them.
 */
#include "methods/reformat/reformat_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QShortcut>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "app/method_window.h"
#include "app/text_codec.h"
#include "app/text_options.h"
#include "app/ui_operations.h"
#include "core/case_table.h"
#include "core/numbers.h"
#include "core/program.h"
#include "methods/reformat/preview_pane.h"
#include "methods/reformat/spec_file.h"
#include "methods/reformat/spec_grid_model.h"
#include "methods/reformat/tool_strip.h"

namespace tabrino {

namespace {

const QString kCaption = QStringLiteral("Ascii Conversion Specification");
// Ends in spaces because openSource() appends the source's path in capitals straight after it.
const QString kOpenCaption = QStringLiteral("ASCII Conversion Specification   ");
const QString kSpecFilter = QStringLiteral("ASCII Spec Files(*.asc)|*.asc");
const QString kAsciiFilter = QStringLiteral("All(*.*)|*.*");

constexpr std::string_view kUnsaved =
    "The document has changed and you have not saved it.  Do you want to save it now?";
constexpr std::string_view kOverwrite = "File already exists.  OK to over-write existing file?";
constexpr std::string_view kTextPrompt =
    "Enter the fixed (constant) text.  Field references for merge must be enclosed in brackets [ ]";
constexpr std::string_view kNoSpaces =
    "Spaces are not allowed.  To create a blank field, use the 'Blank' format option.";
constexpr std::string_view kFormatPrompt = "Enter the format specification";
constexpr std::string_view kTruncatePrompt = "Enter maximum number of character for the field";

// The format list's entries that ask for more.
constexpr int kCustomizeEntry = 1;
// Rows of the format list count from 0 at "(none)": Customize is 1, Upper Case 2, and so on to
// Numeric 9 and Truncate 10. listPick() compares row numbers, not names, so these two must move
// with any change in the order of the built-in formats.
constexpr int kTruncateEntry = 10;

QString q(std::string_view s) { return toQt(s); }

} // namespace

// The window as the engine's host: its boxes, its Stop button and progress bar,
// and a yield cheap enough to be asked once per field.
class ReformatWindowHost final : public JobHost, public ReformatView {
public:
    explicit ReformatWindowHost(ReformatWindow& w) : w_(w) {}

    Button ask(const Message& m) override { return ui().message(&w_, m); }
    // Nothing in this window follows the run's focus or its record count, so these three calls end
    // here.
    void focus(Box) override {}
    void show_count(std::uint64_t) override {}
    void clear_count() override {}
    void yield() override {
        if (w_.yieldIntervalMs_ > 0) {
            // The run asks once per field: the clock is read only every 64th time.
            if ((++calls_ & 63u) != 0)
                return;
            // since_ is not valid before the first yield, so the 64th call yields whatever the
            // clock says. With an interval of 50 ms, call 128 then yields only if 50 ms have gone
            // by, and otherwise the question waits for call 192. An interval of 0 or less skips
            // both tests and yields on every call.
            if (since_.isValid() && since_.elapsed() < w_.yieldIntervalMs_)
                return;
        }
        ui().yield();
        // Restarted after the yield, so time spent inside it does not count towards the next
        // interval.
        since_.restart();
    }
    // A forced stop outranks a requested one: closing the window or quitting the program wins even
    // if STOP was pressed before.
    StopState stop_state() const override {
        if (w_.forceStop_ || MethodWindow::quitting())
            return StopState::Forced;
        return w_.stopRequest_ != 0 ? StopState::Requested : StopState::None;
    }
    void reset_stop() override { w_.stopRequest_ = 0; }
    void set_busy(bool on) override {
        // Only a change is passed on, so a run that reports the same state twice does not set the
        // wait pointer twice.
        if (on != busy_) {
            busy_ = on;
            ui().setWaitPointer(on);
        }
    }
    void progress(std::uint64_t read, std::uint64_t total) override {
        ++w_.progressUpdates_;
        // An empty source has a total of 0 and shows a full bar, which also avoids dividing by
        // zero.
        w_.showProgress(total > 0 ? static_cast<double>(read) / static_cast<double>(total) : 1.0);
    }
    void text_decided(const TextFormat& text) override { w_.setSourceText(text); }
    void show_stop_button(bool visible) override { w_.strip_->stopButton()->setVisible(visible); }
    void hide_progress() override { w_.hideProgress(); }

private:
    ReformatWindow& w_;
    // Time since the last yield; not valid until the first one.
    QElapsedTimer since_;
    // Counts calls for the 64-call step in yield(). Wrapping at the top of the unsigned range does
    // no harm, as that range is a multiple of 64.
    unsigned calls_ = 0;
    bool busy_ = false;
};

ReformatWindow::ReformatWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // More than a label: onlineHelp() passes this name on to choose the help to show.
    setObjectName(QStringLiteral("Asciiform"));
    setWindowTitle(kCaption);
    // Qt deletes the window once a close is accepted, so it has to be created with new and not
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed border and no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Read once per window and copied into each request, so the preview and the run format by the
    // same locale.
    locale_ = FormatLocale::from_system();

    auto* layout = new QVBoxLayout(this);
    // The window is held to the size its layout asks for. Showing the preview therefore makes it
    // grow, and whatever must not move the rest has to keep its place while hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    buildMenus(layout);

    strip_ = new ToolStrip(this);
    layout->addWidget(strip_);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    connect(strip_, &ToolStrip::commandRequested, this, &ReformatWindow::runToolButton);
    connect(strip_->executeButton(), &QPushButton::clicked, this, &ReformatWindow::execute);
    connect(strip_->stopButton(), &QPushButton::clicked, this, &ReformatWindow::requestStop);
    // Execute shares its access key with the Edit menu, so it has keys of its own;
    // Escape presses STOP during a run.
    auto* run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    // A shortcut does not depend on the button, so its visibility is checked here; openSource() is
    // what shows it. A press during a run is turned away by execute() itself.
    connect(run, &QShortcut::activated, this, [this] {
        if (strip_->executeButton()->isVisible())
            execute();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (running_)
            requestStop();
    });

    // The progress bar below the strip, at the right; its place is kept while hidden.
    // At the left, in small print, the encoding and line ends of the source.
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(6, 3, 6, 3);
    textLabel_ = newTextFormatLabel(this);
    progressRow->addWidget(textLabel_);
    progressRow->addStretch();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Shape1"));
    // Thousandths of the run; showProgress() scales its fraction to this range.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedSize(220, 12);
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->hide();
    progressRow->addWidget(progress_);
    layout->addLayout(progressRow);

    auto* body = new QGridLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->setHorizontalSpacing(6);
    model_ = new SpecGridModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Thegrid"));
    grid_->setModel(model_);
    // Cells are never edited in place. Every change goes through cellPick() or listPick(), where
    // typed text is checked and turned into the source's bytes.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid for the next widget in the tab order set below instead of stepping from
    // cell to cell.
    grid_->setTabKeyNavigation(false);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide(); // column 0 numbers the sampled fields
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // One width for each column of the model, which the loop below relies on. The fixed width of
    // the grid repeats the same five numbers, 716 pixels together, and must be changed with them.
    const int widths[] = {36, 170, 180, 190, 140};
    for (int c = 0; c < SpecGridModel::ColumnCount; ++c)
        grid_->setColumnWidth(c, widths[c]);
    // Room for all columns, the scroll bar and a frame, and for 18 rows under the header; further
    // rows are scrolled to.
    grid_->setFixedSize(36 + 170 + 180 + 190 + 140 + grid_->verticalScrollBar()->sizeHint().width() + 4,
                        grid_->verticalHeader()->defaultSectionSize() * 18 +
                            grid_->horizontalHeader()->sizeHint().height() + 4);
    // Lets eventFilter() turn Enter and F2 into a pick; both lists get the same filter below.
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::clicked, this, &ReformatWindow::cellPick);
    body->addWidget(grid_, 0, 0);

    // Both lists take one place beside the grid, aligned with its top; the place
    // stays when neither is shown, so the window keeps its size.
    auto* lists = new QWidget(this);
    lists->setFixedSize(180, grid_->height());
    auto* listsLayout = new QStackedLayout(lists);
    // With all pages stacked, the layout does not insist on one visible page, so showList() and
    // hideLists() alone decide which list is seen, if either.
    listsLayout->setStackingMode(QStackedLayout::StackAll);
    formatList_ = new QListWidget(lists);
    formatList_->setObjectName(QStringLiteral("Selectionlist2"));
    lineupList_ = new QListWidget(lists);
    lineupList_->setObjectName(QStringLiteral("Selectionlist3"));
    for (QListWidget* list : {formatList_, lineupList_}) {
        listsLayout->addWidget(list);
        list->hide();
        list->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this,
                [this, list](QListWidgetItem* item) { listPick(list, list->row(item)); });
    }
    body->addWidget(lists, 0, 1);
    // Until a source is opened, "(none)" is the only lineup that can be picked.
    lineupEntries_.assign(1, std::string(kFormatNone));
    lineupList_->addItem(q(kFormatNone));
    // The entries are kept as bytes beside the list widget, in the same order: listPick() finds
    // the value by row number, and setSourceText() decodes them again for another encoding.
    catalogue_ = format_catalogue(formats_folders());
    for (const std::string& entry : catalogue_)
        formatList_->addItem(toQt(entry));
    layout->addLayout(body);

    preview_ = new PreviewPane(this);
    preview_->setContentsMargins(6, 6, 6, 0);
    preview_->hide();
    layout->addWidget(preview_);
    // Connected only now, because schedulePreview() uses preview_, which did not exist while the
    // model was being set up.
    connect(model_, &QAbstractItemModel::dataChanged, this, &ReformatWindow::schedulePreview);
    connect(model_, &QAbstractItemModel::modelReset, this, &ReformatWindow::schedulePreview);

    setTabOrder(grid_, formatList_);
    setTabOrder(formatList_, lineupList_);
    setTabOrder(lineupList_, preview_->list());
    setTabOrder(preview_->list(), strip_->stopButton());
    setTabOrder(strip_->stopButton(), strip_->executeButton());

    goToFirstCell();
    grid_->setFocus();
    adjustSize();
    // Near the top of the screen, centred on it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A window 920 pixels wide on a free area of 1920 starts 500 pixels in; one wider than the
        // area starts at its left edge, not outside it. There are 1440 twips to the inch, so the
        // gap at the top is a quarter of an inch.
        move(area.left() + std::max(0, (area.width() - width()) / 2), area.top() + twipsToPixels(this, 360));
    }
}

ReformatWindow::~ReformatWindow() = default;

void ReformatWindow::buildMenus(QVBoxLayout* layout) {
    auto* bar = new QMenuBar(this);
    // Gives each entry its object name, shortcut and slot in one step and returns the action, so
    // that Save can be disabled and Preview made checkable. The slot may take the signal's checked
    // state or ignore it.
    auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot, QKeySequence keys = {}) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, "mnuAscii", "Open ASCI&I file", &ReformatWindow::openAsciiFile, QKeySequence(Qt::CTRL | Qt::Key_I));
    file->addSeparator();
    add(file, "mnuNew", "&New Spec File", &ReformatWindow::newSpec);
    add(file, "mnuOpen", "&Open Spec File", &ReformatWindow::openSpec, QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction_ = add(file, "mnuSave", "&Save Spec File", &ReformatWindow::save, QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction_->setEnabled(false);
    add(file, "mnuSaveAs", "Save &As Spec File", &ReformatWindow::saveAs, QKeySequence(Qt::CTRL | Qt::Key_A));
    file->addSeparator();
    add(file, "mnuview", "View &TEMP.TXT file", &ReformatWindow::viewTemp);
    file->addSeparator();
    add(file, "mnuDelete", "&Delete TEMP.TXT", &ReformatWindow::deleteTemp, QKeySequence(Qt::CTRL | Qt::Key_D));
    file->addSeparator();
    add(file, "mnuVerticalList", "Create Vertical &List", &ReformatWindow::createVerticalList);
    add(file, "mnufixedlength", "Convert Fixed Length Files", &ReformatWindow::convertFixedLength);
    file->addSeparator();
    add(file, "mnuClose", "&Close", &ReformatWindow::closeCommand);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    add(edit, "mnuClear", "&Clear Screen", &ReformatWindow::clearScreen);
    add(edit, "mnuPopulate", "&Populate Destination Lineup", &ReformatWindow::populate);
    add(edit, "mnuInsert", "&Insert Item", &ReformatWindow::insertItem, QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    add(edit, "mnuRemove", "&Remove Item", &ReformatWindow::removeItem, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    edit->addSeparator();
    // Being checkable, the entry flips with each use, and its new state arrives as the argument of
    // setPreviewShown(), so F5 switches the preview on and off.
    QAction* preview = add(edit, "mnuPreview", "Pre&view", &ReformatWindow::setPreviewShown, QKeySequence(Qt::Key_F5));
    preview->setCheckable(true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, "mnuOnlinehelp", "Online &Help", &ReformatWindow::onlineHelp);
    add(help, "mnuSupport", "Technical &Support", &ReformatWindow::technicalSupport);
    add(help, "mnuTechinfo", "&TechInfo", &ReformatWindow::techInfo);
    layout->setMenuBar(bar);
}

// The indexes are those the tool strip sends. Index 1 has no command here and falls to the
// default, as would an unknown one.
void ReformatWindow::runToolButton(int index) {
    switch (index) {
    case 0: openAsciiFile(); break;
    case 2: newSpec(); break;
    case 3: openSpec(); break;
    // The button saves whatever the menu entry's state.
    case 4: save(); break;
    case 5: insertItem(); break;
    case 6: removeItem(); break;
    case 7: viewTemp(); break;
    case 8: onlineHelp(); break;
    default: break;
    }
}

// ---- spec files ----

bool ReformatWindow::promptUnsaved(const std::string& title) {
    // True means the calling command may go on. Cancel, or a box closed with any answer but Yes or
    // No, makes it false, and the caller has to return before it touches the spec.
    if (!changed_)
        return true;
    switch (ui().message(this, question(kUnsaved, Buttons::YesNoCancel, Icon::Question, title))) {
    case Button::Yes:
        // The command goes on once the spec is saved; a save that was cancelled
        // or failed keeps the spec, and the command is abandoned.
        save();
        // save() returns nothing, so its outcome is read from changed_, which it clears only after
        // a successful write.
        return !changed_;
    case Button::No: return true;
    default: return false;
    }
}

// Writes the grid to currentFile_ and reports a failure itself. changed_ is left to the callers,
// which clear it only when this returns true.
bool ReformatWindow::writeSpec() {
    const std::string error = write_spec_file(pathFromQt(currentFile_), model_->specRows());
    if (error.empty())
        return true;
    // Said, so that nobody believes an unsaved spec is safe.
    ui().message(this, notice(error + " The spec is not saved."));
    return false;
}

void ReformatWindow::newSpec() {
    if (!promptUnsaved("New"))
        return;
    // Without a name, the next save goes through saveAs() and cannot overwrite the spec that was
    // open before.
    currentFile_.clear();
    setChanged(false);
    model_->clearSpec();
    saveAction_->setEnabled(false);
}

void ReformatWindow::openSpec() {
    if (!promptUnsaved({}))
        return;
    setChanged(false);
    auto chosen = ui().openFileName(this, kSpecFilter, specDialogName_, true);
    if (!chosen)
        return;
    specDialogName_ = *chosen;
    currentFile_ = *chosen;
    // The reader starts from the grid's present rows and works on this copy; the grid takes the
    // copy back whatever the result, so even a file that fails partway shows what was read.
    std::vector<SpecRow> rows = model_->specRows();
    SpecFileBeyond beyond;
    const SpecFileRead read = read_spec_file(pathFromQt(currentFile_), rows, &beyond);
    model_->setSpecRows(rows);
    switch (read) {
    case SpecFileRead::Filled: saveAction_->setEnabled(true); break;
    case SpecFileRead::TooLong:
        if (beyond.filled_lines > 0) {
            // Saving under the same name would drop those lines: the next Save asks
            // for a name.
            ui().message(this, notice(spec_lines_beyond_message(pathFromQt(currentFile_),
                                                                rows.size(), beyond)));
            currentFile_.clear();
        }
        break;
    case SpecFileRead::Unreadable:
        ui().message(this, notice("Cannot read the spec file \"" + pathFromQt(currentFile_) + "\"."));
        // A save would replace the file with the rows read before the failure.
        currentFile_.clear();
        break;
    }
}

void ReformatWindow::save() {
    if (currentFile_.isEmpty()) {
        saveAs();
        return;
    }
    if (writeSpec())
        setChanged(false);
}

void ReformatWindow::saveAs() {
    auto chosen = ui().saveFileName(this, kSpecFilter, specDialogName_);
    if (!chosen)
        return;
    specDialogName_ = *chosen;
    QString name = *chosen;
    // Any name whose fourth character from the end is a dot is kept: "list.txt" stays as it is,
    // while "list" becomes "list.asc" and "a.b" becomes "a.b.asc".
    if (name.size() < 4 || name.at(name.size() - 4) != QLatin1Char('.'))
        name += QStringLiteral(".asc");
    currentFile_ = name;
    if (QFileInfo::exists(name) &&
        ui().message(this, question(kOverwrite, Buttons::OkCancel, Icon::Exclamation, "Please Note")) != Button::Ok) {
        // currentFile_ already holds the refused name; cleared, it cannot let the next Save
        // overwrite that file without asking.
        currentFile_.clear();
        return;
    }
    if (!writeSpec())
        return;
    setChanged(false);
    saveAction_->setEnabled(true);
}

// ---- editing ----

void ReformatWindow::goToFirstCell() {
    // The start is in a reference column, which cellPick() has no case for, so Enter pressed right
    // away opens neither a list nor a box.
    const QModelIndex first = model_->index(0, SpecGridModel::Source);
    grid_->setCurrentIndex(first);
    grid_->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
}

void ReformatWindow::showList(QListWidget* list) {
    // Both lists lie in the same place, so the other one is hidden first.
    QListWidget* other = list == formatList_ ? lineupList_ : formatList_;
    other->hide();
    list->show();
    list->raise();
}

void ReformatWindow::hideLists() {
    formatList_->hide();
    lineupList_->hide();
}

std::optional<std::string> ReformatWindow::typedCell(const QString& typed) {
    // Tabs and line breaks are refused before encoding. An empty text passes and gives empty
    // bytes, which differs from the nullopt that means "leave the cell alone".
    for (QChar c : typed) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ui().message(this, notice("A spec file cannot hold a tab or a line break inside a cell. "
                                      "Nothing was changed."));
            return std::nullopt;
        }
    }
    // Stored as the source's bytes: Western through the whole Windows-1252 table
    // (the euro sign is 0x80), UTF-8 as it is.
    QChar refused;
    std::optional<std::string> bytes = encodeText(typed, shownEncoding(), &refused);
    if (!bytes) {
        // A QChar holds 16 bits, so a character past U+FFFF is refused by its first half only. The
        // second half is looked up in the typed text: D83D followed by DE00 gives U+1F600. Shorter
        // numbers are padded to four digits, as in U+0142.
        char32_t code = refused.unicode();
        const qsizetype at = typed.indexOf(refused);
        if (refused.isHighSurrogate() && at + 1 < typed.size() && typed.at(at + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(refused, typed.at(at + 1));
        // The box shows 8-bit text, so the character is named by its number.
        const QString name = QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
        ui().message(this, notice("The character " + name.toStdString() +
                                  " cannot be stored: the file's 8-bit code page has no such "
                                  "character. Nothing was changed."));
    }
    return bytes;
}

// The one place where the shown encoding changes, reached on opening, on populating and from a run
// that has decided the text. It only decodes the kept bytes anew; no cell or entry changes its
// value.
void ReformatWindow::setSourceText(const TextFormat& text) {
    sourceText_ = text;
    textLabel_->setText(QString::fromStdString(text.describe()));
    const Encoding encoding = shownEncoding();
    model_->setEncoding(encoding);
    preview_->setEncoding(encoding);
    // Both bounds are checked, so a list and its kept entries may differ in length without an
    // access past either end.
    for (int i = 0; i < formatList_->count() && i < static_cast<int>(catalogue_.size()); ++i)
        formatList_->item(i)->setText(toQt(catalogue_[static_cast<std::size_t>(i)], encoding));
    for (int i = 0; i < lineupList_->count() && i < static_cast<int>(lineupEntries_.size()); ++i)
        lineupList_->item(i)->setText(toQt(lineupEntries_[static_cast<std::size_t>(i)], encoding));
}

void ReformatWindow::cellPick(const QModelIndex& index) {
    if (!index.isValid())
        return;
    grid_->setCurrentIndex(index);
    switch (index.column()) {
    case SpecGridModel::Lineup: showList(lineupList_); break;
    case SpecGridModel::Format: showList(formatList_); break;
    case SpecGridModel::Text: {
        hideLists();
        // Painted at once, so that a list just hidden is gone from the screen before the input box
        // opens.
        repaint();
        const std::string& old = model_->cell(index.row(), SpecGridModel::Text);
        const QString answer =
            ui().inputBox(this, q(kTextPrompt), QStringLiteral("Text"), toQt(old, shownEncoding()));
        // Only spaces are refused: "   " has three spaces in three characters, while "a b" passes.
        // An empty answer passes too and empties the cell.
        if (!answer.isEmpty() && answer.count(QLatin1Char(' ')) == answer.size()) {
            ui().message(this, notice(kNoSpaces));
            break;
        }
        auto bytes = typedCell(answer);
        if (bytes && *bytes != old) {
            model_->setCell(index.row(), SpecGridModel::Text, std::move(*bytes));
            // Typed text is part of the spec: closing must not drop it unasked.
            setChanged(true);
        }
        break;
    }
    default: break;
    }
}

void ReformatWindow::listPick(QListWidget* list, int row) {
    const QModelIndex current = grid_->currentIndex();
    if (row < 0 || row >= list->count() || !current.isValid())
        return;
    // Each list writes its own column of the current row, never the reference columns.
    const int column = list == lineupList_ ? SpecGridModel::Lineup : SpecGridModel::Format;
    setChanged(true);
    // A copy, since it may be written back as the new value when an answer is blank or refused.
    const std::string old = model_->cell(current.row(), column);
    const std::vector<std::string>& entries = list == formatList_ ? catalogue_ : lineupEntries_;
    // Row 0 is "(none)" and stores an empty cell; any other row stores its entry as the list's
    // kept bytes have it.
    std::string value = row == 0 ? std::string() : entries[static_cast<std::size_t>(row)];
    if (list == formatList_ && row == kCustomizeEntry) {
        const QString answer =
            ui().inputBox(this, q(kFormatPrompt), QStringLiteral("Format"), toQt(old, shownEncoding()));
        auto bytes = typedCell(answer);
        std::string_view trimmed = bytes ? trim_spaces(*bytes) : std::string_view{};
        // A blank or refused answer keeps the old format; otherwise the spaces around it are
        // dropped.
        value = trimmed.empty() ? old : std::string(trimmed);
    } else if (list == formatList_ && row == kTruncateEntry) {
        const QString answer = ui().inputBox(this, q(kTruncatePrompt), QStringLiteral("Truncate"), QString());
        auto bytes = typedCell(answer);
        // An answer of 12 gives "Truncate=12". One that does not start with a number above 0
        // leaves the old format in place.
        value = bytes && leading_number(*bytes) > 0 ? "Truncate=" + std::string(trim_spaces(*bytes)) : old;
    }
    model_->setCell(current.row(), column, std::move(value));
}

void ReformatWindow::insertItem() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    model_->insertItem(current.row());
    setChanged(true);
    // Puts the cursor back on the same row and column, whatever the change in the model did to it;
    // removeItem() does the same.
    grid_->setCurrentIndex(current);
}

void ReformatWindow::removeItem() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    model_->removeItem(current.row());
    setChanged(true);
    grid_->setCurrentIndex(current);
}

void ReformatWindow::clearScreen() {
    // Unlike newSpec(), this keeps the file name and the changed mark, so Save still writes to the
    // same file.
    model_->clearSpec();
    hideLists();
    goToFirstCell();
}

void ReformatWindow::populate() {
    if (source_.isEmpty())
        return;
    std::vector<std::string> fields;
    std::string error;
    TextFormat text;
    // The source is read again each time, so the grid follows the file as it is now and the text
    // choice as it stands now.
    switch (sample_first_record(pathFromQt(source_), fields, error, textChoice(), &text)) {
    case Sample::CannotOpen: return; // nothing changes
    case Sample::Unread: model_->cutToOneEmptyRow(); return;
    case Sample::Ok: break;
    }
    // The encoding is set before the grid is filled, so the new bytes are decoded correctly from
    // the first paint.
    setSourceText(text);
    model_->populate(fields);
    goToFirstCell();
    hideLists();
}

// ---- source and TEMP.TXT ----

void ReformatWindow::openAsciiFile() {
    strip_->showSpecButtons();
    strip_->eraseInstructions();
    if (!promptUnsaved({}))
        return;
    setChanged(false);
    auto chosen = ui().openFileName(this, kAsciiFilter, asciiDialogName_, true);
    if (!chosen)
        return;
    asciiDialogName_ = *chosen;
    openSource(*chosen);
}

bool ReformatWindow::openSource(const QString& path) {
    std::vector<std::string> fields;
    std::string error;
    TextFormat text;
    // The window changes only once the first record is in hand: a file that
    // cannot be sampled leaves the grid, the lists and the source as they were.
    if (sample_first_record(pathFromQt(path), fields, error, textChoice(), &text) != Sample::Ok) {
        ui().message(this, notice(error));
        return false;
    }
    // "(none)" stays at row 0, so row k of the list is field k, counted from 1 as in the lineup
    // text.
    lineupEntries_.assign(1, std::string(kFormatNone));
    for (std::size_t k = 0; k < fields.size(); ++k)
        lineupEntries_.push_back(lineup_list_entry(k + 1, fields[k], text.utf8()));
    lineupList_->clear();
    // Blank items, one per entry; setSourceText() below writes their texts, so the decoding is
    // done in one place.
    lineupList_->addItems(QStringList(static_cast<qsizetype>(lineupEntries_.size()), QString()));
    // Shows the grid, both lists and the preview in the source's encoding.
    setSourceText(text);
    // Set before the grid is filled, because the model's signals can schedule a preview, whose
    // request reads source_.
    source_ = path;
    model_->populate(fields);
    goToFirstCell();
    strip_->showSpecButtons();
    strip_->eraseInstructions();
    strip_->executeButton()->show();
    setWindowTitle(kOpenCaption + source_.toUpper());
    hideLists();
    return true;
}

QString ReformatWindow::tempFile() const {
    // A path, in the file system's own encoding.
    return QString::fromLocal8Bit(output_folder()) + QStringLiteral("TEMP.TXT");
}

void ReformatWindow::viewTemp() {
    const QString path = tempFile();
    if (!QFileInfo::exists(path)) {
        ui().message(this, notice("There is no TEMP.TXT in " + output_folder() +
                                  " yet: Execute writes the converted records there."));
        return;
    }
    if (!ui().openWithDesktop(path))
        ui().message(this, notice("No viewer for text files could be started for " + pathFromQt(path) +
                                  ". Open the file from your file manager or an editor."));
}

void ReformatWindow::deleteTemp() {
    // Capitals are for the question only; the deletion uses the folder's real spelling, which
    // matters where file names are case-sensitive.
    const std::string text = "OK to delete the " + to_upper(output_folder()) + "TEMP.TXT file?";
    if (ui().message(this, question(text, Buttons::YesNoCancel, Icon::Exclamation, "Delete")) != Button::Yes)
        return;
    // A missing file or a failed deletion is not reported.
    std::remove((output_folder() + "TEMP.TXT").c_str());
}

void ReformatWindow::createVerticalList() {
    // Without a main window the command does nothing. A hidden one is shown first, so that the
    // window asked for has a visible parent program around it.
    if (MainWindow* main = MainWindow::current()) {
        if (main->isHidden())
            main->showMaximized();
        main->showWindow(QStringLiteral("Verticalform"));
    }
}

void ReformatWindow::convertFixedLength() {
    if (MainWindow* main = MainWindow::current()) {
        if (main->isHidden())
            main->showMaximized();
        main->showWindow(QStringLiteral("Fixedwform"));
    }
}

void ReformatWindow::onlineHelp() { ui().showHelp(this, objectName()); }

void ReformatWindow::technicalSupport() {
    if (MainWindow* main = MainWindow::current()) {
        if (main->isHidden())
            main->showMaximized();
        main->showSupport();
    }
}

void ReformatWindow::techInfo() {
    if (MainWindow* main = MainWindow::current())
        main->showTechInfo();
}

// ---- closing ----

void ReformatWindow::endProgram() {
    // Set before the program is told to end, so that a close event reaching this window from then
    // on is accepted without another question.
    ending_ = true;
    // A run still in progress sees this through its host and stops.
    forceStop_ = true;
    ui().endProgram();
}

// Unlike the title bar's close, answering No here ends the whole program, and answering Yes saves
// without closing anything.
void ReformatWindow::closeCommand() {
    if (!changed_) {
        endProgram();
        return;
    }
    if (ui().message(this, question(kUnsaved, Buttons::YesNo, Icon::Question)) == Button::Yes) {
        save(); // the window stays open
        return;
    }
    endProgram();
}

void ReformatWindow::closeEvent(QCloseEvent* event) {
    // With the end under way, no question is asked and no second end is started.
    if (ending_) {
        QWidget::closeEvent(event);
        return;
    }
    if (running_) {
        // The run stops after the record in hand; then the window closes as asked.
        forceStop_ = true;
        // The run is still inside execute() and uses this window, so the close is refused for now
        // and execute() repeats it when the run is over.
        closePending_ = true;
        event->ignore();
        return;
    }
    if (!changed_) {
        // With nothing to save, closing the window ends the program, which then closes it; the
        // event itself is therefore refused.
        event->ignore();
        endProgram();
        return;
    }
    if (ui().message(this, question(kUnsaved, Buttons::YesNo, Icon::Question)) == Button::Yes) {
        save();
        event->ignore();
        // A save that was cancelled or failed must not end the program with the spec.
        if (!changed_)
            endProgram();
        return;
    }
    // No: this window closes and the program goes on.
    QWidget::closeEvent(event);
}

void ReformatWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Delayed until the event loop is reached again, after the activation has been handled. With
    // the strip as context, the call is dropped if the strip is destroyed first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, strip_, &ToolStrip::showInstructions);
}

bool ReformatWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space picks in the lists only; in the grid it goes on to the view.
        const bool pick = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 ||
                          (watched != grid_ && key == Qt::Key_Space);
        // Enter on the number pad carries the keypad modifier and must count as plain, while a
        // combination such as Ctrl+Enter passes through.
        const bool plain = static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier ||
                           static_cast<QKeyEvent*>(event)->modifiers() == Qt::KeypadModifier;
        // Moving with the keys only moves; Enter (or F2) picks, as a click does.
        if (pick && plain) {
            if (watched == grid_)
                cellPick(grid_->currentIndex());
            else if (auto* list = qobject_cast<QListWidget*>(watched))
                listPick(list, list->currentRow());
            // The key is used up here, so the view does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- preview ----

ReformatRequest ReformatWindow::request() const {
    // Both the preview and the run get their request here, so the preview shows what Execute would
    // do with the same grid, source, locale and text choice.
    return ReformatRequest{pathFromQt(source_), pathFromQt(tempFile()), model_->specRows(), locale_, textChoice()};
}

void ReformatWindow::schedulePreview() {
    // isHidden() asks whether the pane itself was hidden, so a preview that is switched on keeps
    // up even while the window is not on screen.
    if (!preview_->isHidden())
        preview_->schedule(request(), session_.last_row());
}

void ReformatWindow::setPreviewShown(bool on) {
    if (auto* action = findChild<QAction*>(QStringLiteral("mnuPreview")))
        action->setChecked(on);
    preview_->setVisible(on);
    if (on) {
        preview_->schedule(request(), session_.last_row());
        // The pane was not fed while hidden, so it is refreshed at once instead of showing old
        // records until the delay has passed.
        preview_->refreshNow();
    }
}

// ---- the run ----

void ReformatWindow::showProgress(double fraction) {
    // Clamped first, so a reader that reports more than the total still gives a full bar: 0.25
    // sets 250, and 1.2 sets 1000.
    progress_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
    if (progress_->isHidden())
        progress_->show();
}

void ReformatWindow::hideProgress() { progress_->hide(); }

// Only leaves a mark: the run learns of it when it next asks stop_state(), and clears it through
// reset_stop().
void ReformatWindow::requestStop() { stopRequest_ = 1; }

void ReformatWindow::execute() {
    // One run at a time: a second one must never write TEMP.TXT beside the first.
    if (running_ || source_.isEmpty())
        return;
    running_ = true;
    // Left over from an earlier close during a run, it would stop this one at once.
    forceStop_ = false;
    strip_->executeButton()->setEnabled(false);
    ReformatWindowHost host(*this);
    // One object serves as both the engine's host and its view. It lives on the stack, so it may
    // be used only until run() returns.
    session_.run(host, request(), &host);
    running_ = false;
    strip_->executeButton()->setEnabled(true);
    strip_->stopButton()->hide();
    // Whatever ended the run, its bar no longer means anything.
    hideProgress();
    // The preview depends on the session's last row as well as on the grid, and the run may have
    // changed it.
    schedulePreview();
    if (closePending_) {
        closePending_ = false;
        // Comes last, once running_ is false, so that closeEvent() no longer postpones the close
        // and asks about an unsaved spec as usual.
        close();
    }
}

} // namespace tabrino
