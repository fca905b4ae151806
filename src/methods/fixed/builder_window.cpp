#include "methods/fixed/builder_window.h"

#include "app/method_window.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/text_codec.h"
#include "app/ui_operations.h"
#include "app/window_registry.h"

namespace tabrino {

namespace {

const QString kFilter = QStringLiteral("Text Files(*.txt)|*.txt");

// A CR or LF that is not part of a CR LF pair is data, one character each; it is
// shown as its control picture so that it neither breaks the line nor is lost.
constexpr char16_t kLonelyCr = 0x240D;
constexpr char16_t kLonelyLf = 0x240A;

} // namespace

BuilderWindow::BuilderWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Fixedtxt"));
    // The builder keeps the place it was designed for.
    setProperty("placement", static_cast<int>(Placement::Designed));
    setWindowTitle(QStringLiteral("Fixed-Width File Builder"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnufile"));
    auto addAction = [this](QMenu* m, const QString& name, const QString& caption, auto slot) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addAction(file, QStringLiteral("mnuNew"), QStringLiteral("&New"), &BuilderWindow::newDocument);
    addAction(file, QStringLiteral("mnuOpen"), QStringLiteral("&Open File "), &BuilderWindow::openFile);
    addAction(file, QStringLiteral("mnuSaveAs"), QStringLiteral("Save &As"), &BuilderWindow::saveAs);
    addAction(file, QStringLiteral("mnuSave"), QStringLiteral("&Save"), &BuilderWindow::save);
    file->addSeparator();
    addAction(file, QStringLiteral("mnuClose"), QStringLiteral("&Close"), &BuilderWindow::closeWindow);
    addHelpMenu(menu, this);
    outer->setMenuBar(menu);

    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Position of Character (right of insertion point)"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("Positionbox"));
    position_->setFrameStyle(QFrame::Box | QFrame::Plain);
    position_->setAlignment(Qt::AlignCenter);
    position_->setMinimumWidth(220);
    QFont large = position_->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    position_->setFont(large);
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("closebutton"));
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &BuilderWindow::closeWindow);
    top->addWidget(caption);
    top->addWidget(position_);
    top->addStretch();
    top->addWidget(close_);
    outer->addLayout(top);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Text1"));
    // Long lines wrap at the edge; the wrap adds no characters.
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Columns line up only in a fixed-pitch font.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setMinimumSize(640, 400);
    text_->installEventFilter(this);
    text_->viewport()->installEventFilter(this);
    outer->addWidget(text_);
}

qint64 BuilderWindow::characterPosition(int pos) const {
    // A block boundary is one position in the document but CR LF in the file:
    // add one for every line break before pos. findBlock is a tree look-up, so
    // this stays instant at the end of a large text.
    return qint64{pos} + text_->document()->findBlock(pos).blockNumber();
}

void BuilderWindow::showPosition(bool withSelection) {
    const QTextCursor c = text_->textCursor();
    const qint64 s = characterPosition(c.selectionStart());
    const qint64 n = characterPosition(c.selectionEnd()) - s;
    if (!withSelection || n == 0) {
        position_->setText(QString::number(s + 1));
        return;
    }
    position_->setText(QStringLiteral("%1 - %2 (%3)").arg(s + 1).arg(s + n).arg(n));
}

bool BuilderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        // Shift+Enter would insert a line separator inside the line; make every
        // line break a real one so that it is saved as CR LF and counted as two.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            text_->textCursor().insertBlock();
            text_->ensureCursorVisible();
            return true;
        }
    } else if (watched == text_ && event->type() == QEvent::KeyRelease) {
        showPosition(false);
    } else if (watched == text_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        showPosition(true);
    }
    return QWidget::eventFilter(watched, event);
}

QByteArray BuilderWindow::documentBytes() const {
    // The raw text keeps no-break spaces; blocks are joined by U+2029.
    const QString raw = text_->document()->toRawText();
    QByteArray bytes;
    bytes.reserve(raw.size() + text_->document()->blockCount());
    for (QChar ch : raw) {
        const char16_t u = ch.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator)
            bytes.append("\r\n", 2);
        else if (u == kLonelyCr)
            bytes.append('\r');
        else if (u == kLonelyLf)
            bytes.append('\n');
        else
            bytes.append(u <= 0xFF ? static_cast<char>(u) : '?');
    }
    return bytes;
}

void BuilderWindow::setDocumentBytes(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            s.append(QChar(u'\n'));
            ++i;
        } else if (c == '\r') {
            s.append(QChar(kLonelyCr));
        } else if (c == '\n') {
            s.append(QChar(kLonelyLf));
        } else {
            s.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(c))));
        }
    }
    text_->setPlainText(s);
}

void BuilderWindow::newDocument() {
    text_->clear();
    current_.clear();
}

void BuilderWindow::openFile() {
    const auto chosen = ui().openFileName(this, kFilter, current_, true);
    if (!chosen)
        return;
    // Every failure here is silent and leaves the text and the name as they were.
    if (!QFileInfo(*chosen).isFile())
        return;
    QFile f(*chosen);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return;
    setDocumentBytes(bytes);
    current_ = *chosen;
}

void BuilderWindow::save() {
    if (current_.isEmpty()) {
        saveAs();
        return;
    }
    writeTo(current_);
}

void BuilderWindow::saveAs() {
    const auto chosen = ui().saveFileName(this, kFilter, current_);
    if (!chosen)
        return;
    if (QFileInfo::exists(*chosen)) {
        const Message q = question("File already exists.  OK to over-write existing file?",
                                   Buttons::OkCancel, Icon::Exclamation, "Please Note");
        if (ui().message(this, q) != Button::Ok) {
            current_.clear();
            return;
        }
    }
    current_ = *chosen;
    writeTo(current_);
}

bool BuilderWindow::writeTo(const QString& path) {
    QByteArray bytes = documentBytes();
    // A text that already ends with a line end gets no second one, so opening and
    // saving a file leaves it as it was.
    if (!bytes.endsWith("\r\n"))
        bytes.append("\r\n", 2);
    QFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok)
        ok = f.write(bytes) == bytes.size();
    if (ok) {
        f.close();
        ok = f.error() == QFileDevice::NoError;
    }
    if (!ok) {
        const QString description =
            QStringLiteral("Cannot save the file \"%1\": %2.").arg(path, f.errorString());
        ui().message(this, notice(typedText(description)));
    }
    return ok;
}

void BuilderWindow::closeWindow() { closeWindowFrame(this); }

TABRINO_REGISTER_WINDOW("Fixedtxt", BuilderWindow)

} // namespace tabrino
