#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/job.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tabrino {

// How a method window is laid out: its name, caption and the wording of its family.
struct MethodWindowLayout {
    QString objectName;
    QString caption;
    // The standard naming (Sourcebox, OKButton0...) or the file utilities' one
    // (Text1_0, Command2...), which also has no Help menu.
    bool utilityNaming = false;
    QString fileFilter = QStringLiteral("Text(*.txt)|*.txt");
    // Caption of the Browse buttons ("Browse" or "&Browse").
    QString browseCaption = QStringLiteral("Browse");
    bool hasCounter = true;
    // Captions and names that some windows word their own way.
    QString sourceCaption = QStringLiteral("Source File ");
    QString destinationCaption = QStringLiteral("Destination File ");
    QString counterCaptionName = QStringLiteral("Label3");
    // Both Browse buttons show one dialog, which starts from the name last chosen
    // through either of them.
    bool sharedBrowseDialog = false;
};

class MethodWindow;

// The desktop's job host: boxes through the user-interface operations, a counter
// label updated at most every ~15 ms and at the end, and a cheap yield.
class WindowJobHost final : public JobHost {
public:
    explicit WindowJobHost(MethodWindow& window) : window_(window) {}
    Button ask(const Message& m) override;
    void focus(Box b) override;
    void show_count(std::uint64_t n) override;
    void clear_count() override;
    void yield() override;
    StopState stop_state() const override;
    void reset_stop() override;
    void set_busy(bool on) override;
    void progress(std::uint64_t read, std::uint64_t total) override;
    // Shows the last count in the label.
    void flush();

private:
    MethodWindow& window_;
    QElapsedTimer sinceYield_;
    std::optional<std::uint64_t> pending_;
    std::uint64_t read_ = 0;
    std::uint64_t total_ = 0;
    unsigned calls_ = 0;
    bool busy_ = false;
};

// The standard method window of the job frame: source and destination boxes with
// Browse, Execute, Stop, Close, the counter and the Help menu. A method window
// adds its third input and its Execute.
class MethodWindow : public QWidget {
    Q_OBJECT
public:
    explicit MethodWindow(const MethodWindowLayout& layout, QWidget* parent = nullptr);
    ~MethodWindow() override;

    QLineEdit* sourceBox() const { return source_; }
    QLineEdit* destinationBox() const { return destination_; }
    QLabel* counterLabel() const { return counter_; }
    QPushButton* executeButton() const { return execute_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* closeButton() const { return close_; }
    // The encoding and line ends of the last run.
    QLabel* textFormatLabel() const { return textLabel_; }
    // The share of the source read, beside the counter while a job runs.
    QProgressBar* progressBar() const { return progress_; }

    bool isRunning() const { return running_; }
    // Set by Stop; cleared when Execute starts.
    int stopRequest() const { return stopRequest_; }
    void requestStop() { stopRequest_ = 1; }
    // Stops a running job after the record in hand without asking (window closing,
    // program exiting).
    void forceStop() { forceStop_ = true; }
    static void forceStopAll() { quitting_ = true; }
    static bool quitting() { return quitting_; }
    // How often a run really lets the user interface in, at most; 0 at every record.
    void setYieldInterval(int ms) { yieldIntervalMs_ = ms; }

    // The box that a check moves the focus to.
    virtual QWidget* boxFor(Box b) const;

signals:
    void jobFinished();

protected:
    // Runs one job with this window as host; guards against a second run and
    // against closing the window under it.
    JobResult runJob(const JobPolicy& policy, JobMethod& method);
    // The files as typed in the boxes.
    JobFiles files() const;
    // Adds a row for a method's third input under the destination box.
    QGridLayout* inputGrid() const { return grid_; }
    int nextInputRow() { return nextRow_++; }
    // The Browse action for a box: an open dialog with the window's filter.
    void browseInto(QLineEdit* box, QString& remembered, bool mustExist);
    // What Execute does.
    virtual void execute() = 0;
    // Closes the window (its sub-window in the work area) as Close does.
    void closeWindow();
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class WindowJobHost;
    void build(bool utilityNaming);
    void onExecute();

    MethodWindowLayout layout_;
    QGridLayout* grid_ = nullptr;
    int nextRow_ = 0;
    QLineEdit* source_ = nullptr;
    QLineEdit* destination_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool shownOnce_ = false;
    QPushButton* execute_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
    QString sourceDialogName_;
    QString destinationDialogName_;
    bool running_ = false;
    bool closePending_ = false;
    int stopRequest_ = 0;
    bool forceStop_ = false;
    int yieldIntervalMs_ = 15;
    static bool quitting_;
};

// Twips to pixels at the screen's resolution (1440 twips to the inch).
int twipsToPixels(const QWidget* w, int twips);

} // namespace tabrino
