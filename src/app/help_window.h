#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace tabrino {

// The program's help viewer: the help pages are HTML kept in the help file's
// place in the program folder; each window opens the page named after it. It
// never keeps the program alive on its own, and closes with Escape.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Opens (or brings forward) the one help window on a topic.
    static HelpWindow* showTopic(const QString& topic);
    static HelpWindow* instance();

    QTextBrowser* browser() const { return browser_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* forwardButton() const { return forward_; }

private:
    HelpWindow();
    void open(const QString& topic);
    // Beside the main window: the right part of the screen, below the top.
    void place();

    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
};

} // namespace tabrino
