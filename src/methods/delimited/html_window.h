#pragma once

#include "app/method_window.h"

namespace tabrino {

// HTMLform: comma-delimited records to HTML table rows.
class HtmlWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit HtmlWindow(QWidget* parent = nullptr);

protected:
    void execute() override;
};

} // namespace tabrino
