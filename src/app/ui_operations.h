#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/message.h"

class QMenuBar;
class QWidget;

namespace tabrino {

// The few operations every window uses to talk to the user. The desktop uses
// the Qt implementation; tests install a scripted one and answer without a
// modal loop.
class UiOperations {
public:
    virtual ~UiOperations() = default;

    // A modal box; returns the button pressed.
    virtual Button message(QWidget* parent, const Message& m) = 0;
    // A file dialog with a filter "description|pattern". `current` is the name
    // the dialog control remembers. Nothing when the user cancels.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                                const QString& current, bool mustExist) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                                const QString& current) = 0;
    // Returns the text typed, or an empty text on Cancel.
    virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& title,
                             const QString& defaultAnswer) = 0;
    virtual void setWaitPointer(bool on) = 0;
    // Processes waiting user input: clicks, keys, repaints.
    virtual void yield() = 0;
    // Opens the help page of a window, as F1 does there.
    virtual void showHelp(QWidget* from, const QString& topic) = 0;
    // Opens a file with the desktop's viewer for its type; never via a shell.
    virtual bool openWithDesktop(const QString& path) = 0;
    // Ends the whole program at once, asking no window: running jobs stop after
    // the record in hand and close their files.
    virtual void endProgram() = 0;
};

UiOperations& ui();
// Installs another implementation (tests); nullptr restores the Qt one.
void setUi(UiOperations* operations);

class QtUiOperations final : public UiOperations {
public:
    Button message(QWidget* parent, const Message& m) override;
    std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                        const QString& current, bool mustExist) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                        const QString& current) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;
    void setWaitPointer(bool on) override;
    void yield() override;
    void showHelp(QWidget* from, const QString& topic) override;
    bool openWithDesktop(const QString& path) override;
    void endProgram() override;
};

// The "&Help" menu with "Online &Help" that a window's menu bar ends with; it
// opens the window's own help page.
void addHelpMenu(QMenuBar* menu, QWidget* window);

// Closes the work-area frame that holds a window, or the window itself when it
// stands alone.
void closeWindowFrame(QWidget* window);

// Stops every running job after the record in hand and leaves the event loop:
// what E&xit does, and the desktop's endProgram().
void endProgramNow();

// Puts a window's controls in the tab chain as the eye reads them: row by row
// from the top, left to right within a row.
void orderTabsAsRead(QWidget* window);

// Lets every text box of a window take a file dropped on it: the box gets the
// file's path.
void acceptFileDrops(QWidget* window);

// The folder the file dialogs of every window start in when they have no name of
// their own yet: the last folder used, remembered between runs.
QString lastDialogFolder();
void rememberDialogFolder(const QString& chosenFile);

// "Text(*.txt)|*.txt" as a Qt name filter.
QString qtNameFilter(const QString& filter);

} // namespace tabrino
