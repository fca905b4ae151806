#pragma once

#include "app/method_window.h"

namespace tabrino {

// Tabform: tab-separated to comma-delimited.
class TabWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit TabWindow(QWidget* parent = nullptr);

protected:
    void execute() override;
};

} // namespace tabrino
