#pragma once

#include "app/method_window.h"

class QCheckBox;

namespace tabrino {

// Verticalform: comma-delimited records to a vertical listing. It has no
// counter, and it closes itself after a run that reaches the end of the source.
class VerticalWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit VerticalWindow(QWidget* parent = nullptr);
    QCheckBox* compressBox() const { return compress_; }

protected:
    void execute() override;

private:
    QCheckBox* compress_ = nullptr;
};

} // namespace tabrino
