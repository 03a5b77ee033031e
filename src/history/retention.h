#pragma once

#include <QDateTime>
#include <QList>

// How long the history keeps what: every version of the last 7 days, then the last one of
// each day for 90 days, then the last one of each month; the newest version of a note always;
// deleted items for 90 days.
inline constexpr int kKeepEveryVersionDays = 7;
inline constexpr int kKeepDailyVersionDays = 90;
inline constexpr int kKeepDeletedDays = 90;

// The versions of one note to drop, by their times (oldest first), as indexes into `times`.
QList<qsizetype> VersionsPastRetention(const QList<QDateTime> &times, const QDateTime &now);

// True when an item deleted at `deleted` is kept no longer.
bool DeletedItemExpired(const QDateTime &deleted, const QDateTime &now);

// The history's size limit when the user set none: the larger of 1 GB and a fifth of the
// store's size.
qint64 AutomaticHistoryLimit(qint64 storeBytes);
