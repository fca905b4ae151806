#pragma once

#include <QTextBrowser>

namespace tabrino {

// The program's help viewer: the help pages are HTML kept in the help file's
// place in the program folder; each window opens the page named after it.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    // Opens (or brings forward) the one help window on a topic.
    static HelpWindow* showTopic(const QString& topic);
    static HelpWindow* instance();

private:
    HelpWindow();
    void open(const QString& topic);
};

} // namespace tabrino
