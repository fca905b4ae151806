#pragma once

#include "app/method_window.h"

class QComboBox;

namespace tabrino {

// Misccon: any delimiter to comma-delimited, with the delimiter box.
class MiscWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit MiscWindow(QWidget* parent = nullptr);
    QComboBox* delimiterBox() const { return delimiters_; }

protected:
    void execute() override;

private:
    QComboBox* delimiters_ = nullptr;
};

} // namespace tabrino
