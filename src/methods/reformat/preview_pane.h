#pragma once

#include <QFutureWatcher>
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

#include "methods/reformat/reformat_run.h"

class QLabel;
class QListWidget;
class QTimer;

namespace tabrino {

// The first output records of the current source under the current grid, as
// Execute would write them, recomputed shortly after each change. The records are
// built on a worker thread by the engine's own preview, so typing never waits.
class PreviewPane final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecords = 10;
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Asks for a new preview of `request` once the edits pause; nothing while hidden.
    void schedule(ReformatRequest request, std::size_t previousLastRow);
    // Builds the preview now (when the pane is shown).
    void refreshNow();

    // How the records' bytes are shown: the source's encoding.
    void setEncoding(Encoding encoding) { encoding_ = encoding; }

    QListWidget* list() const { return list_; }
    // True while a preview is being built or waits for its turn.
    bool busy() const;

signals:
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void display(const std::vector<PreviewRecord>& records);

    QLabel* caption_ = nullptr;
    QListWidget* list_ = nullptr;
    QTimer* debounce_ = nullptr;
    ReformatRequest request_;
    std::size_t previousLastRow_ = 0;
    Encoding encoding_ = Encoding::Western;
    bool pending_ = false;
    QFutureWatcher<std::vector<PreviewRecord>>* watcher_ = nullptr;
    // Set to tell the preview in progress that a newer one takes over.
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

} // namespace tabrino
