#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tabrino {

// Each method window registers a factory under its window name; the main
// window enables a Methods entry only when its window exists.
struct WindowEntry {
    std::function<QWidget*()> create;
    // True for a window of its own beside the main window instead of a child.
    bool topLevel = false;
};

bool registerWindow(const QString& name, WindowEntry entry);
const WindowEntry* findWindow(const QString& name);

} // namespace tabrino

// Use inside namespace tabrino, in the window's own source file.
#define TABRINO_REGISTER_WINDOW(NAME, CLASS)                                                     \
    namespace {                                                                                  \
    [[maybe_unused]] const bool registered_##CLASS =                                             \
        registerWindow(QStringLiteral(NAME), {[]() -> QWidget* { return new CLASS; }, false});   \
    }
