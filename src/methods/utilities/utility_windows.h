#pragma once

#include "app/method_window.h"

class QLineEdit;

namespace tabrino {

// Splitform: a file's bytes cut into records of a fixed length.
class SplitWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit SplitWindow(QWidget* parent = nullptr);
    QWidget* boxFor(Box b) const override;
    QLineEdit* lengthBox() const { return length_; }

protected:
    void execute() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* length_ = nullptr;
};

// Substitution: one string replaced by another in every line.
class SubstitutionWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit SubstitutionWindow(QWidget* parent = nullptr);
    QWidget* boxFor(Box b) const override;

protected:
    void execute() override;

private:
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
};

// Wrapform: lines wrapped at blanks to a width.
class WrapWindow final : public MethodWindow {
    Q_OBJECT
public:
    explicit WrapWindow(QWidget* parent = nullptr);
    QWidget* boxFor(Box b) const override;

protected:
    void execute() override;

private:
    QLineEdit* width_ = nullptr;
};

} // namespace tabrino
