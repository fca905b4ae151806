#include "methods/reformat/tool_strip.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>

#include "app/method_window.h"

namespace tabrino {

namespace {

constexpr int kPicture = 24;
constexpr int kButton = 30;
constexpr int kMargin = 4;

struct ToolButton {
    const char* picture; // nullptr for the gap
    const char* hint;
};

// The buttons in their order, with the hints users know them by.
constexpr ToolButton kToolButtons[ToolStrip::kButtons] = {
    {"open_ascii", "Open Ascii File"},
    {nullptr, ""},
    {"new_spec", "New Spec File"},
    {"open_spec", "Open Spec File"},
    {"save_spec", "Save Spec File"},
    {"insert_item", "Insert Item"},
    {"remove_item", "Remove Item"},
    {"view_temp", "View TEMP.EXE file"},
    {"help", "Help"},
};

const QString kExecuteHint = QStringLiteral("Convert ASCII file");

// A button face: raised when normal, sunken and the picture one pixel down and
// right when pressed, as a pressed key looks.
QPixmap face(const QString& picture, bool pressed, const QPalette& palette, qreal ratio) {
    QPixmap pm(QSize(kButton, kButton) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, kButton - 1, kButton - 1);
    QLinearGradient fill(0, 0, 0, kButton);
    const QColor base = palette.button().color();
    fill.setColorAt(0, pressed ? base.darker(118) : base.lighter(112));
    fill.setColorAt(1, pressed ? base.darker(105) : base.darker(104));
    p.setBrush(fill);
    p.setPen(QPen(palette.mid().color(), 1));
    p.drawRoundedRect(r, 4, 4);
    QSvgRenderer svg(picture);
    const int at = (kButton - kPicture) / 2 + (pressed ? 1 : 0);
    svg.render(&p, QRectF(at, at, kPicture, kPicture));
    return pm;
}

} // namespace

PictureButton::PictureButton(int index, const QString& picture, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("Thebutton%1").arg(index));
    setFocusPolicy(Qt::NoFocus); // every command is in the menus, with its keys
    setMouseTracking(true);
    setFixedSize(kButton, kButton);
    if (!picture.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        normal_ = face(picture, false, palette(), ratio);
        pressed_ = face(picture, true, palette(), ratio);
    }
}

QSize PictureButton::sizeHint() const { return {kButton, kButton}; }

void PictureButton::paintEvent(QPaintEvent*) {
    // The gap paints nothing: the strip shows through.
    if (normal_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, isDown() ? pressed_ : normal_);
}

ToolStrip::ToolStrip(QWidget* window) : QWidget(window), window_(window) {
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    installEventFilter(this);

    instructions_ = new QLabel(this);
    instructions_->setObjectName(QStringLiteral("Instructions"));
    instructions_->setAttribute(Qt::WA_TransparentForMouseEvents);
    instructions_->hide();

    int left = kMargin;
    for (int i = 0; i < kButtons; ++i) {
        const ToolButton& b = kToolButtons[i];
        const QString picture = b.picture != nullptr
            ? QStringLiteral(":/toolstrip/%1.svg").arg(QString::fromLatin1(b.picture))
            : QString();
        auto* button = new PictureButton(i, picture, this);
        buttons_[static_cast<std::size_t>(i)] = button;
        // Each button's left edge is the previous one's plus its width.
        button->move(left, kMargin);
        left += button->width();
        button->installEventFilter(this);
        // Buttons 2 to 7 wait for the first source.
        button->setVisible(i < 2 || i == 8);
        if (i != 1)
            connect(button, &QAbstractButton::clicked, this, [this, i] { clicked(i); });
    }
    const QFontMetrics fm(font());
    instructions_->move(buttons_[1]->x() + 2, 1);

    execute_ = new QPushButton(QStringLiteral("&Execute"), this);
    execute_->setObjectName(QStringLiteral("OKbutton0"));
    execute_->setAutoDefault(false);
    execute_->setMouseTracking(true);
    execute_->installEventFilter(this);
    execute_->hide();
    stop_ = new QPushButton(QStringLiteral("&STOP"), this);
    stop_->setObjectName(QStringLiteral("Stopbutton"));
    stop_->setAutoDefault(false);
    stop_->hide();

    hint_ = new QLabel(window);
    hint_->setObjectName(QStringLiteral("Yellowbox"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setFrameStyle(QFrame::Box | QFrame::Plain);
    hint_->setAutoFillBackground(true);
    QPalette tip = hint_->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    hint_->setPalette(tip);
    hint_->setMouseTracking(true);
    hint_->installEventFilter(this);
    hint_->hide();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(600);
    connect(timer1_, &QTimer::timeout, this, &ToolStrip::timer1Tick);
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(1200);
    connect(timer2_, &QTimer::timeout, this, &ToolStrip::timer2Tick);

    window->setMouseTracking(true);
    window->installEventFilter(this);
    setFixedHeight(std::max(kButton + 2 * kMargin, 2 * fm.lineSpacing() + 2 * kMargin));
    setMinimumWidth(left + stop_->sizeHint().width() + execute_->sizeHint().width() + 4 * kMargin);
}

void ToolStrip::resizeEvent(QResizeEvent*) {
    // Execute at the right end, Stop on its left.
    const int y = (height() - execute_->sizeHint().height()) / 2;
    execute_->resize(execute_->sizeHint());
    stop_->resize(stop_->sizeHint());
    execute_->move(width() - kMargin - execute_->width(), y);
    stop_->move(execute_->x() - kMargin - stop_->width(), y);
}

void ToolStrip::showSpecButtons() {
    specButtonsShown_ = true;
    for (int i = 2; i <= 7; ++i)
        button(i)->show();
    instructions_->hide();
}

void ToolStrip::showInstructions() {
    instructions_->setText(QStringLiteral("Press red folder icon \nand open an ASCII file"));
    instructions_->adjustSize();
    // Once buttons 2 to 7 stand where it is printed, they cover it.
    instructions_->setVisible(!specButtonsShown_);
}

void ToolStrip::eraseInstructions() {
    instructions_->clear();
    instructions_->hide();
}

int ToolStrip::leftEdge(const QWidget* w) const { return w->mapTo(window_, QPoint(0, 0)).x(); }

int ToolStrip::hintTop() const { return mapTo(window_, QPoint(0, height())).y() + 1; }

void ToolStrip::fitHint() {
    // The text's width in the window's font and 72 twips to spare.
    const int width = hint_->fontMetrics().horizontalAdvance(hintText_) + twipsToPixels(this, 72);
    hint_->setGeometry(hintPosition_, hintTop(), width, hint_->fontMetrics().height() + 6);
    hint_->setText(hintText_);
}

void ToolStrip::pointerOverButton(int i) {
    // A running Timer1 keeps its time, so the hint shows 0.6 s after the pointer
    // arrived; Timer2 starts again at every move.
    if (!timer1_->isActive())
        timer1_->start();
    timer2_->start();
    hintText_ = QString::fromLatin1(kToolButtons[i].hint);
    hintPosition_ = leftEdge(button(i));
    if (hint_->x() == hintPosition_)
        return;
    if (hintText_.isEmpty()) {
        hint_->move(-hint_->width() - 1, hint_->y());
        return;
    }
    // A shown hint follows the pointer at once; a hidden one waits for Timer1.
    fitHint();
}

void ToolStrip::pointerOverExecute() {
    if (!timer1_->isActive())
        timer1_->start();
    timer2_->start();
    hintText_ = kExecuteHint;
    hintPosition_ = leftEdge(execute_);
    if (hint_->isHidden() || hint_->text() == hintText_)
        return;
    fitHint();
    hint_->raise();
    hint_->show();
}

void ToolStrip::pointerOverBackground() {
    hint_->hide();
    timer1_->stop();
}

void ToolStrip::timer1Tick() {
    if (hintText_.isEmpty()) {
        hint_->resize(0, hint_->height());
        hint_->hide();
    } else if (hint_->isHidden()) {
        fitHint();
        hint_->raise();
        hint_->show();
    }
}

void ToolStrip::timer2Tick() {
    hint_->hide();
    timer1_->stop();
}

void ToolStrip::clicked(int i) {
    // The normal look comes back before the command runs (a dialog may follow).
    button(i)->repaint();
    emit commandRequested(i);
    timer1_->stop();
    hint_->hide();
}

bool ToolStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    for (int i = 0; i < kButtons; ++i) {
        if (watched == buttons_[static_cast<std::size_t>(i)]) {
            pointerOverButton(i);
            return false;
        }
    }
    if (watched == execute_) {
        pointerOverExecute();
        return false;
    }
    // Only the backgrounds themselves count, not a move that passes up from a
    // control inside them.
    auto* w = static_cast<QWidget*>(watched);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == hint_ || ((watched == this || watched == window_) && w->childAt(at) == nullptr))
        pointerOverBackground();
    return QWidget::eventFilter(watched, event);
}

} // namespace tabrino
