#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Preferences;

// The tabs to open at the start: the notes in the tabs' order and the current one's index.
// Empty when the start opens the one last note as a window without tabs does.
struct StoredTabs {
    QStringList paths;
    int current = -1;
    bool isEmpty() const { return paths.isEmpty(); }
    bool operator==(const StoredTabs &) const = default;
};

// What the settings say to open. The tabs are taken only when their current note is the last
// document (an older version that ran since wrote only that) and there are at least two;
// notes for which `exists` is false are left out, and when the current one is, the tab that
// followed it (or else the one before) is current. Fewer than two left: empty.
StoredTabs RestorableTabs(const Preferences &prefs,
                          const std::function<bool(const QString &)> &exists);

// The tabs as the close stores them (the caller stores the current note as the last document
// too, which older versions read). One note leaves a file without the tabs' section as it is.
void StoreTabs(Preferences &prefs, const QStringList &paths, int current);
