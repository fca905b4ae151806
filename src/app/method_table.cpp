/*
 * Holds the constant table that ties each method's menu entry to its window's name, help page,
 * factory and placement, and finds windows by name. The rows come from methods/method_list.h
 * through a macro, so the order of that list is the order of the Methods menu.
 */
#include "app/method_table.h"

#include <QString>

#include "app/support_window.h"
#include "methods/delimited/combine_records_window.h"
#include "methods/delimited/html_window.h"
#include "methods/delimited/misc_window.h"
#include "methods/delimited/tab_window.h"
#include "methods/delimited/vertical_window.h"
#include "methods/fixed/builder_window.h"
#include "methods/fixed/fixed_windows.h"
#include "methods/reformat/reformat_window.h"
#include "methods/utilities/combine_window.h"
#include "methods/utilities/utility_windows.h"

namespace tabrino {

namespace {

using enum Placement;
using enum WindowTrait;

template <typename Window>
QWidget* make() {
    return new Window;
}

// The window name is passed twice, so it serves as both object name and help topic; this expansion
// makes no use of command.
constexpr MethodDescriptor kMethods[] = {
#define TABRINO_METHOD(window, caption, entry, placement, traits, WindowClass, command) \
    {caption, entry, {window, window, &make<WindowClass>, placement, traits}},
#include "methods/method_list.h"
#undef TABRINO_METHOD
};

constexpr WindowDescriptor kSupport{"Support", "Support", &make<SupportWindow>, CentredOnScreen, Ordinary};

} // namespace

std::span<const MethodDescriptor> methodTable() { return kMethods; }

const WindowDescriptor& supportWindow() { return kSupport; }

// The result points into constant static data, so callers may keep it.
const WindowDescriptor* findWindow(QStringView name) {
    for (const MethodDescriptor& m : kMethods)
        if (name == QLatin1String(m.window.name))
            return &m.window;
    return name == QLatin1String(kSupport.name) ? &kSupport : nullptr;
}

} // namespace tabrino
