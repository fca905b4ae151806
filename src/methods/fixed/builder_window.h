#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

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

    // The document as file bytes (line breaks as CR LF) and back.
    QByteArray documentBytes() const;
    void setDocumentBytes(const QByteArray& bytes);

    void newDocument();
    void openFile();
    void save();
    void saveAs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Characters before document position `pos`, each line break counting as
    // CR and LF.
    qint64 characterPosition(int pos) const;
    void showPosition(bool withSelection);
    bool writeTo(const QString& path);
    void closeWindow();

    QPlainTextEdit* text_ = nullptr;
    QLabel* position_ = nullptr;
    QPushButton* close_ = nullptr;
    QString current_;
};

} // namespace tabrino
