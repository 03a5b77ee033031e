#include "tabs/storedtabs.h"

#include "settings/preferences.h"

StoredTabs RestorableTabs(const Preferences &prefs,
                          const std::function<bool(const QString &)> &exists) {
    const QStringList &stored = *prefs.openTabs;
    const int current = *prefs.currentTab;
    if (stored.size() < 2 || current < 0 || current >= stored.size() ||
        stored.at(current) != *prefs.lastDocument)
        return {};
    StoredTabs tabs;
    for (int i = 0; i < stored.size(); ++i) {
        const QString &path = stored.at(i);
        if (path.isEmpty() || tabs.paths.contains(path) || !exists(path))
            continue;
        // The current note, or the first one after it that is still there.
        if (i >= current && tabs.current < 0)
            tabs.current = int(tabs.paths.size());
        tabs.paths.append(path);
    }
    if (tabs.paths.size() < 2)
        return {};
    if (tabs.current < 0)
        tabs.current = int(tabs.paths.size()) - 1;
    return tabs;
}

void StoreTabs(Preferences &prefs, const QStringList &paths, int current) {
    // A single note is stored as it always was: the tabs' section, if there is one, then says
    // nothing, and a file without one gets none.
    if (paths.size() < 2) {
        if (!prefs.openTabs->isEmpty())
            prefs.openTabs = QStringList();
        return;
    }
    prefs.openTabs = paths;
    prefs.currentTab = current;
}
