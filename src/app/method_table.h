#pragma once

#include <QStringView>
#include <span>

class QWidget;

namespace tabrino {

// Where a window opens when the main window shows it.
enum class Placement {
    QuarterInchCentredOnScreen, // 360 twips down the work area, centred on the screen width
    InchCentredOnScreen,        // 1440 twips down, centred on the screen width
    InchCentredOnMain,          // 1440 twips down, centred on the main window
    Designed,                   // the work area's top left corner, where it was designed
    CentredOnScreen,            // the middle of the screen
    OwnWindow,                  // not in the work area: a window of its own beside the
                                // main window, which places itself on the screen
};

// What a window does that most do not.
enum class WindowTrait : unsigned {
    Ordinary = 0,
    // Grows with the text it holds instead of keeping the size it was laid out in.
    Resizable = 1u << 0,
    // Any failure while its window is loaded or shown is ignored silently.
    FailsSilently = 1u << 1,
};

constexpr WindowTrait operator|(WindowTrait a, WindowTrait b) {
    return static_cast<WindowTrait>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// A window the main window opens by its name.
struct WindowDescriptor {
    const char* name;      // the window's object name
    const char* helpTopic; // its help page, <topic>.html among the help pages
    QWidget* (*create)();
    Placement placement;
    WindowTrait traits;

    bool has(WindowTrait t) const { return (static_cast<unsigned>(traits) & static_cast<unsigned>(t)) != 0; }
};

// A method as the desktop program knows it: its Methods menu entry and its window.
// Built from src/methods/method_list.h.
struct MethodDescriptor {
    const char* caption;   // access key and blanks as the menu shows them
    const char* entryName; // the menu entry's object name
    WindowDescriptor window;
};

// Every method, in the Methods menu's order.
std::span<const MethodDescriptor> methodTable();

// Technical Support: not a method, but opened by the main window and the
// reformatting window like one.
const WindowDescriptor& supportWindow();

// The window of that name the main window can open, or nullptr.
const WindowDescriptor* findWindow(QStringView name);

} // namespace tabrino
