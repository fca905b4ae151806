#pragma once

#include "app/method_window.h"

class QComboBox;

namespace tabrino {

// Combrecords: joins every group of N lines into one record. The group size is
// read anew for every group, so a change made during the run takes effect from
// the next group.
class CombineRecordsWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit CombineRecordsWindow(QWidget* parent = nullptr);
    QComboBox* groupSizeBox() const { return sizes_; }

protected:
    void execute() override;

private:
    QComboBox* sizes_ = nullptr;
    // The value of the box, kept up to date as it changes so that each group
    // reads it without converting the text again.
    double groupSize_ = 0;
};

} // namespace tabrino
