/*
 * Maps window names to their factory entries; registering a name again replaces its entry.
 */
#include "app/window_registry.h"

#include <map>

namespace tabrino {

namespace {
std::map<QString, WindowEntry>& entries() {
    // Built on the first call, since registrations run during static initialization, in no set
    // order across source files.
    static std::map<QString, WindowEntry> map;
    return map;
}
} // namespace

bool registerWindow(const QString& name, WindowEntry entry) {
    entries()[name] = std::move(entry);
    return true;
}

const WindowEntry* findWindow(const QString& name) {
    auto it = entries().find(name);
    return it == entries().end() ? nullptr : &it->second;
}

} // namespace tabrino
