#pragma once

#include <QWidget>

namespace tabrino {

// How to obtain technical support.
class SupportWindow : public QWidget {
    Q_OBJECT
public:
    explicit SupportWindow(QWidget* parent = nullptr);
    static QString supportText();
};

} // namespace tabrino
