#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include "app/method_table.h"

class QMdiArea;
class QMenu;
class QMdiSubWindow;

namespace tabrino {

// The program's icon, in every size it is drawn in.
QIcon programIcon();

// MDIForm1: the frame that holds the method windows and whose menu opens them.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The program's main window, for the reformatting window, which stands beside
    // it and opens windows in its work area; nullptr when there is none.
    static MainWindow* current();

    QMdiArea* workArea() const { return area_; }
    // Shows a window of the method table (or Support) by its name: brings the open
    // one forward or creates it. Returns the window's own widget, or nullptr for
    // a name the table does not hold.
    QWidget* showWindow(const QString& name);
    QWidget* showWindow(const WindowDescriptor& window);
    // The open window of that name, or nullptr.
    QWidget* openWindow(const QString& name) const;
    void showTechInfo();
    void showSupport();
    // Ends the program at once; a running job stops after the record in hand.
    void exitProgram();
    // Files given to the program (opened from the file manager): a comma-delimited
    // file opens in the reformatting window, any other in Tabform's Source box.
    void openFiles(const QStringList& paths);
    // The help page for the window that holds the focus.
    QString helpTopic() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    // Window: arrange and pick the open method windows.
    void buildWindowMenu();
    void fillWindowMenu(QMenu* menu);
    // Options: the text encoding and line ends every run reads its source by.
    void buildOptionsMenu();
    void place(QMdiSubWindow* sub, Placement where);

    QMdiArea* area_ = nullptr;
    QMap<QString, QPointer<QWidget>> open_;
};

} // namespace tabrino
