#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class PackageComponent;

// What an import of chosen entries did.
struct ImportReport {
    int written = 0;
    int unchanged = 0;      // already there with the same content
    QStringList keptBeside; // new names of entries whose name held other content
    QStringList refused;    // "name: reason" of entries that were not unpacked (names as shown)
    QString failure;        // why the import stopped early; empty when it ran through
    QString package;        // the package's shown file name
};

// Opens `package` and unpacks the chosen entries, in the order given, below `destination`.
// It stops at the first damaged entry or disk failure; what was unpacked before stays.
// `progress` (done, total) is called after each entry. `positions` are the entries' places
// in the listing the component made of this package (which of several entries of one name
// is meant); they are not used when the package has changed since.
ImportReport ImportEntries(PackageComponent &component, const QString &package,
                           const QString &destination, const QStringList &entries,
                           const std::function<void(int, int)> &progress = {},
                           const QList<qsizetype> &positions = {});

// The message shown at the end of an import. An import that ran through without surprises
// gives the plain message; entries kept beside, refused ones and a failure are added, each
// with its names.
QString ImportMessage(const ImportReport &report);

// Names for a message box, one a line; a long list is cut and says how many more there are.
// A line too long for a message box keeps its start and its end (the extension and the
// reason), with "…" between.
QString NamedList(const QStringList &names);

// `line` shortened as NamedList shortens each line.
QString ElidedLine(const QString &line);
