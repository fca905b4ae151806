#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/text_format.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tabrino {

// Fixedtxt: a small editor for writing fixed-width files by hand, showing the
// character position of the insertion point counted through the whole text.
class BuilderWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BuilderWindow(QWidget* parent = nullptr);

    QPlainTextEdit* textBox() const { return text_; }
    QLabel* positionBox() const { return position_; }
    const QString& currentFileName() const { return current_; }

    // The document as the bytes of its file: in the file's encoding (a Western
    // file through Windows-1252), with its line ends (CR LF, or LF for a file that
    // had LF line ends). Nothing when the encoding cannot hold a character of the
    // text; `refused` then says which (documentBytes gives an empty array).
    struct Refused {
        int position = -1; // in the document
        QString character;
    };
    std::optional<QByteArray> fileBytes(Refused* refused = nullptr) const;
    QByteArray documentBytes() const { return fileBytes().value_or(QByteArray()); }
    // Makes file bytes the document: their encoding and line ends are decided as a
    // run decides them, by the Options menu's choice (or the one given).
    void setDocumentBytes(const QByteArray& bytes);
    void setDocumentBytes(const QByteArray& bytes, TextChoice choice);
    // The text of the document's file as it will be saved.
    const TextFormat& fileFormat() const { return format_; }

    void newDocument();
    void openFile();
    void save();
    void saveAs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Characters before document position `pos`, each line break counting as
    // the characters of the file's line end (CR and LF, or LF).
    qint64 characterPosition(int pos) const;
    void showPosition(bool withSelection);
    // Shows a position in the large font, or in a smaller one when it would not fit.
    void showFitted(const QString& text);
    // The document's bytes, or a message box and nothing when its encoding
    // cannot hold one of its characters (which is then selected).
    std::optional<QByteArray> bytesToSave();
    std::optional<QByteArray> encodeAs(Encoding encoding, Refused* refused) const;
    bool writeTo(const QString& path, const QByteArray& bytes);
    void closeWindow();
    // An empty document, to be saved as the Options menu says.
    void startFresh();
    void noteAdded(int position, int removed, int added);

    QPlainTextEdit* text_ = nullptr;
    QLabel* position_ = nullptr;
    QFont largeFont_;
    QPushButton* close_ = nullptr;
    QString current_;
    // The encoding, line ends and byte-order mark the file is saved with.
    TextFormat format_;
    // False while the text does not tie the document to an encoding (a new
    // document, a file of plain ASCII, no encoding forced): it is saved Western
    // when that code page holds every character, else as UTF-8.
    bool encodingFixed_ = false;
    // The text holds a character outside the Basic Multilingual Plane: one
    // character, but two positions of the document.
    bool astral_ = false;
};

} // namespace tabrino
