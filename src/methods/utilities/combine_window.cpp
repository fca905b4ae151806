/*
 * Builds the window that appends chosen files to the work file and connects its controls to the
 * append code. Proceed asks for a file name, builds the real and displayed paths, and passes them
 * to combine_file with a CombineHost, which turns that code's questions, notices and busy state
 * into user-interface calls. The remembered dialog name links one Proceed to the next, while the
 * menu's delete action works on the file alone.
 */
#include "methods/utilities/combine_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "app/text_codec.h"
#include "app/ui_operations.h"
#include "core/program.h"
#include "methods/utilities/combine_files.h"

namespace tabrino {

namespace {

// Boxes and the wait pointer through the user-interface operations; an append
// runs to its end without yielding, so there is nothing to count or stop.
class CombineHost final : public JobHost {
public:
    explicit CombineHost(QWidget* window) : window_(window) {}
    Button ask(const Message& m) override { return ui().message(window_, m); }
    void focus(Box) override {}
    void show_count(std::uint64_t) override {}
    void clear_count() override {}
    void yield() override {}
    // With None here, combine_file cannot end as Stopped from this window.
    StopState stop_state() const override { return StopState::None; }
    void reset_stop() override {}
    void set_busy(bool on) override { ui().setWaitPointer(on); }

private:
    QWidget* window_;
};

// Paths are shown upper-cased as the user reads them, not byte by byte.
std::string shownUpper(const std::string& path) {
    // For display only: toUpper can change the length (straße.txt becomes STRASSE.TXT), and a
    // character the local encoding lacks is lost, so the result must not be used to open a file.
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())).toUpper().toLocal8Bit().toStdString();
}

} // namespace

CombineWindow::CombineWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Combine"));
    setWindowTitle(QStringLiteral("Combine Files"));
    // Closing destroys the object, so it must be created with new, and pointers to it dangle
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* del = file->addAction(QStringLiteral("&Delete Workfile.txt"));
    del->setObjectName(QStringLiteral("mnuWorkfile"));
    connect(del, &QAction::triggered, this, &CombineWindow::deleteWorkfile);
    addHelpMenu(menu, this);
    outer->setMenuBar(menu);

    instructions_ = new QLabel(messageToQt(combine_instructions(shownUpper(output_folder()))), this);
    instructions_->setObjectName(QStringLiteral("Label1"));
    instructions_->setWordWrap(true);
    instructions_->setMinimumWidth(420);
    outer->addWidget(instructions_);

    auto* row = new QHBoxLayout;
    proceed_ = new QPushButton(QStringLiteral("&Proceed"), this);
    proceed_->setObjectName(QStringLiteral("OKbutton"));
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("Closebutton"));
    row->addStretch();
    row->addWidget(proceed_);
    row->addWidget(close_);
    row->addStretch();
    outer->addLayout(row);
    connect(proceed_, &QPushButton::clicked, this, &CombineWindow::proceed);
    connect(close_, &QPushButton::clicked, this, [this] { closeWindowFrame(this); });
}

void CombineWindow::proceed() {
    auto chosen = ui().openFileName(this, QStringLiteral("Text(*.txt)|*.txt"), dialogName_, true);
    if (!chosen)
        return;
    // Stored before the append, so a declined or failed one leaves the name for the next dialog.
    dialogName_ = *chosen;
    const std::string path = pathFromQt(*chosen);
    const std::string work = workfile_path();
    // Four strings in declaration order, real paths before shown ones; a swap would still compile.
    CombineFiles files{path, work, shownUpper(path), shownUpper(work)};
    CombineHost host(this);
    if (combine_file(host, files).outcome == JobResult::Outcome::Completed)
        dialogName_.clear();
}

void CombineWindow::deleteWorkfile() {
    // No question and no message, whether or not there was a file to delete.
    std::error_code ignored;
    // The error_code overload reports a failed delete there instead of throwing through the Qt
    // slot.
    std::filesystem::remove(workfile_path(), ignored);
}

} // namespace tabrino
