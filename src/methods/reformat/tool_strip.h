#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QTimer;

namespace tabrino {

// One picture button of the tool strip. Its normal and pressed looks are drawn
// once from its picture; the gap between the first two buttons has none.
class PictureButton final : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(int index, const QString& picture, QWidget* parent);
    QSize sizeHint() const override;
    const QPixmap& normalLook() const { return normal_; }
    const QPixmap& pressedLook() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap normal_;
    QPixmap pressed_;
};

// Picture1: the strip across the top of the reformatting window. It holds the tool
// buttons, Stop and Execute, prints the instruction text, and shows the delayed
// hint box (Yellowbox) with its two timers.
class ToolStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtons = 9;
    // The hint box is a child of `window`, so that it can stand over the grid.
    explicit ToolStrip(QWidget* window);

    PictureButton* button(int i) const { return buttons_[static_cast<std::size_t>(i)]; }
    QPushButton* executeButton() const { return execute_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* hintBox() const { return hint_; }
    QLabel* instructions() const { return instructions_; }
    QTimer* timer1() const { return timer1_; }
    QTimer* timer2() const { return timer2_; }
    const QString& hintText() const { return hintText_; }

    // Buttons 2 to 7, shown by the first Open ASCII file and never hidden again.
    void showSpecButtons();
    // The two lines that tell a new user where to start, and their erasing.
    void showInstructions();
    void eraseInstructions();

    // What the pointer and the timers do to the hint; public so that a test can
    // drive them without a pointer or a clock.
    void pointerOverButton(int i);
    void pointerOverExecute();
    void pointerOverBackground();
    void timer1Tick();
    void timer2Tick();

signals:
    // A tool button was clicked (never the gap).
    void commandRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clicked(int i);
    // Left edge of a control and top of the hint box, in the window's coordinates.
    int leftEdge(const QWidget* w) const;
    int hintTop() const;
    void fitHint();

    QWidget* window_;
    std::array<PictureButton*, kButtons> buttons_{};
    QPushButton* execute_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QString hintText_;
    int hintPosition_ = -1;
    bool specButtonsShown_ = false;
};

} // namespace tabrino
