#include "methods/fixed/builder_window.h"

#include <algorithm>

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
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "app/text_codec.h"
#include "app/text_options.h"
#include "app/ui_operations.h"

namespace tabrino {

namespace {

const QString kFilter = QStringLiteral("Text Files(*.txt)|*.txt");

// A CR or LF that is not part of a CR LF pair is data, one character each; it is
// shown as its control picture so that it neither breaks the line nor is lost.
constexpr char16_t kLonelyCr = 0x240D;
constexpr char16_t kLonelyLf = 0x240A;
// A byte of a UTF-8 file that is not part of a character is kept as the lone
// low surrogate U+DC00 + byte, which no text can hold, and written back as that
// byte: it is one character, and saving never changes it.
constexpr char16_t kRawByte = 0xDC00;

bool isRawByte(const QString& s, qsizetype i) {
    const char16_t u = s[i].unicode();
    return u >= kRawByte + 0x80 && u <= kRawByte + 0xFF && (i == 0 || !s[i - 1].isHighSurrogate());
}

bool hasSurrogatePair(const QString& s) {
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i].isHighSurrogate() && s[i + 1].isLowSurrogate())
            return true;
    return false;
}

// One stretch of a file without line-end bytes, as screen text.
void appendDecoded(std::string_view bytes, Encoding encoding, QString& out) {
    if (encoding == Encoding::Western) {
        out += toQt(bytes, Encoding::Western);
        return;
    }
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* run = p;
        std::size_t n = 0;
        while (p < end && (n = utf8_sequence(p, end)) != 0)
            p += n;
        if (p > run)
            out += toQt(std::string_view(run, static_cast<std::size_t>(p - run)), Encoding::Utf8);
        if (p < end)
            out += QChar(static_cast<char16_t>(kRawByte + static_cast<unsigned char>(*p++)));
    }
}

// The file's text as the document holds it: a line end is a block break; a CR or
// LF that is not part of one shows as its control picture.
QString decodeDocument(std::string_view bytes, const TextFormat& format) {
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()));
    const bool lf = format.line_ends == LineEnds::LF;
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        appendDecoded(bytes.substr(run, i - run), format.encoding, s);
        if (lf) {
            // A CR before an LF is kept as data, so that the file comes back as it was.
            s += c == '\n' ? QChar(u'\n') : QChar(kLonelyCr);
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            s += QChar(u'\n');
            ++i;
        } else {
            s += QChar(c == '\r' ? kLonelyCr : kLonelyLf);
        }
        run = i + 1;
    }
    appendDecoded(bytes.substr(run), format.encoding, s);
    return s;
}

} // namespace

BuilderWindow::BuilderWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Fixedtxt"));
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
    QFont large = position_->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    position_->setFont(large);
    // Room for a selection of seven-digit positions in the large font; longer
    // texts are shown in a smaller one, never cut.
    position_->setMinimumWidth(position_->fontMetrics().horizontalAdvance(QStringLiteral("8888888 - 8888888 (8888888)")) + 16);
    position_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    largeFont_ = large;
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
    connect(text_->document(), &QTextDocument::contentsChange, this, &BuilderWindow::noteAdded);
    startFresh();
}

qint64 BuilderWindow::characterPosition(int pos) const {
    // A block boundary is one position in the document but CR LF in the file:
    // add one for every line break before pos. findBlock is a tree look-up, so
    // this stays instant at the end of a large text.
    const QTextBlock at = text_->document()->findBlock(pos);
    qint64 n = qint64{pos};
    if (format_.line_ends == LineEnds::CR)
        n += at.blockNumber();
    if (!astral_)
        return n;
    // A surrogate pair is one character: count the pairs before pos.
    for (QTextBlock b = text_->document()->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        const qsizetype stop = std::min<qsizetype>(t.size(), pos - b.position());
        for (qsizetype i = 0; i + 1 < stop; ++i)
            if (t[i].isHighSurrogate() && t[i + 1].isLowSurrogate())
                --n;
        if (b == at)
            break;
    }
    return n;
}

void BuilderWindow::noteAdded(int position, int /*removed*/, int added) {
    if (astral_ || added <= 0)
        return;
    QTextCursor c(text_->document());
    c.setPosition(position);
    c.setPosition(std::min(position + added, text_->document()->characterCount() - 1),
                  QTextCursor::KeepAnchor);
    astral_ = hasSurrogatePair(c.selectedText());
}

void BuilderWindow::showPosition(bool withSelection) {
    const QTextCursor c = text_->textCursor();
    const qint64 s = characterPosition(c.selectionStart());
    const qint64 n = characterPosition(c.selectionEnd()) - s;
    if (!withSelection || n == 0)
        showFitted(QString::number(s + 1));
    else
        showFitted(QStringLiteral("%1 - %2 (%3)").arg(s + 1).arg(s + n).arg(n));
}

void BuilderWindow::showFitted(const QString& text) {
    QFont font = largeFont_;
    const int room = position_->contentsRect().width() - 8;
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    position_->setFont(font);
    position_->setText(text);
}

void BuilderWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typing goes into the text as soon as the window opens, once the work area
    // has given the window its focus.
    QTimer::singleShot(0, text_, [this] { text_->setFocus(Qt::OtherFocusReason); });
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

std::optional<QByteArray> BuilderWindow::fileBytes(Refused* refused) const {
    if (encodingFixed_)
        return encodeAs(format_.encoding, refused);
    // Nothing ties the text to an encoding: Western as long as it holds every
    // character (the bytes such a text always had), else UTF-8.
    if (auto western = encodeAs(Encoding::Western, nullptr))
        return western;
    return encodeAs(Encoding::Utf8, refused);
}

std::optional<QByteArray> BuilderWindow::encodeAs(Encoding encoding, Refused* refused) const {
    // The raw text keeps no-break spaces; blocks are joined by U+2029.
    const QString raw = text_->document()->toRawText();
    const bool lf = format_.line_ends == LineEnds::LF;
    QByteArray bytes;
    bytes.reserve(raw.size() + text_->document()->blockCount() + 3);
    if (format_.bom)
        bytes.append(kUtf8Bom.data(), static_cast<qsizetype>(kUtf8Bom.size()));
    qsizetype run = 0;
    auto flush = [&](qsizetype to) {
        if (to == run)
            return true;
        const QString part = raw.mid(run, to - run);
        QChar c;
        const auto text = encodeText(part, encoding, &c);
        if (!text) {
            if (refused != nullptr) {
                const qsizetype at = part.indexOf(c);
                const bool pair = c.isHighSurrogate() && at + 1 < part.size() && part[at + 1].isLowSurrogate();
                refused->position = static_cast<int>(run + at);
                refused->character = part.mid(at, pair ? 2 : 1);
            }
            return false;
        }
        bytes.append(text->data(), static_cast<qsizetype>(text->size()));
        return true;
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t u = raw[i].unicode();
        const bool raw_byte = encoding != Encoding::Western && isRawByte(raw, i);
        if (u != QChar::ParagraphSeparator && u != QChar::LineSeparator && u != kLonelyCr &&
            u != kLonelyLf && !raw_byte)
            continue;
        if (!flush(i))
            return std::nullopt;
        run = i + 1;
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator)
            bytes.append(lf ? "\n" : "\r\n");
        else if (u == kLonelyCr)
            bytes.append('\r');
        else if (u == kLonelyLf)
            bytes.append('\n');
        else
            bytes.append(static_cast<char>(u - kRawByte));
    }
    if (!flush(raw.size()))
        return std::nullopt;
    return bytes;
}

void BuilderWindow::setDocumentBytes(const QByteArray& bytes) { setDocumentBytes(bytes, textChoice()); }

void BuilderWindow::setDocumentBytes(const QByteArray& bytes, TextChoice choice) {
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    format_ = detect_text(all.substr(0, kDetectionBytes), choice);
    std::string_view body = all.substr(format_.bom_size());
    std::string decoded;
    if (format_.utf16()) {
        // Shown as its text, and saved as UTF-8 with a byte-order mark.
        Utf16Decoder d(format_.encoding == Encoding::Utf16BE);
        d.decode(body, decoded);
        d.finish(decoded);
        body = decoded;
        format_.encoding = Encoding::Utf8;
    }
    // Plain ASCII says nothing about the encoding, unless the user chose one.
    encodingFixed_ = choice.encoding != EncodingChoice::Automatic || format_.bom ||
                     has_high_bytes(body);
    const QString text = decodeDocument(body, format_);
    // The whole text is looked at once here, not again as it goes in.
    astral_ = true;
    text_->setPlainText(text);
    astral_ = hasSurrogatePair(text);
}

void BuilderWindow::newDocument() {
    text_->clear();
    current_.clear();
    startFresh();
}

void BuilderWindow::startFresh() {
    // A new document is written as the user chose, else as its characters allow.
    const TextChoice choice = textChoice();
    format_ = TextFormat{};
    format_.encoding = choice.encoding == EncodingChoice::Utf8 ? Encoding::Utf8 : Encoding::Western;
    format_.line_ends = choice.line_ends == LineEndsChoice::LF ? LineEnds::LF : LineEnds::CR;
    encodingFixed_ = choice.encoding != EncodingChoice::Automatic;
    astral_ = false;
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
    if (const auto bytes = bytesToSave())
        writeTo(current_, *bytes);
}

void BuilderWindow::saveAs() {
    // A text its file cannot hold is refused before any dialog.
    const auto bytes = bytesToSave();
    if (!bytes)
        return;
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
    writeTo(current_, *bytes);
}

std::optional<QByteArray> BuilderWindow::bytesToSave() {
    Refused refused;
    auto bytes = fileBytes(&refused);
    if (!bytes) {
        // Show the character where it stands.
        QTextCursor c(text_->document());
        c.setPosition(refused.position);
        c.setPosition(refused.position + static_cast<int>(refused.character.size()),
                      QTextCursor::KeepAnchor);
        text_->setTextCursor(c);
        const char32_t code = refused.character.size() == 2
                                  ? QChar::surrogateToUcs4(refused.character[0], refused.character[1])
                                  : refused.character.front().unicode();
        const QString message =
            QStringLiteral("The character U+%1 (\"%2\") cannot be saved in this file: its "
                           "Western (Windows-1252) code page has no such character. "
                           "Nothing was saved.")
                .arg(QString::number(code, 16).toUpper().rightJustified(4, QChar(u'0')), refused.character);
        ui().message(this, notice(typedText(message)));
        return std::nullopt;
    }
    // A text that already ends with a line end gets no second one, so opening and
    // saving a file leaves it as it was.
    const char* end = format_.line_ends == LineEnds::LF ? "\n" : "\r\n";
    if (!bytes->endsWith(end))
        bytes->append(end);
    return bytes;
}

bool BuilderWindow::writeTo(const QString& path, const QByteArray& bytes) {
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

} // namespace tabrino
