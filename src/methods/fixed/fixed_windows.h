#pragma once

#include "app/method_window.h"

class QLineEdit;

namespace tabrino {

// The converters' window: the standard boxes plus the spec file box
// with its own Browse.
class SpecMethodWindow : public MethodWindow {
    Q_OBJECT
public:
    SpecMethodWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);
    QLineEdit* specBox() const { return spec_; }
    QWidget* boxFor(Box b) const override;

protected:
    std::string specPath() const;

private:
    QLineEdit* spec_ = nullptr;
    QString specDialogName_;
};

// Fixedwform: fixed-width to comma-delimited.
class FixedToCommaWindow final : public SpecMethodWindow {
    Q_OBJECT
public:
    explicit FixedToCommaWindow(QWidget* parent = nullptr);

protected:
    void execute() override;
};

// Conv2fix: comma-delimited to fixed-width.
class CommaToFixedWindow final : public SpecMethodWindow {
    Q_OBJECT
public:
    explicit CommaToFixedWindow(QWidget* parent = nullptr);

protected:
    void execute() override;
};

// FW_restr: one fixed-width layout into another.
class RestructureWindow final : public SpecMethodWindow {
    Q_OBJECT
public:
    explicit RestructureWindow(QWidget* parent = nullptr);

protected:
    void execute() override;
};

} // namespace tabrino
