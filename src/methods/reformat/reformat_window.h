#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "methods/reformat/reformat_run.h"

class QAction;
class QLabel;
class QListWidget;
class QModelIndex;
class QProgressBar;
class QTableView;
class QVBoxLayout;

namespace tabrino {

class PreviewPane;
class SpecGridModel;
class ToolStrip;

// Asciiform: the reformatting window, a top-level window beside the main window.
// The user samples a comma-delimited source into the grid, builds the spec with
// the two selection lists and typed text, keeps it in spec files, previews it and
// runs it into TEMP.TXT.
class ReformatWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ReformatWindow(QWidget* parent = nullptr);
    ~ReformatWindow() override;

    SpecGridModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QListWidget* formatList() const { return formatList_; }
    QListWidget* lineupList() const { return lineupList_; }
    ToolStrip* toolStrip() const { return strip_; }
    QProgressBar* progressBar() const { return progress_; }
    PreviewPane* preview() const { return preview_; }
    // The source's encoding and line ends, as Open ASCII file or the last run found
    // them; Western before any source.
    const TextFormat& sourceText() const { return sourceText_; }

    bool changed() const { return changed_; }
    const QString& currentFileName() const { return currentFile_; }
    const QString& sourceFile() const { return source_; }
    bool isRunning() const { return running_; }
    // Engine progress reports of the runs so far (every fifth written record).
    int progressUpdates() const { return progressUpdates_; }
    // How often a run really lets the user interface in, at most; 0 at every chance.
    void setYieldInterval(int ms) { yieldIntervalMs_ = ms; }

    // The commands, as the menus and the tool strip run them.
    void openAsciiFile();
    // Samples a source as Open ASCII file does once its dialog has given the name
    // (a file opened from the file manager comes this way). False, after saying
    // why, when the file cannot be sampled.
    Q_INVOKABLE bool openSource(const QString& path);
    void newSpec();
    void openSpec();
    void save();
    void saveAs();
    void viewTemp();
    void deleteTemp();
    void createVerticalList();
    void convertFixedLength();
    void onlineHelp();
    void technicalSupport();
    void techInfo();
    void closeCommand();
    void clearScreen();
    void populate();
    void insertItem();
    void removeItem();
    void setPreviewShown(bool on);
    void execute();
    void requestStop();
    // The user picks a grid cell (a click, or Enter or F2 on the current cell).
    void cellPick(const QModelIndex& index);
    // The user picks entry `row` of one of the two lists.
    void listPick(QListWidget* list, int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ReformatWindowHost;

    void buildMenus(QVBoxLayout* layout);
    void runToolButton(int index);
    // The unsaved-changes prompt; false when the user cancels the command.
    bool promptUnsaved(const std::string& title);
    // Writes the grid to the current spec file; false (after saying why) on failure.
    bool writeSpec();
    void setChanged(bool on) { changed_ = on; }
    void showList(QListWidget* list);
    void hideLists();
    void goToFirstCell();
    // The bytes for a typed cell text, or nothing after telling the user why the
    // text cannot be stored.
    std::optional<std::string> typedCell(const QString& typed);
    // The source's text decides how cells, lists and the preview show bytes, and
    // how typed text is stored.
    void setSourceText(const TextFormat& text);
    Encoding shownEncoding() const { return sourceText_.utf8() ? Encoding::Utf8 : Encoding::Western; }
    QString tempFile() const;
    ReformatRequest request() const;
    void schedulePreview();
    void showProgress(double fraction);
    void hideProgress();
    void endProgram();

    SpecGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QListWidget* formatList_ = nullptr;
    QListWidget* lineupList_ = nullptr;
    ToolStrip* strip_ = nullptr;
    QProgressBar* progress_ = nullptr;
    PreviewPane* preview_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QAction* saveAction_ = nullptr;

    // The two lists' entries as file bytes, in list order.
    std::vector<std::string> catalogue_;
    std::vector<std::string> lineupEntries_;
    FormatLocale locale_;
    TextFormat sourceText_;
    ReformatSession session_;
    bool changed_ = false;
    QString currentFile_;
    QString source_;
    // The names each file dialog remembers while the window is open.
    QString asciiDialogName_;
    QString specDialogName_;

    bool running_ = false;
    int stopRequest_ = 0;
    bool forceStop_ = false;
    bool closePending_ = false;
    bool ending_ = false;
    int progressUpdates_ = 0;
    int yieldIntervalMs_ = 15;
};

} // namespace tabrino
