#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tabrino {

// Combine: whole files appended one by one to WORKFILE.TXT. It has no source or
// destination boxes and no record loop, so it is a window of its own.
class CombineWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CombineWindow(QWidget* parent = nullptr);

    // The name the open dialog starts with: the last choice until an append succeeds.
    const QString& dialogName() const { return dialogName_; }

private:
    void proceed();
    void deleteWorkfile();

    QLabel* instructions_ = nullptr;
    QPushButton* proceed_ = nullptr;
    QPushButton* close_ = nullptr;
    QString dialogName_;
};

} // namespace tabrino
